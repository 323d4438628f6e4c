// A workspace made from a schematic project, opened and closed: the environment points into it
// while it is open, the tools are installed and started as it says, and a folder that is not
// a workspace, or one whose board cannot be opened, is refused without changing anything. One
// program at a time holds its lock; the absolute paths of a workspace made earlier are mended;
// a board changed while it was open is kept when the tools end, if the user says so.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "automation/Runtime.h"
#include "designdata/AsciiFile.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "shell/AppPaths.h"
#include "shell/LayoutConfiguration.h"
#include "support/FakeDesktop.h"
#include "support/ProbeWorld.h"
#include "support/SchematicWorld.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceLock.h"

namespace qv::workspace {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
}

TEST(Workspace, MadeFromAProjectOpenedAndClosed) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("source/SCH"));
    test::writeFile(dir.file("source/SCH/top.1"), test::kTopSheet1);
    test::writeFile(dir.file("source/SCH/top.2"), test::kTopSheet2);
    std::string folder = dir.file("world");
    std::string error;
    ASSERT_TRUE(createWorkspace(folder, {dir.file("source"), "top", QV_BOARDWRIGHT_MDB}, &error))
        << error;
    // A second workspace in the same folder is refused.
    EXPECT_FALSE(createWorkspace(folder, {"", "", QV_BOARDWRIGHT_MDB}, &error));
    EXPECT_NE(error.find("not empty"), std::string::npos);

    std::string registryBefore = env("QUORVANE_REGISTRY");
    std::string wdirBefore = env("WDIR");
    std::string temporaryBefore = env("TMPDIR");
    {
        Workspace workspace;
        ASSERT_TRUE(workspace.open(folder, &error)) << error;
        const WorkspacePaths& p = workspace.paths();
        EXPECT_EQ(env("QUORVANE_REGISTRY"), p.registry);
        EXPECT_EQ(env("QUORVANE_WINDIR"), p.windows);
        EXPECT_EQ(env("WDIR"), p.wdir);
        EXPECT_EQ(platform::temporaryDirectory(), p.temporary + "/");

        platform::Registry registry;
        EXPECT_EQ(registry.read(viewdraw::kProjectKey, viewdraw::kProjectValue), p.project + "/");
        EXPECT_EQ(registry.read(shell::LayoutServerKey()), p.layoutProgram);
        EXPECT_TRUE(automation::classRegistry().clsidFromProgId(viewdraw::kProgId).has_value());
        EXPECT_TRUE(platform::fileExists(p.layoutConfiguration));
        EXPECT_TRUE(platform::fileExists(p.catalogue));

        viewdraw::Editor* editor = workspace.schematicHost().running();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->documents().size(), 1u);
        EXPECT_EQ(editor->documents()[0]->path, p.project + "/SCH/top.1");
        EXPECT_TRUE(automation::activeObjectTable().getActiveObject(viewdraw::kClassId));
    }
    EXPECT_EQ(env("QUORVANE_REGISTRY"), registryBefore);
    EXPECT_EQ(env("WDIR"), wdirBefore);
    EXPECT_EQ(env("TMPDIR"), temporaryBefore);
    EXPECT_FALSE(automation::activeObjectTable().getActiveObject(viewdraw::kClassId));
}

