// Running the outside programs: the netlisters (played here by small scripts), the ECO
// generator's argument list and results (through a recording entry point), and the layout
// application's ASCII export against the simulated application.

#include "workflows/OutsideTools.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "boardwright/Application.h"
#include "catalogue/MessageCatalogue.h"
#include "platform/Assert.h"
#include "platform/Files.h"
#include "shell/AppPaths.h"
#include "shell/FileViewer.h"
#include "shell/LayoutConfiguration.h"
#include "support/FakeDesktop.h"
#include "support/NetlisterWorld.h"
#include "support/ProbeWorld.h"
#include "support/RecordingViewer.h"
#include "support/ToolHost.h"
#include "workflows/WorkingFiles.h"

namespace qv::workflows {
namespace {

using test::FakeDesktop;
using test::TempDir;

using test::RecordingViewer;

// A netlister that writes where it ran and its arguments to `log`, a report to PCB.ERR, and
// exits with the code in the environment variable QV_FAKE_EXIT.
void writeFakeNetlister(const std::string& path, const std::string& log) {
    // The first redirection truncates the log, so it holds one run: the working folder, then one
    // line per argument. Quoting "$@" keeps an argument with blanks on a single line, which is
    // what lets a test see whether a name was split. PCB.ERR is written relative to the folder the
    // script was started in.
    test::writeFile(path, "#!/bin/sh\npwd > '" + log + "'\nfor a in \"$@\"; do echo \"$a\" >> '" +
                              log + "'; done\necho report > PCB.ERR\nexit $QV_FAKE_EXIT\n");
    ::chmod(path.c_str(), 0755);
}

// Gives the tests a project folder with two fake netlisters in a bin folder beside it. The program
// folder and the configuration path are set through free functions, not through the host, so they
// would outlive a test if the destructor did not put them back.
class NetlisterTest : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, not in the order written here. previousFolder
    // must stay declared below dir, because its initialiser calls dir.path(); project and log
    // depend on dir in the same way.
    NetlisterTest() : previousFolder(setOutsideProgramFolder(dir.path() + "/bin")) {
        std::filesystem::create_directories(dir.path() + "/bin");
        std::filesystem::create_directories(project);
        writeFakeNetlister(dir.path() + "/bin/ZODEZU", log);
        writeFakeNetlister(dir.path() + "/bin/DEVEZU", log);
        // The copy is named after the design, "my top", to match schematicPath. The blank matters:
        // a command line built without quoting would hand the netlister "my" and "top" as two
        // arguments, and the log comparison would fail.
        test::writeFile(project + "/my top.PXR", test::readFile(world.project + "/top.PXR"));
        world.setProjectDir(project);
        host.vd.workDir = project;
        host.vd.schematicPath = project + "/SCH/my top.1";
        shell::setNetlistConfigurationPath(dir.path() + "/fb.cfg");
    }
    ~NetlisterTest() override {
        setOutsideProgramFolder(previousFolder);
        shell::setNetlistConfigurationPath("");
    }

