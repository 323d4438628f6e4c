/*
 * Runs the application's start-up inside a temporary folder tree and checks how it ends and where
 * the settings file lands. The fixture points the environment at that tree, and each test then
 * alters files or options before calling InitInstance. A callback takes the place of the main
 * window; it runs after settings and catalogue are loaded and before the settings are saved, so it
 * can look at the first and change what goes into the second. The failing cases compare the tree
 * before and after, and check that the callback never ran.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "TestSupport.h"
#include "app/CQuorvaneApp.h"
#include "catalogue/MessageCatalogue.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "sectionfile/LibFile.h"
#include "shell/AppPaths.h"
#include "shell/LayoutConfiguration.h"
#include "shell/StdDialog.h"
#include "support/FakeDesktop.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;
using test::FakeDesktop;
using test::readFile;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

// Every file under a folder with its contents, to prove that nothing was written.
std::map<std::string, std::string> snapshot(const std::string& root) {
    // Keyed by full path, so two snapshots compare equal whatever order the folder walk takes.
    // Folders themselves are not recorded.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = readFile(entry.path().string());
        }
    }
    return files;
}

// A machine with the program in prog/, the Windows directory in windows/, and the layout
// application installed in bw/ with its catalogue in the built system folder.
class StartupTest : public ::testing::Test {
  protected:
    // The environment is set in the initialiser list, ahead of the body, so the Registry opened
    // below already sees QUORVANE_REGISTRY.
    StartupTest()
        : windirEnv_("QUORVANE_WINDIR", dir.file("windows")),
          registryEnv_("QUORVANE_REGISTRY", dir.file("registry.ini")),
          pathEnv_("PATH", dir.file("path")) {
        for (const char* folder : {"windows", "prog", "path", "bw", "empty"}) {
            fs::create_directories(dir.file(folder));
        }
        // The value is a command line, path and switch together. Start-up is expected to get from
        // bw/bwrt.exe in it to bw/bwrt.ini in the same folder.
        platform::Registry().write(shell::LayoutServerKey(), "",
                                   dir.file("bw/bwrt.exe") + " /Automation");
        layoutIni = dir.file("bw/bwrt.ini");
        writeFile(layoutIni, "[directories]\nSystemDir=" +
                                 fs::path(QV_BOARDWRIGHT_MDB).parent_path().string() +
                                 "\n[General]\nEditor=bwedit\n");
        options.programPath = dir.file("prog/quorvane");
    }
    // Catalogue and paths are reached through free functions and outlive the fixture, so they are
    // reset here, while the temporary folder still exists.
    ~StartupTest() override {
        catalogue::CloseMessageCatalogue();
        shell::setSettingsFilePath({});
        shell::setLayoutConfigurationPath({});
    }

    TempDir dir;
    FakeDesktop desktop;
    std::string layoutIni;
    StartupOptions options;

  private:
    // Declared after dir because their initialisers call dir.file(); members are destroyed in
    // reverse, so these go first.
    ScopedEnv windirEnv_;
    ScopedEnv registryEnv_;
    ScopedEnv pathEnv_;
};

TEST_F(StartupTest, FirstRunLoadsRunsAndCreatesSettingsBesideProgram) {
    // A library left open before start-up is closed by the engine's reset.
    ASSERT_EQ(sectionfile::LibFileCreate(dir.file("lib.pt3"), 16, 1), sectionfile::LF_OK);
    // The library works in this caller-owned buffer, so it has to outlive the open handle.
    std::vector<unsigned char> cache(sectionfile::kLibFileMinCache);
    int readOnly = 0;
    int handle = -1;
    ASSERT_EQ(
        sectionfile::LibFileOpen(dir.file("lib.pt3"), 0, static_cast<std::int64_t>(cache.size()),
                                 cache.data(), readOnly, handle),
        sectionfile::LF_OK);
    // Shows the handle is open now; the -1 seen inside the callback then means that start-up
    // closed it.
    ASSERT_GE(sectionfile::LibFileCachePages(handle), 0);

    options.arguments = {"-Pcb", "design.sch"};
    int windowRuns = 0;
    CQuorvaneApp app;
    options.runMainWindow = [&] {
        ++windowRuns;
        // The window sees loaded settings and the catalogue; what it changes is saved.
        EXPECT_EQ(app.editorCommand(), "bwedit");
        EXPECT_FALSE(catalogue::GetMessageText(1759).empty());
        // No settings file exists while the window runs: on a first run it is created by the save
        // that follows.
        EXPECT_FALSE(fs::exists(dir.file("prog/quorvane.ini")));
        EXPECT_EQ(sectionfile::LibFileCachePages(handle), -1);
        app.forwardDesignMode = 2;
    };
    EXPECT_EQ(app.InitInstance(options), StartupResult::Completed);
    // The checks inside the callback count only if it ran, hence the counter.
    EXPECT_EQ(windowRuns, 1);
    EXPECT_EQ(app.commandLine().connectLayoutAtStart, 1);
    EXPECT_EQ(app.commandLine().connectSchematicAtStart, 0);
    EXPECT_EQ(shell::settingsFilePath(), dir.file("prog/quorvane.ini"));
    EXPECT_EQ(shell::layoutConfigurationPath(), layoutIni);
    EXPECT_TRUE(desktop.boxes.empty());

    platform::Profile settings(dir.file("prog/quorvane.ini"));
    // The editor name began in the layout application's file and has been copied into the new
    // settings.
    EXPECT_EQ(settings.read("General", "Editor"), std::optional<std::string>("bwedit"));
    EXPECT_EQ(settings.read("Forward_Annotation", "Update_PCB_Design_Flag"),
              std::optional<std::string>("2"));
    EXPECT_FALSE(fs::exists(dir.file("windows/quorvane.ini")));

    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(StartupTest, SettingsFileInWindowsDirectoryIsReadAndWritten) {
    // A settings file already in the Windows directory decides the location, even though prog/
    // exists. The 5 must also survive the save, which adds the window's change beside it.
    writeFile(dir.file("windows/quorvane.ini"), "[Backward_Annotation]\nExport Version=5\n");
    CQuorvaneApp app;
    options.runMainWindow = [&] { app.unusedPinsNetName = "NC"; };
    EXPECT_EQ(app.InitInstance(options), StartupResult::Completed);
    EXPECT_EQ(app.exportVersion(), 5);
    platform::Profile settings(dir.file("windows/quorvane.ini"));
    EXPECT_EQ(settings.read("Unused pins", "Net Name"), std::optional<std::string>("NC"));
    EXPECT_EQ(settings.read("Backward_Annotation", "Export Version"),
              std::optional<std::string>("5"));
    EXPECT_FALSE(fs::exists(dir.file("prog/quorvane.ini")));
    app.ExitInstance();
}

// With no program folder to write beside, the settings file goes to the Windows directory,
// which need not exist yet: the keys the window writes directly must not be lost.
TEST_F(StartupTest, WindowsDirectoryIsMadeBeforeTheWindowWritesIntoIt) {
    // Overrides the fixture's value for this test. Neither this folder nor gone/ below has been
    // created.
    ScopedEnv windir("QUORVANE_WINDIR", dir.file("new/windows"));
    options.programPath = dir.file("gone/quorvane");
    CQuorvaneApp app;
    bool remembered = false;
    // Writes to the settings file at once, not at the final save. The extension becomes the key
    // and the folder the value: "/boards/a.pcb" gives pcb=/boards/.
    options.runMainWindow = [&] { remembered = shell::RememberDirectory("/boards/a.pcb"); };
    EXPECT_EQ(app.InitInstance(options), StartupResult::Completed);
    EXPECT_TRUE(remembered);
    EXPECT_EQ(shell::settingsFilePath(), dir.file("new/windows/quorvane.ini"));
    platform::Profile settings(dir.file("new/windows/quorvane.ini"));
    EXPECT_EQ(settings.read("Extentions", "pcb"), std::optional<std::string>("/boards/"));
    EXPECT_EQ(settings.read("General", "Editor"), std::optional<std::string>("bwedit"));
    EXPECT_TRUE(desktop.boxes.empty());
    app.ExitInstance();
}

TEST_F(StartupTest, MissingConfigurationFileEndsStartUpWithNothingWritten) {
    fs::remove(layoutIni);
    // Taken after the removal, so that the test's own change does not count as a difference.
    auto before = snapshot(dir.path());
    CQuorvaneApp app;
    bool windowRan = false;
    options.runMainWindow = [&] { windowRan = true; };
    EXPECT_EQ(app.InitInstance(options), StartupResult::NoLayoutConfiguration);
    EXPECT_FALSE(windowRan);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text, "Could not found Boardwright configuration file.");
    EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Error");
    // Compared before ExitInstance, so this covers what InitInstance did.
    EXPECT_EQ(snapshot(dir.path()), before);
    app.ExitInstance();
}

TEST_F(StartupTest, MissingCatalogueEndsStartUpWithNothingWritten) {
    // The configuration file is still found, so start-up gets past that check and fails only at
    // the catalogue, which the empty folder lacks.
    writeFile(layoutIni, "[directories]\nSystemDir=" + dir.file("empty") + "\n");
    auto before = snapshot(dir.path());
    CQuorvaneApp app;
    bool windowRan = false;
    options.runMainWindow = [&] { windowRan = true; };
    EXPECT_EQ(app.InitInstance(options), StartupResult::NoMessageCatalogue);
    EXPECT_FALSE(windowRan);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text, "Could not found Boardwright message file.");
    EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Error");
    EXPECT_EQ(desktop.boxes[0].icon, shell::BoxIcon::Stop);
    EXPECT_EQ(snapshot(dir.path()), before);
    app.ExitInstance();
}

}  // namespace
}  // namespace qv::app
