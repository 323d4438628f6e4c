// qvflow run as a user runs it, on workspaces in a scratch folder: usage errors and workspaces
// it cannot use are refused with exit status 2 and leave every file as it was; a workspace made
// by init from the example project takes a forward annotation with library parts; a backward
// annotation takes the ECO file given on the command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "designdata/AsciiFile.h"
#include "designdata/EcoApply.h"
#include "designdata/EcoFile.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(QV_EXAMPLES_DIR) + "/logic-board";

// Every file under a folder with its bytes, by path relative to the folder.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const std::string& folder) {
    Snapshot files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ec)) {
        std::string relative = fs::relative(entry.path(), folder).string();
        files[relative] = entry.is_regular_file() ? readFile(entry.path().string()) : "<folder>";
    }
    return files;
}

ToolRun qvflow(const std::vector<std::string>& args) {
    return runTool(builtProgram("qvflow"), args);
}

std::string describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nout:\n" + run.out + "\nerr:\n" + run.err;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A workspace made by init from the example project.
class QvflowWorkspace : public ::testing::Test {
  protected:
    void SetUp() override {
        ToolRun init = qvflow({"--workspace", workspace, "init", "--project", kExample});
        ASSERT_EQ(init.exitCode, 0) << describe(init);
    }

    ToolRun forwardCreate() {
        return qvflow({"--workspace", workspace, "forward", "--create", "--library-parts"});
    }

    designdata::AsciiDesign board() {
        designdata::Result<designdata::AsciiDesign> read = designdata::readAsciiDesign(
            workspace + "/boards/logic.pcb", designdata::kBoardFirstLine);
        EXPECT_TRUE(read) << read.error();
        return read ? read.value() : designdata::AsciiDesign{};
    }

    TempDir dir;
    const std::string workspace = dir.file("ws");
};

TEST_F(QvflowWorkspace, UsageErrorsAndUnusableWorkspacesChangeNothing) {
    // A folder that is not a workspace, and a workspace whose board the layout application
    // cannot open.
    const std::string notWorkspace = dir.file("plain");
    fs::create_directories(notWorkspace);
    writeFile(notWorkspace + "/notes.txt", "kept\n");
    const std::string broken = dir.file("broken");
    fs::copy(workspace, broken, fs::copy_options::recursive);
    writeFile(broken + "/boards/logic.pcb", "not a board\n");

    struct Case {
        std::vector<std::string> args;
        std::string told;  // a part of what standard error says
    };
    const std::string w = workspace;
    const std::vector<Case> cases = {
        {{"--workspace", w}, "subcommand"},
        {{"forward"}, "--workspace"},
        {{"--workspace", w, "forward", "--bogus"}, "--bogus"},
        {{"--workspace", w, "forward", "--create", "--update"}, "excludes"},
        {{"--workspace", w, "forward", "--no-netlist", "--rules"}, "--rules needs"},
        {{"--workspace", w, "forward", "--overwrite", "sometimes"}, "sometimes"},
        {{"--workspace", w, "backward", "--compare-netlists", "--eco-file", "x.eco"},
         "--eco-file goes with"},
        {{"--workspace", w, "forward", "--config", w + "/missing.cfg"}, "no such file"},
        {{"--workspace", w, "init", "--project", kExample}, "not empty"},
        // Refused once the workspace is open and the tools are connected.
        {{"--workspace", w, "forward", "--library", "nosuch"}, "no library nosuch"},
        {{"--workspace", w, "backward"}, "cross reference"},
        {{"--workspace", w, "forward", "--board", w + "/boards/other.pcb", "--no-netlist",
          "--no-library-parts", "--no-rules"},
         "nothing to pass"},
        {{"--workspace", notWorkspace, "forward"}, "is not a workspace"},
        {{"--workspace", broken, "forward"}, "cannot open board"},
    };
    const Snapshot before = snapshot(dir.path());
    for (const Case& c : cases) {
        ToolRun run = qvflow(c.args);
        std::string line;
        for (const std::string& a : c.args) {
            line += a + " ";
        }
        EXPECT_EQ(run.exitCode, 2) << line << "\n" << describe(run);
        EXPECT_TRUE(contains(run.err, c.told)) << line << "\n" << describe(run);
        EXPECT_TRUE(snapshot(dir.path()) == before) << line << " changed the folder";
    }

    // init refuses a project without sheets, and makes no workspace folder for it.
    ToolRun run = qvflow({"--workspace", dir.file("new"), "init", "--project", notWorkspace});
    EXPECT_EQ(run.exitCode, 2) << describe(run);
    EXPECT_FALSE(fs::exists(dir.file("new")));
}

