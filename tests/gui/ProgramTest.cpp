// The quorvane program as a whole, run unattended: its command line, a start-up that stops
// early, and a workspace whose two tools it hosts, connects and shows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"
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
    // The message was shown, and pictured.
    EXPECT_EQ(r.out, dir.file("p/message.png") + "\n");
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
    // Library page, shown, said that the new installation lists no library.
    std::string expected;
    for (const char* name :
         {"viewdraw", "boardwright", "quorvane-documents", "message", "quorvane-library",
          "quorvane-selection-actions", "quorvane-component-placement"}) {
        expected += pictures + "/" + name + ".png\n";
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
