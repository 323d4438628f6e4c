// The quorvane program as a whole, run unattended: its command line, a start-up that stops
// early, and a workspace whose two tools it hosts, connects and shows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "designdata/AsciiDesign.h"
#include "support/CommandLineChecks.h"
#include "support/SchematicWorld.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceLock.h"

namespace qv::gui {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

// "--help" prints the usage before any start-up step (nothing is looked for or written); other
// arguments the program does not know are ignored and start-up runs.
TEST(QuorvaneProgram, HelpPrintsUsageAndUnknownArgumentsAreIgnored) {
    TempDir dir;
    ScopedEnv registry("QUORVANE_REGISTRY", dir.file("registry.ini"));  // nothing installed
    ScopedEnv windir("QUORVANE_WINDIR", dir.file("windows"));
    test::expectHelpAndUsageErrors("quorvane",
                                   {{"--help"}, {"/pcb", "--HELP"}, {"-vd", "--help", "x"}},
                                   {{"--workspace"}, {"--screenshots"}});
    {
        // Without a display the window cannot be shown; the usage still can.
        ScopedEnv platform("QT_QPA_PLATFORM", std::nullopt);
        ScopedEnv display("DISPLAY", std::nullopt);
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        test::expectHelpAndUsageErrors("quorvane", {{"--help"}}, {{"/pcb"}});
    }
    test::ToolRun r = test::runTool(test::builtProgram("quorvane"),
                                    {"--bogus", "/PCB", "x.sch", "--screenshots", dir.file("p")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Quorvane - Error: Could not found Boardwright configuration file."),
              std::string::npos)
        << r.err;
    // The message was shown, and pictured; the list says what the picture shows.
    EXPECT_EQ(r.out,
              dir.file("p/message.png") +
                  "  at start: the error \"Could not found Boardwright configuration file.\"\n");
    EXPECT_FALSE(fs::exists(dir.file("windows")));
}

// With a workspace the program hosts both simulated tools, shows a window for each, connects
// as the switches ask and keeps its settings inside the folder.
TEST(QuorvaneProgram, WorkspaceHostsBothToolsConnectsAndShowsThem) {
    TempDir dir;
    fs::create_directories(dir.file("source/SCH"));
    writeFile(dir.file("source/SCH/top.1"), test::kTopSheet1);
    writeFile(dir.file("source/SCH/top.2"), test::kTopSheet2);
    writeFile(dir.file("source/top.PXR"), test::kTopCrossReference);
    std::string folder = dir.file("world");
    std::string error;
    ASSERT_TRUE(
        workspace::createWorkspace(folder, {dir.file("source"), "top", QV_BOARDWRIGHT_MDB}, &error))
        << error;
    ScopedEnv registry("QUORVANE_REGISTRY", dir.file("outside.ini"));

    // A folder named relative to where the program starts: connecting changes the current
    // folder, and the pictures still land there.
    const std::string pictures = dir.file("pictures");
    test::ToolRun r = test::runTool(
        test::builtProgram("quorvane"),
        {"--workspace", folder, "-vd", "/PCB", "--screenshots", "pictures"}, {}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Both tools connected and the cross reference loaded: all four pages were there. The
    // Library page, shown, said that the new installation lists no library. Each picture is
    // listed with what it shows.
    const std::pair<const char*, const char*> shown[] = {
        {"viewdraw", "the schematic editor's window"},
        {"boardwright", "the layout application's window"},
        {"quorvane-documents", "Quorvane's Documents page"},
        {"message", "the warning \"Boardwright Library List is empty.\""},
        {"quorvane-library", "Quorvane's Library page"},
        {"quorvane-selection-actions", "Quorvane's Selection Actions page"},
        {"quorvane-component-placement", "Quorvane's Component Placement page"},
    };
    std::string expected;
    for (const auto& [name, what] : shown) {
        expected += pictures + "/" + name + ".png  at start: " + what + "\n";
        EXPECT_GT(fs::file_size(pictures + "/" + name + ".png"), 1000u) << name;
    }
    EXPECT_EQ(r.out, expected);
    EXPECT_NE(r.err.find("Quorvane - Warning: Boardwright Library List is empty."),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(folder + "/quorvane.ini"));
    EXPECT_FALSE(fs::exists(dir.file("outside.ini")));

    r = test::runTool(test::builtProgram("quorvane"), {"--workspace", dir.file("source")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("is not a workspace"), std::string::npos) << r.err;
}

// A workspace's board changed in the program (Forward to PCB, a component placed in the layout
// application's window) is kept when the program ends: the layout application asks whether to
// save it, the unattended answer is Yes, and the next start shows the board as it was left.
TEST(QuorvaneProgram, ABoardChangedInTheWindowIsKeptWhenTheProgramEnds) {
    TempDir dir;
    const std::string folder = dir.file("ws");
    test::ToolRun init = test::runTool(test::builtProgram("qvflow"),
                                       {"--workspace", folder, "init", "--project",
                                        std::string(QV_EXAMPLES_DIR) + "/logic-board"});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    ScopedEnv registry("QUORVANE_REGISTRY", dir.file("outside.ini"));
    test::ToolRun r = test::runTool(
        test::builtProgram("quorvane"),
        {"--workspace", folder, "--screenshots", dir.file("pictures"), "--tour", "/pcb", "/vd"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string board = folder + "/boards/logic.pcb";
    EXPECT_NE(r.err.find("Boardwright: The board " + board + " has changed."), std::string::npos)
        << r.err;

    workspace::Workspace workspace;
    std::string error;
    ASSERT_TRUE(workspace.open(folder, &error)) << error;
    const designdata::AsciiDesign& kept = workspace.layoutHost().running()->activeDocument()->board;
    EXPECT_FALSE(kept.components.empty());
    EXPECT_TRUE(std::any_of(kept.placements.begin(), kept.placements.end(),
                            [](const designdata::Placement& p) { return p.placed; }));
}

// Unattended with --tour on a workspace made from the example project, the list of pictures
// tells the story: the forward annotation, one component picked in the layout application's
// window and seen in all three windows, then placed, with the placement page following.
TEST(QuorvaneProgram, TourPicturesSayWhatEachShows) {
    TempDir dir;
    const std::string folder = dir.file("ws");
    test::ToolRun init =
        test::runTool(test::builtProgram("qvflow"),
                      {"--workspace", folder, "init", "--project", QV_EXAMPLES_DIR "/logic-board"});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    const std::string pictures = dir.file("pictures");
    test::ToolRun r =
        test::runTool(test::builtProgram("quorvane"),
                      {"--workspace", folder, "--screenshots", pictures, "--tour", "/pcb", "/vd"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Each line: the picture's path, two blanks, what it shows; every picture is there.
    std::map<std::string, std::string> captions;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t gap = line.find("  ");
        ASSERT_NE(gap, std::string::npos) << line;
        const std::string path = line.substr(0, gap);
        EXPECT_GT(fs::file_size(path), 1000u) << path;
        captions[fs::path(path).stem().string()] = line.substr(gap + 2);
    }
    EXPECT_EQ(captions["forward-options"], "Forward to PCB: the \"Forward Annotation\" window");
    EXPECT_EQ(captions["forward-process-indicator"],
              "Forward to PCB: the \"Process indicator\" window at the end of the run");
    EXPECT_EQ(captions["forward-boardwright"],
              "after Forward to PCB: the layout application's window");
    // The component picked is named in the captions of all three windows.
    const std::string picked = "J1";  // the first row of the board's component list
    EXPECT_EQ(captions["probe-boardwright"],
              "cross-probe: " + picked + " picked in the layout application's window");
    EXPECT_EQ(captions["probe-viewdraw"], "cross-probe: " + picked +
                                              " selected in the schematic editor's window too, "
                                              "passed on from the layout application");
    EXPECT_EQ(captions["probe-quorvane-selection-actions"],
              "cross-probe: " + picked + " listed on Quorvane's Selection Actions page");
    EXPECT_EQ(captions["placed-quorvane-component-placement"],
              "placement: Quorvane's Component Placement page following the board: " + picked +
                  " in its Placed list");
    EXPECT_EQ(captions["compare-message"], "Compare Designs: the message \"No differences found\"");
}

// One program at a time on a workspace: one that another program holds (here this test) is
// refused, naming the holder; a folder that does not exist says so.
TEST(QuorvaneProgram, AWorkspaceInUseOrMissingIsRefused) {
    TempDir dir;
    std::string folder = dir.file("world");
    std::string error;
    ASSERT_TRUE(workspace::createWorkspace(folder, {"", "", QV_BOARDWRIGHT_MDB}, &error)) << error;
    workspace::WorkspaceLock held;
    ASSERT_TRUE(held.acquire(folder, {}, &error)) << error;
    test::ToolRun r = test::runTool(test::builtProgram("quorvane"),
                                    {"--workspace", folder, "--screenshots", dir.file("p")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("quorvane: the workspace " + folder + " is in use by process " +
                         std::to_string(::getpid()) + " (gui_tests)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir.file("p")));

    r = test::runTool(test::builtProgram("quorvane"), {"--workspace", dir.file("nosuch")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(
        r.err.find("quorvane: the workspace folder " + dir.file("nosuch") + " does not exist"),
        std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace qv::gui
