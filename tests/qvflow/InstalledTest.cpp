// qvflow installed elsewhere, as a package puts it: the program in a bin folder of a fake
// installation, the stand-ins among its helpers and the catalogue in its data folder, with
// nothing of the build on PATH. The program finds each of them there, and nowhere in the build.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/InstallLayout.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(QV_EXAMPLES_DIR) + "/logic-board";

std::string describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nout:\n" + run.out + "\nerr:\n" + run.err;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class InstalledQvflow : public ::testing::Test {
  protected:
    // The installation under dir/usr, with the helpers and the catalogue as asked.
    void install(bool helpers, bool catalogue) {
        copy(builtProgram("qvflow"), layout.programs);
        if (helpers) {
            for (const char* name : {"ZODEZU", "DEVEZU", "libdeltanet.so"}) {
                copy(builtProgram(name), layout.helpers);
            }
        }
        // The simulated tools' programs, which qvflow starts on the workspace.
        for (const char* name : {"viewdraw", "boardwright"}) {
            copy(builtProgram(name), layout.helpers);
        }
        if (catalogue) {
            copy(QV_BOARDWRIGHT_MDB, layout.data);
        }
    }

    ToolRun qvflow(const std::vector<std::string>& args) {
        return runTool(layout.programs + "qvflow", args);
    }

    static void copy(const std::string& file, const std::string& folder) {
        fs::create_directories(folder);
        fs::copy_file(file, folder + fs::path(file).filename().string(),
                      fs::copy_options::overwrite_existing);
    }

    TempDir dir;
    const platform::InstallLayout layout = platform::installLayoutOf(dir.file("usr/bin"));
    const std::string workspace = dir.file("ws");
    // Only the installation's programs: no stand-in can come from the build by way of PATH.
    ScopedEnv path{"PATH", layout.programs};
};

TEST_F(InstalledQvflow, FindsTheCatalogueAndTheStandInsOfItsInstallation) {
    // The folders lie inside the installation, whatever their names.
    for (const std::string& folder : {layout.helpers, layout.data, layout.docs}) {
        EXPECT_EQ(folder.rfind(dir.file("usr/"), 0), 0u) << folder;
    }
    install(true, true);

    ToolRun init = qvflow({"--workspace", workspace, "init", "--project", kExample});
    ASSERT_EQ(init.exitCode, 0) << describe(init);
    EXPECT_EQ(readFile(workspace + "/boardwright/system/boardwright.mdb"),
              readFile(layout.data + "boardwright.mdb"));

    // ZODEZU runs for the forward annotation; compare calls the ECO generator's library.
    ToolRun forward = qvflow({"--workspace", workspace, "forward", "--create", "--library-parts"});
    EXPECT_EQ(forward.exitCode, 0) << describe(forward);
    EXPECT_TRUE(contains(forward.err, "qvflow: forward done")) << describe(forward);
    ToolRun compare = qvflow({"--workspace", workspace, "compare"});
    EXPECT_EQ(compare.exitCode, 0) << describe(compare);
    EXPECT_TRUE(contains(compare.err, "No differences found")) << describe(compare);
}

TEST_F(InstalledQvflow, WhatTheInstallationLacksIsNotTakenFromTheBuild) {
    install(false, false);
    ToolRun init = qvflow({"--workspace", workspace, "init", "--project", kExample});
    EXPECT_EQ(init.exitCode, 2) << describe(init);
    EXPECT_TRUE(contains(init.err, "no message catalogue boardwright.mdb found")) << describe(init);
    EXPECT_FALSE(fs::exists(workspace));

    init = qvflow({"--workspace", workspace, "init", "--project", kExample, "--catalogue",
                   QV_BOARDWRIGHT_MDB});
    ASSERT_EQ(init.exitCode, 0) << describe(init);
    ToolRun forward = qvflow({"--workspace", workspace, "forward", "--create"});
    EXPECT_EQ(forward.exitCode, 1) << describe(forward);
    EXPECT_TRUE(contains(forward.err, "Could not start ZODEZU")) << describe(forward);

    // Nor are the tools' programs.
    fs::remove(layout.helpers + "boardwright");
    forward = qvflow({"--workspace", workspace, "forward", "--create"});
    EXPECT_EQ(forward.exitCode, 2) << describe(forward);
    EXPECT_TRUE(contains(forward.err, "the simulated tool's program boardwright is not installed"))
        << describe(forward);
}

}  // namespace
}  // namespace qv::test