// The temporary files an earlier command left (a compare's ECO that was shown) are gone when
// the workspace is opened again, so the numbered names never run out.
TEST(Workspace, OpeningEmptiesItsTemporaryFolder) {
    test::TempDir dir;
    std::string folder = dir.file("world");
    std::string error;
    ASSERT_TRUE(createWorkspace(folder, {"", "", QV_BOARDWRIGHT_MDB}, &error)) << error;
    std::filesystem::create_directories(folder + "/tmp/left/over");
    test::writeFile(folder + "/tmp/QRVANE01.eco", "*ECO*\n");
    test::writeFile(folder + "/tmp/left/over/x", "x");

    Workspace workspace;
    ASSERT_TRUE(workspace.open(folder, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/tmp"));
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/tmp"));
}

TEST(Workspace, AFolderThatIsNotAWorkspaceIsRefused) {
    test::TempDir dir;
    test::writeFile(dir.file("file"), "kept\n");
    struct Case {
        std::string folder;
        std::string told;
    };
    const Case cases[] = {
        {dir.file("nosuch"), "the workspace folder " + dir.file("nosuch") + " does not exist"},
        {dir.file("file"), dir.file("file") + " is not a folder"},
        {dir.path(), dir.path() + " is not a workspace: it has no workspace.ini"},
    };
    std::string before = env("QUORVANE_REGISTRY");
    for (const Case& c : cases) {
        Workspace workspace;
        std::string error;
        EXPECT_FALSE(workspace.open(c.folder, &error));
        EXPECT_EQ(error, c.told);
        EXPECT_FALSE(workspace.isOpen());
        WorkspaceLock lock;
        EXPECT_FALSE(lock.acquire(c.folder, {}, &error));
        EXPECT_EQ(error, c.told);
        EXPECT_FALSE(lock.wasInUse());
    }
    EXPECT_EQ(env("QUORVANE_REGISTRY"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Two holders of the lock conflict even inside one process (the lock belongs to the open
// file, not to the process), so one test plays both programs.
TEST(Workspace, OneProgramAtATime) {
    using std::chrono::milliseconds;
    test::TempDir dir;
    std::string folder = dir.file("world");
    std::string error;
    ASSERT_TRUE(createWorkspace(folder, {"", "", QV_BOARDWRIGHT_MDB}, &error)) << error;
    const std::string inUse = "the workspace " + folder + " is in use by process " +
                              std::to_string(::getpid()) + " (workspace_tests)";

    WorkspaceLock first;
    ASSERT_TRUE(first.acquire(folder, {}, &error)) << error;
    WorkspaceLock second;
    EXPECT_FALSE(second.acquire(folder, {}, &error));
    EXPECT_EQ(error, inUse);
    EXPECT_TRUE(second.wasInUse());

    // A wait that runs out fails the same way; one that sees the holder go gets the lock.
    int told = 0;
    auto waiting = [&](const std::string& text) {
        EXPECT_EQ(text, inUse);
        ++told;
    };
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.acquire(folder, milliseconds(300), &error, waiting));
    EXPECT_EQ(error, inUse);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));
    EXPECT_EQ(told, 1);
    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(200));
        first.release();
    });
    EXPECT_TRUE(second.acquire(folder, milliseconds(10000), &error, waiting)) << error;
    releaser.join();
    EXPECT_TRUE(second.held());
    EXPECT_FALSE(first.acquire(folder, {}, &error));

    // Released, the lock file is empty again: the folder reads as it did before.
    second.release();
    EXPECT_EQ(test::readFile(folder + "/workspace.lock"), "");
}