    test::SchematicWorld world;  // the registry and a cross reference file to copy
    TempDir dir;
    std::string project = dir.path() + "/proj";
    std::string log = dir.path() + "/log";
    // Holds what setOutsideProgramFolder returned, which may be no folder at all, so that the
    // destructor can hand the same state back.
    std::optional<std::string> previousFolder;
    FakeDesktop desktop;
    RecordingViewer viewer;
    test::ToolHost host;
};

// Runs both netlisters through a table of exit codes. Codes 0 and 1 give result 1 and a loaded
// table; 2 and 3 give result 0, an unloaded table and one message box. The showOnSuccess field has
// no effect on the backward rows, since RunBackwardNetlister takes no such argument.
TEST_F(NetlisterTest, ExitCodesOfBothNetlisters) {
    const std::string report = project + "/PCB.ERR";
    struct Case {
        bool forward;
        bool showOnSuccess;
        int exitCode;
        int result;
        bool tableLoaded;
        std::vector<std::string> shown;
        std::string message;
    };
    const Case cases[] = {
        {true, false, 0, 1, true, {}, ""},
        {true, true, 1, 1, true, {report}, ""},  // warnings count as success
        {true, true, 2, 0, false, {report}, "ZODEZU finished with errors. See report file PCB.ERR"},
        {false, false, 0, 1, true, {report}, ""},  // the backward report is always shown
        {false, false, 1, 1, true, {report}, ""},
        {false,
         false,
         3,
         0,
         false,
         {report},
         "DEVEZU finished with errors. See report file PCB.ERR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forward ? "forward " : "backward ") +
                     std::to_string(c.exitCode));
        // The host, viewer and desktop are shared by the whole table, so their state is cleared
        // per case. Without this, the table loaded by exit code 1 would still count as loaded in
        // the following case, where exit code 2 must leave it empty.
        host.table.clear();
        viewer.shown.clear();
        desktop.boxes.clear();
        test::writeFile(report, "old report\n");
        // The fake script reads its exit code from the environment it inherits, so the variable
        // has to be set before the netlister is started and must stay in scope until it has ended.
        test::ScopedEnv exitCode("QV_FAKE_EXIT", std::to_string(c.exitCode));
        int result =
            c.forward ? RunForwardNetlister(host, c.showOnSuccess) : RunBackwardNetlister(host);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(host.table.isLoaded() != 0, c.tableLoaded);
        EXPECT_EQ(viewer.shown, c.shown);
        if (c.message.empty()) {
            EXPECT_TRUE(desktop.boxes.empty());
        } else {
            // A fatal check, because the next line indexes boxes[0] and would read past the end of
            // an empty list.
            ASSERT_EQ(desktop.boxes.size(), 1u);
            EXPECT_EQ(desktop.boxes[0].text, c.message);
        }
        // Run in the project folder with the design's name and the configuration file, each one
        // argument however many blanks they hold; the old report was deleted first.
        EXPECT_EQ(test::readFile(log),
                  project + "\nmy top\nSTD\n-config\n" + dir.path() + "/fb.cfg\n");
        EXPECT_EQ(test::readFile(report), "report\n");
    }
}

// A program that cannot be started is told apart from one that ran and failed: the message begins
// with "Could not start", no report is shown although showOnSuccess is true, and the table stays
// unloaded.
TEST_F(NetlisterTest, AMissingProgramIsReportedAsSuch) {
    std::filesystem::remove(dir.path() + "/bin/ZODEZU");
    test::ScopedEnv path("PATH", dir.path() + "/bin");  // not on PATH either
    EXPECT_EQ(RunForwardNetlister(host, true), 0);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    // rfind with position 0 is a prefix test. The reason after the colon is left unchecked, and
    // the whole text is printed if the prefix does not match.
    EXPECT_EQ(desktop.boxes[0].text.rfind("Could not start ZODEZU: ", 0), 0u)
        << desktop.boxes[0].text;
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_EQ(host.table.isLoaded(), 0u);
}

// Two copies of DEVEZU exist, each with its own log, so the log that appears tells which copy ran.
TEST_F(NetlisterTest, ProgramsBesideTheProgramComeBeforePath) {
    TempDir other;
    writeFakeNetlister(other.path() + "/DEVEZU", other.path() + "/log");
    test::ScopedEnv path("PATH", other.path() + ":" + std::getenv("PATH"));
    EXPECT_EQ(findOutsideProgram("DEVEZU"), dir.path() + "/bin/DEVEZU");
    std::filesystem::remove(dir.path() + "/bin/DEVEZU");
    // With no copy in the program folder, the bare name comes back instead of the full path of the
    // copy on PATH. The run below then proves that starting the bare name does reach that copy.
    EXPECT_EQ(findOutsideProgram("DEVEZU"), "DEVEZU");  // left to the PATH search
    test::ScopedEnv exitCode("QV_FAKE_EXIT", "0");
    EXPECT_EQ(RunBackwardNetlister(host), 1);
    EXPECT_TRUE(platform::fileExists(other.path() + "/log"));
}

// The ECO generator through a recording entry point.
struct GeneratorCall {
    std::vector<std::string> args;
    short result = 0;
};
// The entry point is a plain function pointer and cannot carry state, so this global does: a test
// puts the wanted result in before the call and reads the arguments out after it. It lives across
// tests, which is why the fixture resets it.
GeneratorCall generator;

// Writes what a generator of that result writes: the error file always, the ECO and the
// difference report when it found differences.
short recordingDeltaNet(int argc, char** argv) {
    // The arguments are copied into strings, so they can be compared after the caller's argv is
    // gone. Index 0 is already a real argument, the system folder, not a program name.
    generator.args.assign(argv, argv + argc);
    for (const std::string& arg : generator.args) {
        // The file name follows the option letters directly: "-e/x/deltanet.err" gives
        // "/x/deltanet.err" after substr(2). The error file is written for every result, the
        // difference report for a positive one.
        if (arg.starts_with("-e") || (generator.result > 0 && arg.starts_with("-d"))) {
            test::writeFile(arg.substr(2), "x\n");
        }
    }
    if (generator.result > 0) {
        // Index 3 is the ECO file, after the system folder and the two designs to compare. This
        // position is fixed in every argument list the tests expect; a change of order has to be
        // made here and in failingDeltaNet too.
        test::writeFile(generator.args[3], "x\n");
    }
    return generator.result;
}

// Replaces the ECO generator with the recording function and gives it a small layout installation.
// The entry point and the configuration path are shared with other tests, so the destructor puts
// the one back and empties the other.
class GenerateEcoTest : public ::testing::Test {
  protected:
    GenerateEcoTest() : previousEntry(setDeltaNetEntry(&recordingDeltaNet)) {
        std::filesystem::create_directories(dir.path() + "/bw/system");
        // The SystemDir entry, with its trailing slash, is what the tests expect back as the
        // generator's first argument.
        test::writeFile(dir.path() + "/bw/boardwright.ini",
                        "[directories]\nSystemDir=" + dir.path() + "/bw/system/\n");
        shell::setLayoutConfigurationPath(dir.path() + "/bw/boardwright.ini");
        host.vd.workDir = dir.path() + "/proj";
        host.vd.schematicPath = dir.path() + "/proj/SCH/top.1";
        std::filesystem::create_directories(host.vd.workDir);
        generator = {};
    }
    ~GenerateEcoTest() override {
        setDeltaNetEntry(previousEntry);
        shell::setLayoutConfigurationPath("");
    }

