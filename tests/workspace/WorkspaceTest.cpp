// A workspace made from a schematic project, opened and closed: the environment points into it
// while it is open, the tools are installed and started as it says, a folder that is not a
// workspace, or one whose board cannot be opened, is refused without changing anything, and a
// board changed while it was open is kept when the tools end, if the user says so.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "automation/Runtime.h"
#include "designdata/AsciiFile.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "shell/LayoutConfiguration.h"
#include "support/FakeDesktop.h"
#include "support/ProbeWorld.h"
#include "support/SchematicWorld.h"
#include "workspace/Workspace.h"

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
    {
        Workspace workspace;
        ASSERT_TRUE(workspace.open(folder, &error)) << error;
        const WorkspacePaths& p = workspace.paths();
        EXPECT_EQ(env("QUORVANE_REGISTRY"), p.registry);
        EXPECT_EQ(env("QUORVANE_WINDIR"), p.windows);
        EXPECT_EQ(env("WDIR"), p.wdir);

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
    EXPECT_FALSE(automation::activeObjectTable().getActiveObject(viewdraw::kClassId));
}

TEST(Workspace, AFolderThatIsNotAWorkspaceIsRefused) {
    test::TempDir dir;
    std::string before = env("QUORVANE_REGISTRY");
    Workspace workspace;
    std::string error;
    EXPECT_FALSE(workspace.open(dir.path(), &error));
    EXPECT_NE(error.find("is not a workspace"), std::string::npos);
    EXPECT_FALSE(workspace.isOpen());
    EXPECT_EQ(env("QUORVANE_REGISTRY"), before);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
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