// A workspace made when the layout configuration file and the settings file kept absolute
// paths, then copied: opening the copy makes the paths into the folder it was made in relative,
// so the copy uses its own files; a path that leads elsewhere, and the original, stay as they
// were.
TEST(Workspace, AbsolutePathsOfAnEarlierWorkspaceAreMendedWhenItIsOpened) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string old = dir.file("old");
    std::string error;
    ASSERT_TRUE(createWorkspace(old, {"", "", QV_BOARDWRIGHT_MDB}, &error)) << error;
    const std::string earlierConfiguration =
        "[General]\nEditor=\n[directories]\nSystemDir=" + old +
        "/boardwright/system/\nUserDir=" + old + "/boardwright/user/\nFileDir=" + old +
        "/boards/\nCAMDir=" + old + "/boardwright/cam/\nLibDir=" + old +
        "/boardwright/lib/\nVBScriptDir=" + old +
        "/boardwright/scripts/\n\n[Libraries]\nLib1=\"logic\" \"" + old +
        "/boardwright/lib/\" YYY\nLib2=\"shared\" \"/opt/libs/\" YNY\n";
    const std::string earlierSettings = "[Library_Property]\nLibrary_Name=" + old +
                                        "/boardwright/lib/logic\n\n[Documents]\n"
                                        "Fwd_Bck_Configuration_Document=" +
                                        old + "/project/forward.cfg\nViewDraw_Document=/opt/x.1\n";
    test::writeFile(old + "/boardwright/boardwright.ini", earlierConfiguration);
    test::writeFile(old + "/quorvane.ini", earlierSettings);
    const std::string copy = dir.file("copy");
    fs::copy(old, copy, fs::copy_options::recursive);

    {
        Workspace workspace;
        ASSERT_TRUE(workspace.open(copy, &error)) << error;
        EXPECT_NE(workspace.mendedPaths().find(old), std::string::npos) << workspace.mendedPaths();
        shell::setLayoutConfigurationPath(workspace.paths().layoutConfiguration);
        EXPECT_EQ(shell::ResolveLayoutPath(shell::kDirLibrary), copy + "/boardwright/lib/");
        shell::setLayoutConfigurationPath({});
        boardwright::Application* application = workspace.layoutHost().running();
        ASSERT_NE(application, nullptr);
        EXPECT_EQ(application->cataloguePath(), copy + "/boardwright/system/boardwright.mdb");
    }
    EXPECT_EQ(test::readFile(copy + "/boardwright/boardwright.ini"),
              "[General]\nEditor=\n[directories]\nSystemDir=system/\nUserDir=user/\n"
              "FileDir=../boards/\nCAMDir=cam/\nLibDir=lib/\nVBScriptDir=scripts/\n\n"
              "[Libraries]\nLib1=\"logic\" \"lib/\" YYY\nLib2=\"shared\" \"/opt/libs/\" YNY\n");
    EXPECT_EQ(test::readFile(copy + "/quorvane.ini"),
              "[Library_Property]\nLibrary_Name=boardwright/lib/logic\n\n[Documents]\n"
              "Fwd_Bck_Configuration_Document=project/forward.cfg\nViewDraw_Document=/opt/x.1\n");
    EXPECT_EQ(test::readFile(old + "/boardwright/boardwright.ini"), earlierConfiguration);
    EXPECT_EQ(test::readFile(old + "/quorvane.ini"), earlierSettings);

    // Directories that are not all where the earlier init put them were chosen by someone:
    // nothing is mended.
    const std::string chosen = dir.file("chosen");
    fs::copy(old, chosen, fs::copy_options::recursive);
    std::string custom = earlierConfiguration;
    const std::string userDir = old + "/boardwright/user/";
    custom.replace(custom.find(userDir), userDir.size(), "/home/u/bw/");
    test::writeFile(chosen + "/boardwright/boardwright.ini", custom);
    {
        Workspace workspace;
        ASSERT_TRUE(workspace.open(chosen, &error)) << error;
        EXPECT_EQ(workspace.mendedPaths(), "");
    }
    EXPECT_EQ(test::readFile(chosen + "/boardwright/boardwright.ini"), custom);
    EXPECT_EQ(test::readFile(chosen + "/quorvane.ini"), earlierSettings);
}

// The registry entries are written before the tools open their documents; a board the layout
// application refuses takes them back out, whether the registry file was there before or not.
TEST(Workspace, ABoardThatCannotBeOpenedLeavesTheRegistryAsItWas) {
    test::TempDir dir;
    std::string folder = dir.file("world");
    std::string error;
    ASSERT_TRUE(createWorkspace(folder, {"", "", QV_BOARDWRIGHT_MDB}, &error)) << error;
    WorkspacePaths p(folder);
    test::writeFile(p.description, "[Layout]\nBoard=boards/broken.pcb\n");
    test::writeFile(p.boards + "/broken.pcb", "not a board\n");

    for (const char* before : {"", "[Kept]\nValue=1\n"}) {
        if (*before) {
            test::writeFile(p.registry, before);
        }
        Workspace workspace;
        EXPECT_FALSE(workspace.open(folder, &error));
        EXPECT_NE(error.find("cannot open board"), std::string::npos) << error;
        EXPECT_FALSE(workspace.isOpen());
        if (*before) {
            EXPECT_EQ(test::readFile(p.registry), before);
        } else {
            EXPECT_FALSE(std::filesystem::exists(p.registry));
        }
    }
}

