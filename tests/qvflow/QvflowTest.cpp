// qvflow run as a user runs it, on workspaces in a scratch folder: usage errors and workspaces
// it cannot use are refused with exit status 2 and leave every file as it was; a workspace made
// by init from the example project takes a forward annotation with library parts, also once
// copied or moved; a workspace in use by another program is refused or waited for; a backward
// annotation takes the ECO file given on the command line.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "designdata/AsciiFile.h"
#include "designdata/EcoApply.h"
#include "designdata/EcoFile.h"
#include "support/CommandLineChecks.h"
#include "workspace/WorkspaceLock.h"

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
    // A folder and files their owner may not read: refused as for any user, also for the
    // superuser, who could read them.
    const std::string closed = dir.file("closed");
    fs::copy(workspace, closed, fs::copy_options::recursive);
    fs::permissions(closed, fs::perms::owner_read, fs::perm_options::remove);
    const std::string closedBoard = dir.file("closed.pcb");
    writeFile(closedBoard, "*QVBOARD* V1\n");
    fs::permissions(closedBoard, fs::perms::owner_read, fs::perm_options::remove);
    const std::string closedConfig = dir.file("closed.cfg");
    writeFile(closedConfig, "[Netlist]\n");
    fs::permissions(closedConfig, fs::perms::owner_read, fs::perm_options::remove);
    const std::string closedProject = dir.file("closed-project");
    fs::copy(kExample, closedProject, fs::copy_options::recursive);
    fs::permissions(closedProject + "/SCH", fs::perms::owner_read, fs::perm_options::remove);
    const std::string wrongBoard = dir.file("wrong.pcb");
    writeFile(wrongBoard, "*QVBOARD* V2\n");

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
        {{"--workspace", w, "--wait", "-1", "forward"}, "number of seconds"},
        {{"--workspace", w, "backward", "--compare-netlists", "--eco-file", "x.eco"},
         "--eco-file goes with"},
        {{"--workspace", w, "forward", "--config", w + "/missing.cfg"}, "no such file"},
        {{"--workspace", w, "forwrd", "--create"},
         "qvflow: unknown command \"forwrd\": did you mean \"forward\"?"},
        {{"--workspace", w, "compare", "--config", closedConfig},
         "qvflow: --config " + closedConfig + ": permission denied"},
        {{"--workspace", closed, "compare"},
         "qvflow: the workspace folder " + closed + " cannot be read: permission denied"},
        {{"--workspace", w, "board", "--board", closedBoard},
         closedBoard + ": cannot be opened (permission denied)"},
        {{"--workspace", dir.file("new"), "init", "--project", closedProject},
         "qvflow init: the project folder " + closedProject +
             "/SCH cannot be read: permission "
             "denied"},
        {{"--workspace", w, "board", "--board", wrongBoard},
         wrongBoard + ":1: the first line is not \"*QVBOARD* V1\"\n"},
        {{"--workspace", w, "init", "--project", kExample}, "not empty"},
        // Refused once the workspace is open and the tools are connected.
        {{"--workspace", w, "forward", "--library", "nosuch"}, "no library nosuch"},
        {{"--workspace", w, "backward"}, "cross reference"},
        {{"--workspace", w, "forward", "--board", w + "/boards/other.pcb", "--no-netlist",
          "--no-library-parts", "--no-rules"},
         "nothing to pass"},
        {{"--workspace", notWorkspace, "forward"}, "is not a workspace"},
        {{"--workspace", dir.file("nosuch"), "forward"},
         "the workspace folder " + dir.file("nosuch") + " does not exist"},
        {{"--workspace", dir.file("nosuch"), "board"}, "does not exist"},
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
        // The tool programs qvflow starts say for themselves why they cannot go on.
        EXPECT_TRUE(everyLineNamed(run.err, {"qvflow", "boardwright", "viewdraw"}))
            << line << "\n"
            << describe(run);
        EXPECT_TRUE(snapshot(dir.path()) == before) << line << " changed the folder";
    }
    fs::permissions(closed, fs::perms::owner_read, fs::perm_options::add);
    fs::permissions(closedProject + "/SCH", fs::perms::owner_read, fs::perm_options::add);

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