TEST_F(QvflowWorkspace, ForwardCreatesTheBoardAndStoresTheLibraryParts) {
    const std::string settingsBefore = readFile(workspace + "/quorvane.ini");
    ToolRun run = forwardCreate();
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // The netlister's report is shown; the import log is not, as it holds no problem.
    EXPECT_TRUE(contains(run.out, "shown: " + workspace + "/project/PCB.ERR")) << run.out;
    EXPECT_FALSE(contains(run.out, "rizoriz.err")) << run.out;
    EXPECT_TRUE(contains(run.err, "Loading Library Parts to Boardwright: done")) << run.err;
    EXPECT_TRUE(contains(run.err, "Loading ASCII file to Boardwright: done")) << run.err;

    designdata::AsciiDesign made = board();
    EXPECT_EQ(made.components.size(), 25u);
    const designdata::Component* u3 = designdata::findComponent(made, "U3");
    ASSERT_NE(u3, nullptr);
    EXPECT_EQ(u3->partType, "74HC00");
    EXPECT_EQ(u3->decal, "SO14");
    // The net known on sheet 1 only by its label is one net with the pins of sheet 2.
    const designdata::AsciiNet* state = designdata::findNet(made, "STATE");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->pins.size(), 3u);
    // The design rules of forward.cfg came along (the settings' default passes them).
    EXPECT_EQ(made.rules.size(), 4u);

    ToolRun listed =
        runTool(builtProgram("qvlib"), {"list", workspace + "/boardwright/lib/logic.pt3"});
    ASSERT_EQ(listed.exitCode, 0) << describe(listed);
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 11) << listed.out;

    // The run overrode nothing it was not asked to keep.
    EXPECT_EQ(readFile(workspace + "/quorvane.ini"), settingsBefore);

    ToolRun printed = qvflow({"--workspace", workspace, "board"});
    ASSERT_EQ(printed.exitCode, 0) << describe(printed);
    EXPECT_TRUE(contains(printed.out, "25 components, 18 nets, 11 part types")) << printed.out;
    EXPECT_TRUE(contains(printed.out, "STATE")) << printed.out;
}

TEST_F(QvflowWorkspace, BackwardTakesTheEcoFileGivenOnTheCommandLine) {
    ToolRun forward = forwardCreate();
    ASSERT_EQ(forward.exitCode, 0) << describe(forward);

    // On the board, R7 became R70; the ECO saying so is kept outside the workspace, so that
    // the board has none beside it and the question is asked.
    const std::string ecoText = "*QVECO* V1\nRENPART R7 R70\n*END*\n";
    const std::string ecoFile = dir.file("renamed.eco");
    writeFile(ecoFile, ecoText);
    designdata::AsciiDesign changed = board();
    designdata::Result<designdata::Eco> eco = designdata::parseEco(ecoText, ecoFile);
    ASSERT_TRUE(eco) << eco.error();
    ASSERT_TRUE(designdata::applyEco(changed, eco.value()));
    writeFile(workspace + "/boards/logic.pcb", designdata::writeBoard(changed));

    ToolRun run = qvflow({"--workspace", workspace, "backward", "--existing-eco", "--eco-file",
                          ecoFile, "--save-settings"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(contains(run.err, "Do you want to use some previously created? [yes/no] yes"))
        << run.err;
    EXPECT_EQ(readFile(workspace + "/project/logic.eco"), ecoText);
    std::string sheet2 = readFile(workspace + "/project/SCH/logic.2");
    EXPECT_TRUE(contains(sheet2, " R70 RES0805 ")) << sheet2;
    EXPECT_FALSE(contains(sheet2, " R7 RES0805 ")) << sheet2;
    EXPECT_TRUE(contains(readFile(workspace + "/quorvane.ini"), "Use_Current_BWRT_ECO_Journal=1"));
}

}  // namespace
}  // namespace qv::test