// Whether R1 is placed on the board in the file.
bool placedInFile(const std::string& board) {
    designdata::Result<designdata::AsciiDesign> read =
        designdata::readAsciiDesign(board, designdata::kBoardFirstLine);
    EXPECT_TRUE(read) << read.error();
    const designdata::Placement* r1 =
        read ? designdata::findPlacement(read.value(), "R1") : nullptr;
    return r1 && r1->placed;
}

// Before the program ends the tools, the layout application asks whether to save each board
// that changed, and keeps it on Yes; a save that fails is told with its reason and may be
// tried again, and nothing else is written.
TEST(Workspace, AChangedBoardIsKeptWhenTheToolsEnd) {
    struct Case {
        std::vector<int> answers;
        bool saveFails;
        bool kept;
        size_t boxes;  // the question, then one box for each failed save
    };
    const Case cases[] = {
        {{shell::kIdYes}, false, true, 1},
        {{shell::kIdNo}, false, false, 1},
        // Tried again once, then given up: told each time.
        {{shell::kIdYes, shell::kIdRetry, shell::kIdCancel}, true, false, 3},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        std::filesystem::create_directories(dir.file("source/SCH"));
        test::writeFile(dir.file("source/SCH/top.1"), test::kTopSheet1);
        test::writeFile(dir.file("source/SCH/top.2"), test::kTopSheet2);
        std::string folder = dir.file("world");
        std::string error;
        ASSERT_TRUE(
            createWorkspace(folder, {dir.file("source"), "top", QV_BOARDWRIGHT_MDB}, &error))
            << error;
        const std::string board = folder + "/boards/top.pcb";
        test::writeFile(board, test::kTopBoard);

        test::FakeDesktop desktop;
        desktop.answers.assign(c.answers.begin(), c.answers.end());
        Workspace workspace;
        ASSERT_TRUE(workspace.open(folder, &error)) << error;
        boardwright::Application* application = workspace.layoutHost().running();
        ASSERT_TRUE(application->placeComponent(*application->activeDocument(), "R1", 100, 200,
                                                designdata::Side::Top, 0));
        if (c.saveFails) {
            // A folder stands where the board is written.
            std::filesystem::remove(board);
            std::filesystem::create_directories(board + "/in-the-way");
        }
        workspace.askToSaveChanges();
        workspace.close();

        ASSERT_EQ(desktop.boxes.size(), c.boxes);
        EXPECT_EQ(desktop.boxes[0].caption, "Boardwright");
        EXPECT_EQ(desktop.boxes[0].text,
                  "The board " + board + " has changed.\nDo you want to save it?");
        for (size_t i = 1; i < desktop.boxes.size(); ++i) {
            EXPECT_EQ(desktop.boxes[i].icon, shell::BoxIcon::Stop);
            EXPECT_NE(desktop.boxes[i].text.find(board + ": cannot be written"), std::string::npos)
                << desktop.boxes[i].text;
        }
        if (c.saveFails) {
            continue;
        }
        EXPECT_EQ(placedInFile(board), c.kept);
        // The next start shows the board as it was kept.
        ASSERT_TRUE(workspace.open(folder, &error)) << error;
        const designdata::Placement* r1 = designdata::findPlacement(
            workspace.layoutHost().running()->activeDocument()->board, "R1");
        EXPECT_EQ(r1 && r1->placed, c.kept);
    }
}

}  // namespace
}  // namespace qv::workspace