// A workspace is one folder: a copy of it, and the folder moved elsewhere, each work on their
// own files, and the original is not touched by the copy's command.
TEST_F(QvflowWorkspace, ACopiedOrMovedWorkspaceUsesItsOwnFiles) {
    const std::string copy = dir.file("copy");
    fs::copy(workspace, copy, fs::copy_options::recursive);
    const Snapshot original = snapshot(workspace);
    ToolRun run = qvflow({"--workspace", copy, "forward", "--create", "--library-parts"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(snapshot(workspace) == original) << "the copy's command changed the original";
    auto partTypes = [](const std::string& folder) {
        ToolRun listed =
            runTool(builtProgram("qvlib"), {"list", folder + "/boardwright/lib/logic.pt3"});
        EXPECT_EQ(listed.exitCode, 0) << describe(listed);
        return std::count(listed.out.begin(), listed.out.end(), '\n');
    };
    EXPECT_EQ(partTypes(copy), 11);
    EXPECT_EQ(partTypes(workspace), 0);

    const std::string moved = dir.file("moved");
    fs::rename(workspace, moved);
    run = qvflow({"--workspace", moved, "forward", "--create", "--library-parts"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_EQ(partTypes(moved), 11);
    EXPECT_TRUE(contains(run.err, "saved " + moved + "/boards/logic.pcb")) << run.err;
}

// The temporary files of a command (the ECO of a compare that finds differences) go into the
// workspace's own temporary folder, not the one every program on the machine shares.
TEST_F(QvflowWorkspace, TemporaryFilesStayInTheWorkspace) {
    ToolRun forward = forwardCreate();
    ASSERT_EQ(forward.exitCode, 0) << describe(forward);
    designdata::AsciiDesign changed = board();
    designdata::Result<designdata::Eco> eco =
        designdata::parseEco("*QVECO* V1\nRENPART R7 R70\n*END*\n", "renamed.eco");
    ASSERT_TRUE(eco) << eco.error();
    ASSERT_TRUE(designdata::applyEco(changed, eco.value()));
    writeFile(workspace + "/boards/logic.pcb", designdata::writeBoard(changed));

    const std::string shared = dir.file("shared-tmp");
    fs::create_directories(shared);
    ToolRun run;
    {
        ScopedEnv temporary("TMPDIR", shared);
        run = qvflow({"--workspace", workspace, "compare"});
    }
    // The differences were found and shown: a status of their own, which a script tells from
    // designs that match (0, as the repeated compare below gives).
    EXPECT_EQ(run.exitCode, 3) << describe(run);
    EXPECT_TRUE(contains(run.out, "shown: ")) << describe(run);
    EXPECT_TRUE(contains(run.err, "qvflow: compare done: the designs differ\n")) << describe(run);
    EXPECT_TRUE(fs::is_empty(shared))
        << "left in the shared temporary folder: " << fs::directory_iterator(shared)->path();
}

// Another process with the workspace's lock, held until it is killed or `holdFor` is up.
class LockHolder {
  public:
    LockHolder(const std::string& folder, std::chrono::milliseconds holdFor) {
        int ready[2];
        EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            workspace::WorkspaceLock lock;
            std::string error;
            const char locked = lock.acquire(folder, {}, &error) ? '1' : '0';
            [[maybe_unused]] ssize_t told = ::write(ready[1], &locked, 1);
            std::this_thread::sleep_for(holdFor);
            ::_exit(0);
        }
        ::close(ready[1]);
        char locked = '0';
        EXPECT_EQ(::read(ready[0], &locked, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(locked, '1') << "the holder did not get the lock";
    }
    ~LockHolder() {
        if (pid_ > 0) {
            kill();
        }
    }
    pid_t pid() const { return pid_; }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

// One program at a time on a workspace: a second is refused at once with the holder named, or
// waits for it with --wait; a holder that is killed leaves no lock behind.
TEST_F(QvflowWorkspace, ASecondProgramOnTheWorkspaceIsRefusedOrWaits) {
    using std::chrono::milliseconds;
    {
        LockHolder holder(workspace, std::chrono::hours(1));
        const Snapshot before = snapshot(dir.path());
        ToolRun refused = forwardCreate();
        EXPECT_EQ(refused.exitCode, 2) << describe(refused);
        EXPECT_TRUE(contains(refused.err, "qvflow: the workspace " + workspace +
                                              " is in use by process " +
                                              std::to_string(holder.pid()) + " (qvflow_tests)"))
            << refused.err;
        EXPECT_TRUE(snapshot(dir.path()) == before) << "a refused command changed the folder";
        ToolRun waitedOut =
            qvflow({"--wait", "0.5", "--workspace", workspace, "forward", "--create"});
        EXPECT_EQ(waitedOut.exitCode, 2) << describe(waitedOut);
        EXPECT_TRUE(contains(waitedOut.err, "waiting for it")) << waitedOut.err;
        EXPECT_TRUE(contains(waitedOut.err, "is in use by process")) << waitedOut.err;

        holder.kill();  // the kernel lets go of its lock
        ToolRun after = forwardCreate();
        EXPECT_EQ(after.exitCode, 0) << describe(after);
    }
    {
        LockHolder holder(workspace, milliseconds(1500));
        ToolRun waited = qvflow({"--workspace", workspace, "--wait", "60", "forward", "--update",
                                 "--no-library-parts"});
        EXPECT_EQ(waited.exitCode, 0) << describe(waited);
        EXPECT_TRUE(contains(waited.err, "waiting for it")) << waited.err;
    }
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

// The files of a folder whose names match a pattern like "logic??.asc".
std::vector<std::string> filesLike(const std::string& folder, const std::string& prefix,
                                   const std::string& extension) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 2 + extension.size() && name.starts_with(prefix) &&
            name.ends_with(extension)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each command that exports the board removes its export when it is done, and a temporary
// ECO file nobody was shown; so the commands run again and again. Where every numbered name
// is taken all the same, each says so, naming the folder, in words.
TEST_F(QvflowWorkspace, RepeatedCommandsLeaveNoExportAndAFullFolderIsNamed) {
    ASSERT_EQ(forwardCreate().exitCode, 0);
    const std::string boards = workspace + "/boards";
    const std::string tmp = dir.file("tmp");
    fs::create_directories(tmp);
    ScopedEnv tmpdir("TMPDIR", tmp);
    const std::string w = workspace;
    const std::vector<std::vector<std::string>> commands = {
        {"--workspace", w, "compare"},
        {"--workspace", w, "forward", "--update", "--no-library-parts"},
        {"--workspace", w, "backward", "--compare-netlists"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[2]);
            ToolRun run = qvflow(command);
            EXPECT_EQ(run.exitCode, 0) << describe(run);
            EXPECT_EQ(filesLike(boards, "logic", ".asc"), std::vector<std::string>{});
            EXPECT_EQ(filesLike(tmp, "QRVANE", ".eco"), std::vector<std::string>{});
        }
    }

    for (int n = 1; n <= 99; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/logic%02d.asc", n);
        writeFile(boards + name, "left by another program\n");
    }
    const std::string full = "No free file name is left in the folder \"" + boards +
                             "\" for the layout export of the board: logic01.asc to "
                             "logic99.asc are all taken.";
    const std::string boardBefore = readFile(boards + "/logic.pcb");
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[2]);
        ToolRun run = qvflow(command);
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(contains(run.err, full)) << describe(run);
        EXPECT_FALSE(contains(run.err + run.out, "Assertion")) << describe(run);
        EXPECT_EQ(readFile(boards + "/logic.pcb"), boardBefore);
        EXPECT_EQ(filesLike(boards, "logic", ".asc").size(), 99u);
    }
}

// A file the user protected is never replaced, although qvflow (running as the superuser
// here) could rename over it: the command fails (exit 1) naming the file, which stays as it
// was. The board folder protected: the export's own words follow message 131.
TEST_F(QvflowWorkspace, ProtectedFilesAreNotReplaced) {
    ASSERT_EQ(forwardCreate().exitCode, 0);
    const std::string boardFile = workspace + "/boards/logic.pcb";
    const std::string sheet = workspace + "/project/SCH/logic.2";
    const std::string ecoText = "*QVECO* V1\nRENPART R7 R70\n*END*\n";
    const std::string ecoFile = dir.file("renamed.eco");
    writeFile(ecoFile, ecoText);
    // R7 renamed on the board: a forward annotation would change the board back.
    designdata::AsciiDesign changed = board();
    designdata::Result<designdata::Eco> eco = designdata::parseEco(ecoText, ecoFile);
    ASSERT_TRUE(eco) << eco.error();
    ASSERT_TRUE(designdata::applyEco(changed, eco.value()));
    writeFile(boardFile, designdata::writeBoard(changed));
    struct Case {
        const char* what;
        std::string protect;
        std::vector<std::string> args;
        std::string told;
    };
    const std::string w = workspace;
    const Case cases[] = {
        {"board",
         boardFile,
         {"--workspace", w, "forward", "--create", "--no-library-parts"},
         "qvflow: cannot save the board " + boardFile +
             ": cannot be written (the file is read-only)"},
        {"sheet",
         sheet,
         {"--workspace", w, "backward", "--existing-eco", "--eco-file", ecoFile},
         "DEVEZU finished with errors"},
        {"board folder",
         workspace + "/boards",
         {"--workspace", w, "compare"},
         "qvflow: Quorvane - Warning: Export Netlist from Boardwright finished "
         "unsuccessful\nqvflow: " +
             workspace + "/boards/logic01.asc: cannot be written (the folder " + workspace +
             "/boards is read-only)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot before = snapshot(workspace + "/boards");
        const std::string sheetBefore = readFile(sheet);
        fs::permissions(c.protect, fs::perms::owner_write, fs::perm_options::remove);
        ToolRun run = qvflow(c.args);
        fs::permissions(c.protect, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(contains(run.err, c.told)) << describe(run);
        EXPECT_TRUE(everyLineNamed(run.err, "qvflow")) << describe(run);
        EXPECT_TRUE(snapshot(workspace + "/boards") == before);
        EXPECT_EQ(readFile(sheet), sheetBefore);
        if (c.protect == sheet) {
            // DEVEZU's report, which the backward annotation showed, names the sheet.
            const std::string report = readFile(workspace + "/project/PCB.ERR");
            EXPECT_TRUE(contains(report, "SCH/logic.2: cannot be written (the file is read-only)"))
                << report;
        }
    }
}

// A target library cut short, or whose part types file its owner protected, is refused before
// anything runs, under either rule for existing part types: nothing in the project, the
// boards or the library changes, and the message names the library and the reason.
TEST_F(QvflowWorkspace, ADamagedOrReadOnlyLibraryIsRefusedBeforeAnythingChanges) {
    ASSERT_EQ(forwardCreate().exitCode, 0);
    const std::string pt3 = workspace + "/boardwright/lib/logic.pt3";
    const std::string library = workspace + "/boardwright/lib/logic";
    const std::string whole = readFile(pt3);
    struct Case {
        const char* what;
        bool truncated;
        std::vector<std::string> args;
    };
    const std::string w = workspace;
    const Case cases[] = {
        {"truncated, keep", true, {"--workspace", w, "library-parts", "--overwrite", "keep"}},
        {"truncated, overwrite",
         true,
         {"--workspace", w, "forward", "--update", "--library-parts", "--overwrite", "overwrite"}},
        {"read-only, keep",
         false,
         {"--workspace", w, "forward", "--update", "--library-parts", "--overwrite", "keep"}},
        {"read-only, overwrite",
         false,
         {"--workspace", w, "library-parts", "--overwrite", "overwrite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(pt3, fs::perms::owner_write, fs::perm_options::add);
        writeFile(pt3, c.truncated ? whole.substr(0, whole.size() / 2) : whole);
        if (!c.truncated) {
            fs::permissions(pt3, fs::perms::owner_write, fs::perm_options::remove);
        }
        const Snapshot project = snapshot(workspace + "/project");
        const Snapshot boards = snapshot(workspace + "/boards");
        const Snapshot libraries = snapshot(workspace + "/boardwright/lib");
        ToolRun run = qvflow(c.args);
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(contains(
            run.err, c.truncated ? "Could not open PCB Library " + library + "\n"
                                 : "Could not store part types into PCB Library " + library + "\n"))
            << describe(run);
        EXPECT_TRUE(contains(run.err, c.truncated
                                          ? "past the end of the file"
                                          : "Library is read-only: " + pt3 + " cannot be written"))
            << describe(run);
        EXPECT_FALSE(contains(run.err, "ViewDraw Forward Annotation...")) << describe(run);
        EXPECT_TRUE(snapshot(workspace + "/project") == project);
        EXPECT_TRUE(snapshot(workspace + "/boards") == boards);
        EXPECT_TRUE(snapshot(workspace + "/boardwright/lib") == libraries);
    }
    fs::permissions(pt3, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace qv::test
