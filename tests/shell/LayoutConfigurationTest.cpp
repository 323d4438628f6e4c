/*
 * Checks how the layout configuration file is found and then used to read settings and to place
 * names in folders. The search starts from the path the program provider gives, or else from the
 * registered server command, turns it into an .ini name and looks beside the program and then in
 * other folders such as those on PATH. LocateLayoutConfiguration leaves its result in process-wide
 * state, which ReadLayoutSetting, WriteLayoutSetting and ResolveLayoutPath then use, so the
 * fixture saves and restores it. FakeDesktop records message boxes, which lets a test tell a
 * silent result from a reported failure.
 */
#include "shell/LayoutConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/AppPaths.h"
#include "support/FakeDesktop.h"

namespace qv::shell {
namespace {

using test::FakeDesktop;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

class LayoutConfigurationTest : public ::testing::Test {
  protected:
    // Both variables are redirected before SetUp and the test body run, so registerServer writes
    // to a scratch registry and the search sees just the scratch PATH.
    LayoutConfigurationTest()
        : registryEnv_("QUORVANE_REGISTRY", dir.file("registry.ini")),
          pathEnv_("PATH", dir.file("path")) {}

    // PATH names this folder but does not make it, so it is created here, empty, for each test.
    void SetUp() override {
        saved_ = layoutConfigurationPath();
        std::filesystem::create_directories(dir.file("path"));
    }
    // Runs after a failed assertion too. The provider has to go because a test's lambda may hold a
    // pointer to this fixture, which is about to be destroyed.
    void TearDown() override {
        setLayoutConfigurationPath(saved_);
        SetLayoutProgramPathProvider(nullptr);
    }

    void registerServer(const std::string& command) {
        platform::Registry().write(LayoutServerKey(), "", command);
    }
    // Makes the parent folders first, so a nested name works in the empty scratch folder, and
    // returns the full path for comparing with the stored one.
    std::string makeFile(const std::string& relative) {
        std::string path = dir.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFile(path, "[General]\nEditor=ed\n");
        return path;
    }
    // Asserts the search failed the way users see it.
    void expectNotFound() {
        EXPECT_EQ(LocateLayoutConfiguration(), 0);
        EXPECT_EQ(layoutConfigurationPath(), "");
        // Counts all boxes so far, so a test that calls this twice must clear desktop.boxes in
        // between. The ASSERT also keeps boxes[0] from being read when there is none.
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].text, "Could not found Boardwright configuration file.");
        EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Error");
        EXPECT_EQ(desktop.boxes[0].icon, BoxIcon::Stop);
    }

    // Must stay ahead of the ScopedEnv members: they are initialised from dir.file(), and they are
    // undone before the folder goes.
    TempDir dir;
    FakeDesktop desktop;

  private:
    ScopedEnv registryEnv_;
    ScopedEnv pathEnv_;
    std::string saved_;
};

