/*
 * Exercises the application object's settings against real files in a temporary folder, along with
 * the start switches and the search for the settings file. The usual path is to write or omit the
 * two configuration files, call LoadSettings, change fields, call SaveSettings, and read the
 * result through a new Profile or as raw text. The file paths are process-wide state, so they have
 * to be set before the load. FakeDesktop records the message boxes, and many tests check their
 * number as well as the values. The location tests use no application object and call
 * LocateSettingsFile directly.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

#include <filesystem>

#include "TestSupport.h"
#include "app/CQuorvaneApp.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"
#include "support/FakeDesktop.h"

namespace qv::app {
namespace {

using test::FakeDesktop;
using test::readFile;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The paths live outside the fixture, so the previous ones are kept here and put back in
        // TearDown. Without that, a later test would go on using paths into this fixture's folder.
        savedSettings_ = shell::settingsFilePath();
        savedLayout_ = shell::layoutConfigurationPath();
        // Only the paths are set and neither file is created, so a test that writes nothing starts
        // as a first run does.
        shell::setSettingsFilePath(dir.file("quorvane.ini"));
        shell::setLayoutConfigurationPath(dir.file("bwrt.ini"));
    }
    void TearDown() override {
        shell::setSettingsFilePath(savedSettings_);
        shell::setLayoutConfigurationPath(savedLayout_);
    }
    // Raw text shows what a read by key cannot: the order of sections, blank lines, and stray text
    // under any section.
    std::string settingsText() const { return readFile(shell::settingsFilePath()); }

    TempDir dir;
    // One recorder serves the whole test, so a count of boxes is the total over all application
    // objects made in it.
    FakeDesktop desktop;

  private:
    std::string savedSettings_;
    std::string savedLayout_;
};

TEST_F(SettingsTest, DefaultsWhenNothingIsStored) {
    CQuorvaneApp app;
    app.passSelectionLayoutToSchematic = 0;  // overwritten by the load
    app.LoadSettings();
    EXPECT_EQ(app.passSelectionLayoutToSchematic, 1);
    EXPECT_EQ(app.passSelectionSchematicToLayout, 1);
    EXPECT_EQ(app.highlightInSchematic, 0);
    EXPECT_EQ(app.showPlacedComponents, 2);
    EXPECT_EQ(app.libraryPartOverwriteMode, 1);
    EXPECT_EQ(app.libraryName(), "");
    EXPECT_EQ(app.forwardDesignMode, 1);
    EXPECT_EQ(app.forwardPassNetlist, 1);
    EXPECT_EQ(app.forwardPassDesignRules, 1);
    EXPECT_EQ(app.forwardPassLibraryParts, 1);
    EXPECT_EQ(app.backwardEcoSource, 1);
    EXPECT_EQ(app.backwardPassNetlist, 1);
    EXPECT_EQ(app.backwardPassDesignRules, 1);
    EXPECT_EQ(app.exportVersion(), 7);
    // With neither a settings file nor a layout configuration file there is no editor to take
    // over, so the last fallback applies.
    EXPECT_EQ(app.editorCommand(), "notepad");
    EXPECT_EQ(app.ecoRegisteredParts, 1);
    EXPECT_EQ(app.ecoRegisteredAttributes, 0);
    EXPECT_EQ(app.unusedPinsNetName, "");
    // The three progress values are not among the stored settings, but they have to be zero once
    // loading is done.
    EXPECT_EQ(app.layoutSelectionInProgress(), 0);
    EXPECT_EQ(app.schematicSelectionInProgress(), 0);
    EXPECT_EQ(app.placementSelectionInProgress(), 0);
    // A missing file is a normal start and gives no warning.
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(shell::settingsFilePath()));  // loading writes nothing
}

// Each value set here differs from its default, for example export version 9 against 7. A key that
// was not saved or not loaded would therefore show up as its default.
TEST_F(SettingsTest, EverySettingSurvivesSaveAndLoad) {
    {
        // The inner scope destroys this object before the second one loads, so the values have to
        // come back through the file.
        CQuorvaneApp app;
        app.LoadSettings();
        app.passSelectionLayoutToSchematic = 0;
        app.passSelectionSchematicToLayout = 0;
        app.highlightInSchematic = 1;
        app.showPlacedComponents = 1;
        app.libraryPartOverwriteMode = 2;
        // Loading puts the file's folder before a relative name. A path beginning with a drive
        // letter must not be treated as one, and its mixed separators come back unchanged.
        ASSERT_TRUE(app.setLibraryName("C:\\libs/mylib"));
        app.forwardDesignMode = 2;
        app.forwardPassNetlist = 0;
        app.forwardPassDesignRules = 0;
        app.forwardPassLibraryParts = 0;
        app.backwardEcoSource = 2;
        app.backwardPassNetlist = 0;
        app.backwardPassDesignRules = 0;
        app.backwardExportVersion = 9;
        app.editor = "vi -R";
        app.ecoRegisteredParts = 0;
        app.ecoRegisteredAttributes = 1;
        app.unusedPinsNetName = "NC";
        EXPECT_TRUE(app.SaveSettings());
    }
    // The two annotation sections keep separate values under the same key names.
    platform::Profile file(shell::settingsFilePath());
    EXPECT_EQ(file.read("Forward_Annotation", "Pass_NetList"), std::optional<std::string>("0"));
    EXPECT_EQ(file.read("Backward_Annotation", "Export Version"), std::optional<std::string>("9"));
    EXPECT_EQ(file.read("Library_Property", "Library_Name"),
              std::optional<std::string>("C:\\libs/mylib"));

    CQuorvaneApp app;
    app.LoadSettings();
    EXPECT_EQ(app.passSelectionLayoutToSchematic, 0);
    EXPECT_EQ(app.passSelectionSchematicToLayout, 0);
    EXPECT_EQ(app.highlightInSchematic, 1);
    EXPECT_EQ(app.showPlacedComponents, 1);
    EXPECT_EQ(app.libraryPartOverwriteMode, 2);
    EXPECT_EQ(app.libraryName(), "C:\\libs/mylib");
    EXPECT_EQ(app.forwardDesignMode, 2);
    EXPECT_EQ(app.forwardPassNetlist, 0);
    EXPECT_EQ(app.forwardPassDesignRules, 0);
    EXPECT_EQ(app.forwardPassLibraryParts, 0);
    EXPECT_EQ(app.backwardEcoSource, 2);
    EXPECT_EQ(app.backwardPassNetlist, 0);
    EXPECT_EQ(app.backwardPassDesignRules, 0);
    EXPECT_EQ(app.exportVersion(), 9);
    EXPECT_EQ(app.editorCommand(), "vi -R");
    EXPECT_EQ(app.ecoRegisteredParts, 0);
    EXPECT_EQ(app.ecoRegisteredAttributes, 1);
    EXPECT_EQ(app.unusedPinsNetName, "NC");
}

TEST_F(SettingsTest, SavingKeepsTheDirectlyWrittenSections) {
    // Neither section belongs to the settings table, so saving has to merge into the existing file
    // instead of writing a new one from the table alone.
    writeFile(shell::settingsFilePath(),
              "[Documents]\nBoardwright_Document=/d/a.pcb\n[Extentions]\npcb=/d/\n");
    CQuorvaneApp app;
    app.LoadSettings();
    ASSERT_TRUE(app.SaveSettings());
    platform::Profile file(shell::settingsFilePath());
    EXPECT_EQ(file.read("Documents", "Boardwright_Document"),
              std::optional<std::string>("/d/a.pcb"));
    EXPECT_EQ(file.read("Extentions", "pcb"), std::optional<std::string>("/d/"));
    // The optional tells an empty value from a missing key: the net name is written even when it
    // is empty.
    EXPECT_EQ(file.read("Unused pins", "Net Name"), std::optional<std::string>(""));
}

TEST_F(SettingsTest, EditorFallsBackToLayoutConfigurationThenNotepad) {
    struct Case {
        const char* settings;  // contents of the settings file
        const char* layout;    // contents of the layout configuration file
        const char* editor;
    };
    // An empty Editor counts as not set. In the second row the settings file has "Editor=", so the
    // layout file's "emacs" is taken; in the fourth neither file gives a value and "notepad"
    // remains.
    const Case cases[] = {
        {"[General]\nEditor=vi\n", "[General]\nEditor=emacs\n", "vi"},
        {"[General]\nEditor=\n", "[General]\nEditor=emacs\n", "emacs"},
        {"", "[General]\nEditor=emacs -nw\n", "emacs -nw"},
        {"[General]\nEditor=\n", "[General]\nOther=x\n", "notepad"},
        {"", "[General]\nEditor=\n", "notepad"},
    };
    // The editor command may fill a path-sized buffer: 259 characters are taken, 260 are not.
    const std::string longest(259, 'e');
    // Case holds bare pointers, so these texts need names that outlive the loop; the c_str() of a
    // temporary would dangle.
    const std::string layoutLongest = "[General]\nEditor=" + longest + "\n";
    // One more character makes 260. The command is then passed over as a whole, not cut to 259,
    // and the result is "notepad".
    const std::string layoutTooLong = "[General]\nEditor=" + longest + "x\n";
    const Case lengthCases[] = {
        {"", layoutLongest.c_str(), longest.c_str()},
        {"", layoutTooLong.c_str(), "notepad"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(lengthCases), std::end(lengthCases));
    for (const Case& c : all) {
        // Both files are rewritten for each case because the save below stores the editor it
        // found. Otherwise the "vi" of the first case would win in the cases after it.
        writeFile(shell::settingsFilePath(), c.settings);
        writeFile(shell::layoutConfigurationPath(), c.layout);
        CQuorvaneApp app;
        app.LoadSettings();
        EXPECT_EQ(app.editorCommand(), c.editor) << c.settings << "|" << c.layout;
        ASSERT_TRUE(app.SaveSettings());
        // The value found is stored from then on.
        EXPECT_EQ(platform::Profile(shell::settingsFilePath()).read("General", "Editor"),
                  std::optional<std::string>(c.editor));
    }
}

TEST_F(SettingsTest, OverlongLibraryNameIsRefusedButNotLost) {
    const std::string fits(259, 'f');
    const std::string tooLong(260, 'l');
    // The limit holds for the name as the file keeps it; read, a relative one is taken from
    // the file's folder.
    const std::string folder = platform::splitPath(shell::settingsFilePath()).dir;
    // The stored name has no folder, so its 259 characters just fit, although the full name
    // returned after loading is longer than that.
    writeFile(shell::settingsFilePath(), "[Library_Property]\nLibrary_Name=" + fits + "\n");
    {
        CQuorvaneApp app;
        app.LoadSettings();
        EXPECT_EQ(app.libraryName(), folder + fits);
        EXPECT_FALSE(app.setLibraryName(tooLong));
        // Taken relative to the file's folder this name still has 260 characters, so giving it in
        // full does not get it accepted.
        EXPECT_FALSE(app.setLibraryName(folder + tooLong));
        EXPECT_EQ(app.libraryName(), folder + fits);
        ASSERT_TRUE(app.SaveSettings());
        // The name goes back in its relative form, without the folder that loading put before it.
        EXPECT_EQ(
            platform::Profile(shell::settingsFilePath()).read("Library_Property", "Library_Name"),
            std::optional<std::string>(fits));
    }
    // A refused setLibraryName reports through its return value alone. The box counted further
    // down therefore comes from the second load.
    EXPECT_TRUE(desktop.boxes.empty());

    writeFile(shell::settingsFilePath(), "[Library_Property]\nLibrary_Name=" + tooLong + "\n");
    {
        CQuorvaneApp app;
        app.LoadSettings();
        EXPECT_EQ(app.libraryName(), "");
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Warning");
        EXPECT_NE(desktop.boxes[0].text.find("longer than 259"), std::string::npos);
        // The name in memory is empty at this point. Writing it would wipe out the user's entry,
        // so the save has to leave the 260 characters in the file as they are.
        ASSERT_TRUE(app.SaveSettings());
        EXPECT_EQ(
            platform::Profile(shell::settingsFilePath()).read("Library_Property", "Library_Name"),
            std::optional<std::string>(tooLong));
        // A library chosen afterwards replaces it.
        ASSERT_TRUE(app.setLibraryName("/libs/new"));
        ASSERT_TRUE(app.SaveSettings());
        EXPECT_EQ(
            platform::Profile(shell::settingsFilePath()).read("Library_Property", "Library_Name"),
            std::optional<std::string>("/libs/new"));
    }
}

// A new settings file lists every setting in the order of the settings table.
TEST_F(SettingsTest, NewFileHoldsEverySettingWithItsDefault) {
    CQuorvaneApp app;
    app.LoadSettings();
    ASSERT_TRUE(app.SaveSettings());
    // The whole text is compared, so a change to a key, a default, the order or the blank line
    // between sections has to be made here too. The editor is written as "notepad" although it
    // came from the fallback.
    EXPECT_EQ(settingsText(),
              "[Cross_Selection]\nPassSelectionFromBoardwrightToViewDraw=1\n"
              "PassSelectionFromViewDrawToBoardwright=1\n\n"
              "[Placement_Actions]\nHighlight_In_Schematic=0\nShow_Placed_Components=2\n\n"
              "[Library_Property]\nLibrary_Part_Overwrite_Flag=1\nLibrary_Name=\n\n"
              "[Forward_Annotation]\nUpdate_PCB_Design_Flag=1\nPass_NetList=1\n"
              "Pass_DesignRules=1\nPass_LibraryParts=1\n\n"
              "[Backward_Annotation]\nUse_Current_BWRT_ECO_Journal=1\nPass_NetList=1\n"
              "Pass_DesignRules=1\nExport Version=7\n\n"
              "[General]\nEditor=notepad\n\n"
              "[ECO Registered]\nParts=1\nAttributes=0\n\n"
              "[Unused pins]\nNet Name=\n");
}

// The settings are written in one rewrite: when it cannot be finished (here a file size limit,
// as on a full disk) the user is told and the old file is whole, not half updated.
TEST_F(SettingsTest, FailedSaveShowsItsWarningAndLeavesTheOldFileWhole) {
    // This is 42 bytes, well under the limit of 200 set below, while the full set of settings
    // takes more than that.
    const std::string before = "[Documents]\nBoardwright_Document=/d/a.pcb\n";
    writeFile(shell::settingsFilePath(), before);
    CQuorvaneApp app;
    app.LoadSettings();
    app.unusedPinsNetName = "NC";
    {
        // The limit lasts only for this block, so it is gone before the second save.
        test::ScopedFileSizeLimit limit(200);  // the old file fits, the new one does not
        EXPECT_FALSE(app.SaveSettings());
    }
    EXPECT_EQ(settingsText(), before);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Warning");
    EXPECT_EQ(desktop.boxes[0].text,
              "Could not write the settings file " + shell::settingsFilePath() + ".");

    // The failed save left the values in memory, so the same object can simply save again, and
    // "NC" now reaches the file.
    ASSERT_TRUE(app.SaveSettings());
    platform::Profile file(shell::settingsFilePath());
    EXPECT_EQ(file.read("Unused pins", "Net Name"), std::optional<std::string>("NC"));
    EXPECT_EQ(file.read("Documents", "Boardwright_Document"),
              std::optional<std::string>("/d/a.pcb"));
}

// A text setting holding a line break cannot be stored: it keeps its stored value, the user is
// told, and every other setting is saved.
TEST_F(SettingsTest, ValueTheFileCannotHoldIsLeftOutAndReported) {
    writeFile(shell::settingsFilePath(), "[Unused pins]\nNet Name=OLD\n");
    CQuorvaneApp app;
    app.LoadSettings();
    // Written as it stands, this text would end the net name at "A" and open a second [General]
    // section with an editor of its own.
    app.unusedPinsNetName = "A\n[General]\nEditor=other";
    app.forwardDesignMode = 2;
    // False here does not mean that nothing was written, unlike after the failed rewrite above:
    // the other settings are in the file.
    EXPECT_FALSE(app.SaveSettings());
    platform::Profile file(shell::settingsFilePath());
    EXPECT_EQ(file.read("Unused pins", "Net Name"), std::optional<std::string>("OLD"));
    EXPECT_EQ(file.read("Forward_Annotation", "Update_PCB_Design_Flag"),
              std::optional<std::string>("2"));
    EXPECT_EQ(file.read("General", "Editor"), std::optional<std::string>("notepad"));
    // The raw text is searched because a read by key could miss a second section of the same name.
    EXPECT_EQ(settingsText().find("other"), std::string::npos);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Warning");
    EXPECT_NE(desktop.boxes[0].text.find("\"Unused pins\" / \"Net Name\""), std::string::npos)
        << desktop.boxes[0].text;
}

TEST_F(SettingsTest, UnwritableSettingsFileIsReported) {
    // A path below a plain file cannot be created by any user, so this failure does not depend on
    // permissions.
    writeFile(dir.file("plainfile"), "x");
    shell::setSettingsFilePath(dir.file("plainfile/quorvane.ini"));  // its folder is a file
    CQuorvaneApp app;
    app.LoadSettings();
    EXPECT_FALSE(app.SaveSettings());
    // Loading and saving together give exactly one box.
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Warning");
}

TEST(CommandLine, SwitchesAfterSlashOrDashInAnyCase) {
    struct Case {
        std::vector<std::string> arguments;
        int layout;
        int schematic;
    };
    // The whole word must match after one leading character: "/pcbx" is too long, and "--pcb"
    // leaves "-pcb". A lone "/" and an empty argument must be harmless, and unknown arguments do
    // not stop the search, so "-vD" still counts after "/Embedding".
    const Case cases[] = {
        {{"/PCB"}, 1, 0},
        {{"-pcb"}, 1, 0},
        {{"/Pcb"}, 1, 0},
        {{"pcb"}, 0, 0},
        {{"/vd"}, 0, 1},
        {{"-VD", "/pcb"}, 1, 1},
        {{"/pcbx", "-v", "--pcb", "/", ""}, 0, 0},
        {{"design.sch", "/Embedding", "-vD"}, 0, 1},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        CommandLineFlags flags = ParseQuorvaneCommandLine(c.arguments);
        EXPECT_EQ(flags.connectLayoutAtStart, c.layout) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(flags.connectSchematicAtStart, c.schematic)
            << ::testing::PrintToString(c.arguments);
    }
}

class SettingsFileLocation : public ::testing::Test {
  protected:
    // Members are initialized in the order they are declared, so dir has to stay above windirEnv_,
    // whose value is built from it.
    SettingsFileLocation() : windirEnv_("QUORVANE_WINDIR", dir.file("windows")) {
        std::filesystem::create_directories(dir.file("windows"));
        std::filesystem::create_directories(dir.file("program"));
    }
    // No file is created at this path; its folder and name are enough for the search.
    std::string program() const { return dir.file("program/quorvane"); }
    std::string local() const { return dir.file("program/quorvane.ini"); }
    std::string windows() const { return dir.file("windows/quorvane.ini"); }

    TempDir dir;

  private:
    ScopedEnv windirEnv_;
};

TEST_F(SettingsFileLocation, BesideProgramFirstThenWindowsDirectory) {
    EXPECT_EQ(LocateSettingsFile(program()), local());  // neither: beside the program
    // An empty file is enough, since its presence decides and not its contents. The files are
    // added step by step, so the order of these checks matters.
    writeFile(windows(), "");
    EXPECT_EQ(LocateSettingsFile(program()), windows());
    writeFile(local(), "");
    EXPECT_EQ(LocateSettingsFile(program()), local());  // a later local copy wins
    // The extension of the program is replaced, not kept.
    EXPECT_EQ(LocateSettingsFile(dir.file("program/quorvane.exe")), local());
}

// Found through relative folders, the settings file is kept by its absolute path, so that it
// stays the same file when the current folder changes.
TEST_F(SettingsFileLocation, PathIsAbsoluteWhenFoundThroughRelativeFolders) {
    test::ScopedCurrentDirectory here(dir.path());
    // This replaces the fixture's absolute value with a relative one, which resolves against the
    // current folder set just above.
    ScopedEnv windir("QUORVANE_WINDIR", "windows");
    EXPECT_EQ(LocateSettingsFile("program/quorvane"), local());  // neither exists
    writeFile(windows(), "");
    EXPECT_EQ(LocateSettingsFile("program/quorvane"), windows());
    // A missing program folder leads to the Windows directory for relative paths as well.
    EXPECT_EQ(LocateSettingsFile("gone/quorvane"), windows());
    writeFile(local(), "");
    EXPECT_EQ(LocateSettingsFile("program/quorvane"), local());
}

TEST_F(SettingsFileLocation, MissingProgramFolderUsesWindowsDirectory) {
    // No settings file exists there either; the path returned is where a new one would go.
    EXPECT_EQ(LocateSettingsFile(dir.file("gone/quorvane")), windows());
}

TEST_F(SettingsFileLocation, ReadOnlyProgramFolderUsesWindowsDirectory) {
    std::filesystem::permissions(dir.file("program"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // A privileged user such as root can write despite the permission bits, and the fallback would
    // then not be taken, so the test is skipped.
    if (::access(dir.file("program").c_str(), W_OK) == 0) {
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    EXPECT_EQ(LocateSettingsFile(program()), windows());
}

}  // namespace
}  // namespace qv::app