    TempDir dir;
    // Sends temporary files into dir, so a temporary ECO has a predictable name, QRVANE01.eco. It
    // must be declared after dir, whose path it needs.
    test::ScopedEnv tmp{"TMPDIR", dir.path()};
    DeltaNetEntry previousEntry;
    FakeDesktop desktop;
    RecordingViewer viewer;
    test::ToolHost host;
};

// Checks the exact argument list, order included. The generator's result stays 0 from the
// fixture's reset, so every call reports no difference.
TEST_F(GenerateEcoTest, ArgumentListForEachOptionalArgument) {
    const std::string system = dir.path() + "/bw/system/";
    const std::string working = dir.path() + "/proj/top.asc";
    const std::string eco = dir.path() + "/proj/top.eco";
    const std::string errors = "-e" + dir.path() + "/proj/deltanet.err";
    const std::string board = dir.path() + "/boards/board01.asc";
    struct Case {
        const char* name;
        int direction;
        bool report;
        bool temporary;
        OutsideToolSettings settings;
        std::vector<std::string> args;
    };
    // Direction 0 puts the board before the working file, direction 1 the working file first, and
    // the -n and -o names swap with them. Those names and -d appear only with a report, whose path
    // is the board's with .dif. In the settings, the first value becomes -u when not empty; the
    // second and third add p and a to -r, so 1, 1 gives "-rpa" and 0, 0 leaves the option out.
    const Case cases[] = {
        {"backward, nothing optional",
         0,
         false,
         false,
         {"", 0, 0, 1},
         {system, board, working, eco, errors, "-aPCB,PART,NET,PIN"}},
        {"forward update with a report",
         1,
         true,
         false,
         {"", 0, 0, 1},
         {system, working, board, eco, "-d" + dir.path() + "/boards/board01.dif", "-nViewDraw",
          "-oBoardwright", errors, "-aPCB,PART,NET,PIN"}},
        {"compare with a report into a temporary ECO",
         0,
         true,
         true,
         {"", 0, 0, 1},
         {system, board, working, dir.path() + "/QRVANE01.eco",
          "-d" + dir.path() + "/boards/board01.dif", "-nBoardwright", "-oViewDraw", errors,
          "-aPCB,PART,NET,PIN"}},
        {"unused pins net and both ECO records",
         0,
         false,
         false,
         {"NC", 1, 1, 1},
         {system, board, working, eco, errors, "-uNC", "-rpa", "-aPCB,PART,NET,PIN"}},
        {"part changes only",
         0,
         false,
         false,
         {"", 1, 0, 1},
         {system, board, working, eco, errors, "-rp", "-aPCB,PART,NET,PIN"}},
        {"attribute changes only",
         0,
         false,
         false,
         {"", 0, 1, 1},
         {system, board, working, eco, errors, "-ra", "-aPCB,PART,NET,PIN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.settings = c.settings;
        test::writeFile(eco, "an old ECO\n");
        EXPECT_EQ(GenerateEco(host, board, c.direction, c.report, c.temporary), 0);
        EXPECT_EQ(generator.args, c.args);
        // The ECO file of the call never holds an old one's text.
        EXPECT_FALSE(platform::fileExists(c.args[3]));
        EXPECT_TRUE(viewer.shown.empty());  // no difference: nothing shown
    }
}

// A positive result shows the error file, the ECO and the difference report, in that order and
// without a box. A negative result comes back unchanged, here -3, and shows just the error file
// along with a message.
TEST_F(GenerateEcoTest, ResultsShowTheirFiles) {
    const std::string board = dir.path() + "/boards/board01.asc";
    const std::string errors = dir.path() + "/proj/deltanet.err";
    const std::string eco = dir.path() + "/proj/top.eco";
    const std::string dif = dir.path() + "/boards/board01.dif";
    // The difference report is written beside the board, so for a positive result this folder has
    // to exist before the recording generator runs.
    std::filesystem::create_directories(dir.path() + "/boards");

    generator.result = 2;
    EXPECT_EQ(GenerateEco(host, board, 0, true, false), 2);
    EXPECT_EQ(viewer.shown, (std::vector<std::string>{errors, eco, dif}));
    EXPECT_TRUE(desktop.boxes.empty());

    viewer.shown.clear();
    generator.result = -3;
    EXPECT_EQ(GenerateEco(host, board, 0, true, false), -3);
    EXPECT_EQ(viewer.shown, (std::vector<std::string>{errors}));
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text, "DELTANET failed");
}

// A generator that fails after it began its ECO file.
short failingDeltaNet(int argc, char** argv) {
    test::writeFile(argv[3], "half an ECO\n");
    (void)argc;
    return -1;
}

// A temporary ECO file stays only when it was shown; a run that showed none leaves none.
TEST_F(GenerateEcoTest, ATemporaryEcoStaysOnlyWhenShown) {
    const std::string board = dir.path() + "/boards/board01.asc";
    const std::string temporary = dir.path() + "/QRVANE01.eco";
    std::filesystem::create_directories(dir.path() + "/boards");

    generator.result = 2;
    EXPECT_EQ(GenerateEco(host, board, 0, true, true), 2);
    // The ECO is second in the list of shown files, after the error file. at() throws if fewer
    // were shown, where an index would read out of range.
    EXPECT_EQ(viewer.shown.at(1), temporary);
    EXPECT_TRUE(platform::fileExists(temporary));

    // Frees the name QRVANE01.eco for the next run. If the file stayed, that run would get
    // QRVANE02.eco and the last check would look at the wrong file.
    std::filesystem::remove(temporary);
    setDeltaNetEntry(&failingDeltaNet);
    EXPECT_LT(GenerateEco(host, board, 0, true, true), 0);
    EXPECT_FALSE(platform::fileExists(temporary));
    setDeltaNetEntry(&recordingDeltaNet);
}

// Connects the host to a simulated layout application with a board open. connect() is called
// directly here and the connected flag is set by hand; the destructor goes by that flag when it
// disconnects, while world and host still exist.
class ExportTest : public ::testing::Test {
  protected:
    ExportTest() {
        world.startLayout();
        host.bw.pcbPath = world.boardPath;
        // Fatal assertions cannot be used in a constructor, so a failed connection is recorded but
        // the test body still runs.
        EXPECT_EQ(host.bw.connect(), 1);
        host.bw.connected = 1;
        host.settings.exportVersion = 1;
    }
    ~ExportTest() override {
        if (host.bw.connected) {
            host.bw.disconnect();
        }
    }
    test::ProbeWorld world;
    FakeDesktop desktop;
    test::ToolHost host;
};

TEST_F(ExportTest, ExportsTheActiveDesignAndPutsTheModeBack) {
    boardwright::Application& application = *world.layout.running();
    // Gives the document a known mode before the export, so the check afterwards shows whether the
    // export restored what it found.
    application.activeDocument()->mode = 5;
    const std::string path = world.dir.file("out.asc");
    EXPECT_NE(ExportLayoutAscii(host, path, kExportCompared), 0);
    EXPECT_EQ(test::readFile(path).rfind("!QVDES-ASCII-DESIGN V1\n", 0), 0u);
    EXPECT_EQ(application.activeDocument()->mode, 5);
    EXPECT_TRUE(desktop.boxes.empty());
}

// Message 131, with what the layout application said on a line of its own: the file and why
// it cannot be written, or that there is no design. No precondition report reaches the user.
TEST_F(ExportTest, FailuresShowMessage131WithTheReason) {
    const std::string failed = "Export Netlist from Boardwright finished unsuccessful\n";
    std::filesystem::create_directories(world.dir.file("locked"));
    std::filesystem::permissions(world.dir.file("locked"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::vector<std::string> reports;
    // The hook's lambda refers to the local reports list, so the previous hook is put back before
    // the first ASSERT, which could otherwise leave the function with the hook pointing at a dead
    // variable.
    platform::AssertHook previous =
        platform::setAssertHook([&](const std::string& line) { reports.push_back(line); });
    // The export refuses: a folder that does not exist, a folder the user protected.
    EXPECT_EQ(ExportLayoutAscii(host, world.dir.file("none/out.asc"), kExportCompared), 0);
    EXPECT_EQ(ExportLayoutAscii(host, world.dir.file("locked/out.asc"), kExportCompared), 0);
    // No active design.
    boardwright::Application& application = *world.layout.running();
    // Closing the document leaves the application running and connected, so the third failure
    // comes from the missing design and not from a lost connection.
    application.closeDocument(application.activeDocument());
    EXPECT_EQ(ExportLayoutAscii(host, world.dir.file("out.asc"), kExportCompared), 0);
    platform::setAssertHook(previous);
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(desktop.boxes.size(), 3u);
    // Only the start is compared, up to the opening parenthesis, so the reason given for a missing
    // folder may vary. The read-only case below compares the complete text.
    EXPECT_EQ(desktop.boxes[0].text.rfind(
                  failed + world.dir.file("none/out.asc") + ": cannot be written (", 0),
              0u)
        << desktop.boxes[0].text;
    EXPECT_EQ(desktop.boxes[1].text, failed + world.dir.file("locked/out.asc") +
                                         ": cannot be written (the folder " +
                                         world.dir.file("locked") + " is read-only)");
    EXPECT_EQ(desktop.boxes[2].text, failed + "Boardwright has no design open.");
    EXPECT_FALSE(platform::fileExists(world.dir.file("locked/out.asc")));
    std::filesystem::permissions(world.dir.file("locked"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

// The real netlister and ECO generator, found beside this program as an installation places
// them, on a workspace's project.
TEST(OutsideProgramsBesideTheProgram, ForwardNetlisterThenAnEcoOfNoDifference) {
    test::NetlisterWorld world;
    ASSERT_FALSE(world.project.empty());
    FakeDesktop desktop;
    RecordingViewer viewer;
    test::ToolHost host;
    host.vd.workDir = world.project;
    host.vd.schematicPath = world.file("SCH/top.1");
    shell::setNetlistConfigurationPath(world.file("forward.cfg"));
    // As start-up finds it: the generator reads the catalogue of its system folder.
    shell::setLayoutConfigurationPath(world.workspace.paths().layoutConfiguration);

    EXPECT_EQ(RunForwardNetlister(host, false), 1);
    EXPECT_NE(host.table.isLoaded(), 0u);
    EXPECT_TRUE(world.exists("top.asc"));
    EXPECT_TRUE(world.exists("top.p"));

    // The copy plays the board's export. Because it is the netlister's own top.asc, both sides of
    // the comparison are identical, the result must be 0 and no ECO file may remain.
    const std::string copy = world.file("copy.asc");
    ASSERT_TRUE(platform::copyFile(world.file("top.asc"), copy, true));
    EXPECT_EQ(GenerateEco(host, copy, 0, true, false), 0);
    EXPECT_TRUE(world.exists("deltanet.err"));
    EXPECT_FALSE(world.exists("top.eco"));
    // Adds a failure with the text of each box, so an unexpected message can be read in the test
    // output instead of showing up as a mere count.
    for (const auto& box : desktop.boxes) {
        ADD_FAILURE() << box.text;
    }
    shell::setNetlistConfigurationPath("");
    shell::setLayoutConfigurationPath("");
}

}  // namespace
}  // namespace qv::workflows