// The command is cut at its first blank and .exe gives way to .ini, so "bw/bwrt4.exe /Automation
// -Embedding" leads to "bw/bwrt4.ini". The scratch folder's own path must hold no blank for this
// to work.
TEST_F(LayoutConfigurationTest, ServerCommandWithSwitchesFindsFileBesideServer) {
    std::string ini = makeFile("bw/bwrt4.ini");
    registerServer(dir.file("bw/bwrt4.exe") + " /Automation -Embedding");
    EXPECT_EQ(LocateLayoutConfiguration(), 1);
    EXPECT_EQ(layoutConfigurationPath(), ini);
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(LayoutConfigurationTest, BlankInsideServerPathCutsItThere) {
    // The file does lie beside the server, so the failure comes from the cut alone: ".../Program
    // Files/bwrt4.exe" becomes ".../Program".
    makeFile("Program Files/bwrt4.ini");
    registerServer(dir.file("Program Files/bwrt4.exe"));
    expectNotFound();

    // The cut path's name ("Program.ini") is what the search then looks for.
    std::string onPath = makeFile("path/Program.ini");
    desktop.boxes.clear();
    EXPECT_EQ(LocateLayoutConfiguration(), 1);
    EXPECT_EQ(layoutConfigurationPath(), onPath);
}

TEST_F(LayoutConfigurationTest, RunningApplicationPathWinsOverRegistry) {
    // Both files exist, so the result shows which source won. The winning path holds a blank,
    // which also shows that a provider's path is not cut the way a registry command is.
    std::string ini = makeFile("Program Files/bwrt4.ini");
    makeFile("other/bwrt4.ini");
    registerServer(dir.file("other/bwrt4.exe"));
    SetLayoutProgramPathProvider(
        [&] { return std::optional(dir.file("Program Files/bwrt4.exe")); });
    EXPECT_EQ(LocateLayoutConfiguration(), 1);
    EXPECT_EQ(layoutConfigurationPath(), ini);

    // A provider that holds no application leaves the registry in charge.
    SetLayoutProgramPathProvider([] { return std::optional<std::string>(); });
    // The stored path still names the first file here, so this search has to replace it.
    EXPECT_EQ(LocateLayoutConfiguration(), 1);
    EXPECT_EQ(layoutConfigurationPath(), dir.file("other/bwrt4.ini"));
}

TEST_F(LayoutConfigurationTest, FileOnSearchPathIsUsedWhenNotBesideServer) {
    // The server folder is never made. The name bwrt5.ini is still derived from the command and is
    // then looked for on PATH.
    registerServer(dir.file("server/bwrt5.exe") + " -x");
    std::string onPath = makeFile("path/bwrt5.ini");
    EXPECT_EQ(LocateLayoutConfiguration(), 1);
    EXPECT_EQ(layoutConfigurationPath(), onPath);
}

// Found through a relative folder, the file is still the one read after the current folder
// changes (the outside programs run in the project folder).
TEST_F(LayoutConfigurationTest, FileFoundThroughARelativeFolderIsStoredAbsolute) {
    struct Case {
        const char* how;
        std::optional<std::string> windir;  // QUORVANE_WINDIR
        std::optional<std::string> home;    // HOME, with XDG_CONFIG_HOME unset
        std::string path;                   // PATH
        const char* file;                   // where the file lies, under work/
    };
    // Each row leaves one relative folder that can hold the file and points the other places at
    // folders without it. In the last row the home variables are unset as well, and the search
    // ends in .config/quorvane under the current folder.
    const Case cases[] = {
        {"relative PATH entry", dir.file("nowin"), "/nohome", "rel/bin", "rel/bin/bwrt9.ini"},
        {"relative QUORVANE_WINDIR", "relwin", "/nohome", dir.file("path"), "relwin/bwrt9.ini"},
        {"unset HOME", std::nullopt, std::nullopt, dir.file("path"), ".config/quorvane/bwrt9.ini"},
    };
    registerServer(dir.file("server/bwrt9.exe"));  // not there: the search finds the file
    for (const Case& c : cases) {
        // A new folder for each row keeps a file written for an earlier row from being found.
        test::TempDir work;
        std::filesystem::create_directories(std::filesystem::path(work.file(c.file)).parent_path());
        writeFile(work.file(c.file), "[General]\nEditor=ed\n");
        // A std::nullopt unsets the variable. These objects override the fixture's PATH for one
        // pass and put the former values back at its end, even when the ASSERT below leaves the
        // test.
        ScopedEnv windir("QUORVANE_WINDIR", c.windir);
        ScopedEnv home("HOME", c.home);
        ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv path("PATH", c.path);
        {
            test::ScopedCurrentDirectory inWork(work.path());
            ASSERT_EQ(LocateLayoutConfiguration(), 1) << c.how;
        }
        EXPECT_EQ(layoutConfigurationPath(), work.file(c.file)) << c.how;
        // With another current folder, a path stored as relative would miss the file and the read
        // would give "notepad" instead of "ed".
        test::ScopedCurrentDirectory elsewhere(dir.path());
        EXPECT_EQ(ReadLayoutSetting("General", "Editor", "notepad"), "ed") << c.how;
    }
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(LayoutConfigurationTest, NotFoundShows102AndClearsThePath) {
    // A path set beforehand proves that a failed search clears it, rather than leaving it as it
    // was.
    setLayoutConfigurationPath("/stale/path.ini");
    registerServer(dir.file("server/bwrt6.exe"));
    expectNotFound();
}

TEST_F(LayoutConfigurationTest, NoRegistryEntryOrOverlongValueMeansNoCandidate) {
    // Nothing is registered yet, so there is no program name to search for.
    expectNotFound();

    // A value that does not fit the 260-byte buffer cannot be read at all.
    desktop.boxes.clear();
    // The loop adds 61 characters five times, so the folder part alone is 2 + 305 = 307
    // characters, well over the buffer, while each single folder name stays short enough for the
    // file system.
    std::string longDir = "bw";
    for (int i = 0; i < 5; ++i) {
        longDir += "/" + std::string(60, 'd');
    }
    // The file exists, so the failure below can come only from the length of the registered value.
    makeFile(longDir + "/bwrt7.ini");
    registerServer(dir.file(longDir + "/bwrt7.exe"));
    expectNotFound();
}

TEST_F(LayoutConfigurationTest, ReadAndWriteSettings) {
    std::string ini = dir.file("layout.ini");
    // The two long values stand on either side of the limit: 255 characters are returned whole,
    // 256 give the default and a warning.
    writeFile(ini, "[General]\nEditor=vi\nEmpty=\nLong=" + std::string(256, 'x') +
                       "\nMax=" + std::string(255, 'y') + "\n");
    setLayoutConfigurationPath(ini);
    EXPECT_EQ(ReadLayoutSetting("general", "EDITOR", "notepad"), "vi");
    // An empty value counts as missing.
    EXPECT_EQ(ReadLayoutSetting("General", "Empty", "dflt"), "dflt");
    EXPECT_EQ(ReadLayoutSetting("General", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ReadLayoutSetting("", "Editor", "dflt"), "dflt");
    EXPECT_EQ(ReadLayoutSetting("General", "", "dflt"), "dflt");
    EXPECT_EQ(ReadLayoutSetting("General", "Max", "dflt"), std::string(255, 'y'));
    // Has to come before the read of "Long": it shows that none of the defaults given so far
    // raised a box.
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(ReadLayoutSetting("General", "Long", "dflt"), "dflt");
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Warning");

    EXPECT_FALSE(WriteLayoutSetting("", "K", "v"));
    EXPECT_FALSE(WriteLayoutSetting("S", "", "v"));
    EXPECT_TRUE(WriteLayoutSetting("S", "K", "v"));
    EXPECT_EQ(ReadLayoutSetting("S", "K"), "v");
    EXPECT_TRUE(WriteLayoutSetting("S", "K", std::nullopt));
    // Read through Profile because ReadLayoutSetting gives the default for an empty value as well
    // and could not show that the key is gone.
    EXPECT_EQ(platform::Profile(ini).read("S", "K"), std::nullopt);

    // Without a configuration file every read gives its default.
    setLayoutConfigurationPath("");
    EXPECT_EQ(ReadLayoutSetting("General", "Editor", "notepad"), "notepad");
}

TEST_F(LayoutConfigurationTest, ResolvePlacesNamesInDirectories) {
    std::string ini = dir.file("layout.ini");
    setLayoutConfigurationPath(ini);
    // Rewrites the whole file, so entries of an earlier call do not linger, and the next
    // ResolveLayoutPath has to read the folder afresh.
    auto directories = [&](const std::string& lines) { writeFile(ini, "[directories]\n" + lines); };

    directories("FileDir=D:\\files\n");
    // A slash is added unless the folder already ends in a slash or backslash.
    EXPECT_EQ(ResolveLayoutPath(kDirFile, "x.asc"), "D:\\files/x.asc");
    directories("FileDir=D:\\files\\\n");
    EXPECT_EQ(ResolveLayoutPath(kDirFile, "x.asc"), "D:\\files\\x.asc");
    directories("");
    // Without an entry the folder is empty but the slash is still added.
    EXPECT_EQ(ResolveLayoutPath(kDirFile, "x.asc"), "/x.asc");

    directories(
        "SystemDir=/bw/sys\nUserDir=/bw/user/\nFileDir=/bw/files\nCAMDir=/bw/cam\n"
        "LibDir=/bw/lib\nVBScriptDir=/bw/vbs\n");
    struct Case {
        int kind;
        const char* name;
        const char* path;
    };
    // The bitmap folder has no entry of its own and is "bitmap" under SystemDir. An empty name
    // gives the folder with its closing slash, and kDirNone gives the name unchanged.
    const Case cases[] = {
        {kDirSystem, "boardwright.mdb", "/bw/sys/boardwright.mdb"},
        {kDirSystem, "", "/bw/sys/"},
        {kDirUser, "u.txt", "/bw/user/u.txt"},
        {kDirCam, "c.gbr", "/bw/cam/c.gbr"},
        {kDirBitmap, "a.bmp", "/bw/sys/bitmap/a.bmp"},
        {kDirNone, "a.bmp", "a.bmp"},
        {kDirNone, "", ""},
        {kDirLibrary, "", "/bw/lib/"},
        {kDirVBScript, "s.vbs", "/bw/vbs/s.vbs"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveLayoutPath(c.kind, c.name), c.path) << c.kind << " " << c.name;
    }
    // A name that holds a separator or a drive colon comes back as it is for each kind. The loop
    // needs the kinds from kDirSystem to kDirVBScript to be consecutive numbers.
    for (int kind = kDirSystem; kind <= kDirVBScript; ++kind) {
        for (const char* named : {"sub/x.asc", "C:x.asc", "sub\\x.asc", "/abs/x"}) {
            EXPECT_EQ(ResolveLayoutPath(kind, named), named) << kind;
        }
    }
    EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(LayoutConfigurationTest, ResolveRefusesOverlongPaths) {
    std::string ini = dir.file("layout.ini");
    setLayoutConfigurationPath(ini);
    writeFile(ini, "[directories]\nFileDir=/" + std::string(250, 'f') + "\n");
    EXPECT_EQ(ResolveLayoutPath(kDirFile, "abc").size(), 255u);  // "/" + 250 + "/" + 3
    EXPECT_TRUE(desktop.boxes.empty());
    // One character more makes 256: the result is empty and a box is shown, rather than a
    // shortened path that could name another file.
    EXPECT_EQ(ResolveLayoutPath(kDirFile, "abcd"), "");
    EXPECT_EQ(desktop.boxes.size(), 1u);
}

}  // namespace
}  // namespace qv::shell
