// The layout application's program on a workspace, on a bus of the test's own (ctest runs this
// under dbus-run-session): what it registers, what a client that no one here wrote (gdbus) can
// read and watch, and what its clients hear when it ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "TestSupport.h"
#include "automation/DispatchDriver.h"
#include "automation/EventSource.h"
#include "automation/Runtime.h"
#include "automation_bus/Bus.h"
#include "automation_bus/BusNames.h"
#include "automation_bus/BusServers.h"
#include "boardwright/BoardwrightIds.h"
#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/LayoutHost.h"
#include "platform/Registry.h"
#include "shell/StatusLine.h"
#include "viewdraw/ViewDrawIds.h"
#include "workspace/Workspace.h"

extern char** environ;

namespace qv::test {
namespace {

using automation::Dispatch;
using automation::Ptr;
using automation::Variant;
using Clock = std::chrono::steady_clock;
namespace bw = boardwright;

// A program run beside the test, its standard output to a file; killed and reaped at the end.
class Background {
  public:
    Background(std::vector<std::string> argv, const std::string& output) {
        std::vector<char*> args;
        for (std::string& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        EXPECT_EQ(posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background() { end(SIGKILL); }
    // Sends the signal without waiting: a program that ends may still call the test's sinks.
    void signal(int number) const { ::kill(pid_, number); }
    void end(int signal) {
        if (pid_ > 0) {
            ::kill(pid_, signal);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
};

// A program as a user's shell finds it.
std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        std::string candidate =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start) +
            "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return "/usr/bin/" + program;
}

std::string gdbus() {
    return onPath("gdbus");
}

// Whether a process whose command line mentions `text` runs.
bool processMentioning(const std::string& text) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string cmdline = readFile(entry.path().string() + "/cmdline");
        if (cmdline.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Waits, serving the bus, until `done` holds or 10 s have passed.
bool waitFor(automation_bus::Bus& bus, const std::function<bool()>& done) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        bus.runFor(std::chrono::milliseconds(20));
    }
    return true;
}

class Sink : public automation::Object<Dispatch> {
  public:
    explicit Sink(const automation::Guid& iid = bw::kApplicationEventsIid) : iid_(iid) {}
    Variant invoke(automation::DispId id, automation::InvokeKind,
                   const std::vector<Variant>&) override {
        heard.push_back(id);
        return {};
    }
    std::vector<automation::DispId> heard;

  protected:
    void* findInterface(const automation::Guid& iid) override {
        return iid == iid_ ? static_cast<Dispatch*>(this) : Object::findInterface(iid);
    }

  private:
    automation::Guid iid_;
};

class LayoutProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ToolRun init = runTool(
            builtProgram("qvflow"),
            {"--workspace", workspace, "init", "--project", QV_EXAMPLES_DIR "/logic-board"});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        // A board with components, made with the tools inside qvflow.
        ToolRun forward = runTool(
            builtProgram("qvflow"),
            {"--workspace", workspace, "forward", "--create", "--library-parts", "--in-process"});
        ASSERT_EQ(forward.exitCode, 0) << forward.err;
        std::string error;
        bus = automation_bus::Bus::session(&error);
        ASSERT_NE(bus, nullptr) << error;
        servers = automation_bus::useSessionBusServers({}, &error);
        ASSERT_NE(servers, nullptr) << error;
        tool = std::make_unique<Background>(
            std::vector<std::string>{builtProgram("boardwright"), "--workspace", workspace,
                                     "--no-window", "--open"},
            dir.file("tool.out"));
        ASSERT_TRUE(waitFor(*bus, [&] { return static_cast<bool>(running()); }));
    }
    void TearDown() override { automation::setRemoteServers(nullptr); }

    Ptr<Dispatch> running() {
        return automation::activeObjectTable().getActiveObject(bw::kClassId).query<Dispatch>();
    }

    TempDir dir;
    const std::string workspace = workspace::WorkspacePaths(dir.file("ws")).root;
    ScopedEnv scope{automation_bus::kScopeVariable, automation_bus::scopeOf(workspace)};
    const std::string busName = automation_bus::busNameFor(bw::kClassId);
    automation_bus::Bus* bus = nullptr;
    automation_bus::BusServers* servers = nullptr;
    std::unique_ptr<Background> tool;
};

TEST_F(LayoutProgram, RegistersItsLauncherAndIsStartedThroughIt) {
    platform::Registry registry(workspace + "/registry.ini");
    const std::string launcher = workspace + "/boardwright/boardwright";
    EXPECT_EQ(registry.read(automation::ClassRegistry::classKey(bw::kClassId) + "\\LocalServer32"),
              launcher);
    EXPECT_NE(readFile(launcher).find(builtProgram("boardwright")), std::string::npos);

    // Ended, it is started again from that entry when a client asks for one.
    tool->signal(SIGTERM);
    ASSERT_TRUE(waitFor(*bus, [&] { return !running(); }));
    automation::DispatchDriver driver;
    std::optional<automation::AutomationError> error;
    automation::ClassRegistry classes(workspace + "/registry.ini");
    ASSERT_TRUE(driver.create(bw::kClassId, &error, &classes)) << error->description();
    EXPECT_EQ(driver.getString(bw::app::kVersion), "3.2");
    servers->stopStarted(std::chrono::seconds(5));
}

TEST_F(LayoutProgram, AnOutsideClientReadsItAndWatchesItsEvents) {
    ToolRun introspect = runTool(gdbus(), {"introspect", "--session", "--dest", busName,
                                           "--object-path", "/org/quorvane/app"});
    ASSERT_EQ(introspect.exitCode, 0) << introspect.err;
    for (const char* part : {"interface org.quorvane.Automation1", "Invoke(", "signal", "Event(",
                             "interface org.quorvane.Boardwright1", "readonly s Version"}) {
        EXPECT_NE(introspect.out.find(part), std::string::npos) << part << "\n" << introspect.out;
    }
    ToolRun version =
        runTool(gdbus(), {"call", "--session", "--dest", busName, "--object-path",
                          "/org/quorvane/app", "--method", "org.freedesktop.DBus.Properties.Get",
                          "org.quorvane.Boardwright1", "Version"});
    EXPECT_EQ(version.out, "(<'3.2'>,)\n") << version.err;
    ToolRun name = runTool(
        gdbus(), {"call", "--session", "--dest", busName, "--object-path", "/org/quorvane/app",
                  "--method", "org.quorvane.Automation1.Invoke", "0", "2", "[]"});
    EXPECT_EQ(name.out, "(<'TROX Boardwright'>,)\n") << name.err;
    // A call of the wrong shape is refused, not served.
    ToolRun wrong = runTool(
        gdbus(), {"call", "--session", "--dest", busName, "--object-path", "/org/quorvane/app",
                  "--method", "org.quorvane.Automation1.Invoke", "'Name'", "2", "[]"});
    EXPECT_NE(wrong.exitCode, 0);

    const std::string watched = dir.file("monitor.out");
    Background monitor({gdbus(), "monitor", "--session", "--dest", busName}, watched);
    ASSERT_TRUE(
        waitFor(*bus, [&] { return readFile(watched).find("Monitoring") != std::string::npos; }));
    Ptr<Dispatch> application = running();
    Ptr<Dispatch> document = getProperty(application, bw::app::kActiveDocument).asObject();
    Ptr<Dispatch> components = callMethod(document, bw::document::kComponents, false).asObject();
    ASSERT_GT(getProperty(components, bw::collection::kCount).asLong(), 0);
    std::string first =
        getProperty(getProperty(components, bw::collection::kItem, 1).asObject(), bw::kObjectName)
            .asString();
    callMethod(document, bw::document::kSelect, bw::kKindComponent, first, true);
    EXPECT_TRUE(waitFor(*bus, [&] {
        std::string seen = readFile(watched);
        return seen.find("org.quorvane.Automation1.Event") != std::string::npos &&
               seen.find(std::to_string(bw::event::kSelectionChange)) != std::string::npos;
    })) << readFile(watched);
}

TEST_F(LayoutProgram, AToolThatEndsTellsItsClientsAndCallsThenFail) {
    Ptr<Dispatch> application = running();
    auto sink = automation::makeObject<Sink>();
    auto point = application.query<automation::ConnectionPointContainer>()->findConnectionPoint(
        bw::kApplicationEventsIid);
    ASSERT_TRUE(point);
    ASSERT_NE(point->advise(sink.get()), 0u);
    tool->signal(SIGTERM);
    EXPECT_TRUE(waitFor(*bus, [&] { return !sink->heard.empty(); }));
    EXPECT_EQ(sink->heard, std::vector<automation::DispId>{bw::event::kQuit});
    EXPECT_TRUE(waitFor(*bus, [&] { return !running(); }));
    try {
        getProperty(application, bw::app::kVersion);
        ADD_FAILURE() << "an ended tool answered";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.scode(), automation::status::kRpcServerUnavailable);
    }
}

// What the layout client asks of Quorvane, counted.
class CountingHost : public layout_client::LayoutHost {
  public:
    crossprobe::CrossTable& crossTable() override { return table; }
    int layoutSelectionInProgress() const override { return 0; }
    int placementSelectionInProgress() const override { return 0; }
    bool schematicConnected() const override { return true; }
    bool selectionActionsHasWindow() const override { return true; }
    void showLayoutSelection(const std::vector<std::string>&) override {}
    bool componentPlacementHasWindow() const override { return false; }
    void layoutSelectionChanged() override { ++passes; }
    void layoutPositionsChanged() override {}
    void layoutDocumentSaved(const std::string&) override {}
    void layoutApplicationGone() override { ++gone; }

    crossprobe::CrossTable table;
    int passes = 0;
    int gone = 0;
};

// Quorvane's layout client on the tool in its own process: it attaches to the running tool, a
// selection made there reaches it as an event, and when the tool dies without a word the next
// call finds it gone, as the client knows it from a server that went away: the failure on the
// status line and the client disconnected.
TEST_F(LayoutProgram, TheLayoutClientAcrossTheBusAndAToolThatDies) {
    CountingHost host;
    layout_client::BWRTClient client{host};
    ASSERT_EQ(client.connect(), 1) << shell::StatusText();
    EXPECT_EQ(client.pcbPath, workspace + "/boards/logic.pcb");

    Ptr<Dispatch> document = getProperty(running(), bw::app::kActiveDocument).asObject();
    callMethod(document, bw::document::kSelect, bw::kKindComponent, std::string("R1"), true);
    EXPECT_TRUE(waitFor(*bus, [&] { return host.passes > 0; }));

    tool->signal(SIGKILL);
    EXPECT_TRUE(waitFor(*bus, [&] { return !running(); }));
    EXPECT_EQ(client.disconnect(), 1);
    EXPECT_EQ(client.connected, 0);
    EXPECT_NE(shell::StatusText().find("(800706ba)"), std::string::npos) << shell::StatusText();
}

// A workspace with the schematic editor's program not yet started, and the bus to reach it.
class SchematicProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ToolRun init = runTool(
            builtProgram("qvflow"),
            {"--workspace", workspace, "init", "--project", QV_EXAMPLES_DIR "/logic-board"});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        std::string error;
        bus = automation_bus::Bus::session(&error);
        ASSERT_NE(bus, nullptr) << error;
        ASSERT_NE(automation_bus::useSessionBusServers({}, &error), nullptr) << error;
    }
    void TearDown() override { automation::setRemoteServers(nullptr); }

    Ptr<Dispatch> running() {
        return automation::activeObjectTable()
            .getActiveObject(viewdraw::kClassId)
            .query<Dispatch>();
    }
    bool waitForStart() {
        return waitFor(*bus, [&] { return static_cast<bool>(running()); });
    }
    bool waitForEnd() {
        return waitFor(*bus, [&] { return !running(); });
    }

    TempDir dir;
    const std::string workspace = workspace::WorkspacePaths(dir.file("ws")).root;
    ScopedEnv scope{automation_bus::kScopeVariable, automation_bus::scopeOf(workspace)};
    automation_bus::Bus* bus = nullptr;
};

// The schematic editor's program, ended from outside, says Shutdown to its clients before it
// leaves the bus.
TEST_F(SchematicProgram, AToolThatEndsTellsItsClients) {
    Background tool({builtProgram("viewdraw"), "--workspace", workspace, "--no-window", "--open"},
                    dir.file("tool.out"));
    ASSERT_TRUE(waitForStart());

    Ptr<Dispatch> application = running();
    auto sink = automation::makeObject<Sink>(viewdraw::kEventsIid);
    auto point = application.query<automation::ConnectionPointContainer>()->findConnectionPoint(
        viewdraw::kEventsIid);
    ASSERT_TRUE(point);
    ASSERT_NE(point->advise(sink.get()), 0u);
    tool.signal(SIGTERM);
    EXPECT_TRUE(waitFor(*bus, [&] { return !sink->heard.empty(); }));
    EXPECT_EQ(sink->heard, std::vector<automation::DispId>{viewdraw::event::kShutdown});
    EXPECT_TRUE(waitForEnd());
}

// A tool without a window serves the command that started it: when that command is killed, the
// tool does not run on unseen.
TEST_F(SchematicProgram, WithoutAWindowItEndsWithTheProgramThatStartedIt) {
    // A shell plays the command: it starts the tool and waits.
    Background starter({"/bin/sh", "-c", "\"$0\" --workspace \"$1\" --no-window & exec sleep 60",
                        builtProgram("viewdraw"), workspace},
                       dir.file("starter.out"));
    ASSERT_TRUE(waitForStart());
    starter.signal(SIGKILL);
    EXPECT_TRUE(waitForEnd());
}

// A bus started with the workspace's configuration starts the tool itself when a client that
// knows only its name calls it, and the tool ends with that bus; a workspace moved elsewhere has
// its files made anew when it is next opened.
TEST(ToolActivation, ABusWithTheWorkspacesConfigurationStartsTheToolForAClient) {
    TempDir dir;
    ToolRun init = runTool(builtProgram("qvflow"), {"--workspace", dir.file("made"), "init",
                                                    "--project", QV_EXAMPLES_DIR "/logic-board"});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    const std::string workspace = workspace::WorkspacePaths(dir.file("moved")).root;
    std::filesystem::rename(dir.file("made"), workspace);
    ToolRun compare = runTool(builtProgram("qvflow"), {"--workspace", workspace, "compare"});
    ASSERT_EQ(compare.exitCode, 3) << compare.err;
    // Only this folder's names are served: the files the moved workspace brought are gone.
    std::vector<std::string> services;
    for (const auto& entry : std::filesystem::directory_iterator(workspace + "/dbus-1/services")) {
        services.push_back(entry.path().filename().string());
    }
    std::sort(services.begin(), services.end());
    EXPECT_EQ(services,
              (std::vector<std::string>{
                  automation_bus::busNameFor(viewdraw::kClassId, automation_bus::scopeOf(workspace)) +
                      ".service",
                  automation_bus::busNameFor(bw::kClassId, automation_bus::scopeOf(workspace)) +
                      ".service"}));
    const std::string name =
        automation_bus::busNameFor(bw::kClassId, automation_bus::scopeOf(workspace));
    EXPECT_NE(readFile(workspace + "/dbus-1/services/" + name + ".service").find(
                  workspace + "/boardwright/boardwright"),
              std::string::npos);

    // The call that starts it, and half a second later whether it is still there (asked
    // without starting it again): the bus's helper that started it has gone by then.
    const std::string script =
        "\"$1\" call --session --dest \"$2\" --object-path /org/quorvane/app --method "
        "org.freedesktop.DBus.Properties.Get org.quorvane.Boardwright1 Version && sleep 0.5 && "
        "\"$1\" call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
        "--method org.freedesktop.DBus.NameHasOwner \"$2\"";
    ToolRun run = runTool(onPath("dbus-run-session"),
                          {"--config-file=" + workspace + "/dbus-1/session.conf", "--", "/bin/sh",
                           "-c", script, "sh", gdbus(), name});
    EXPECT_EQ(run.out, "(<'3.2'>,)\n(true,)\n") << run.err;
    // The bus is gone with the command it ran; so is the tool it started.
    const std::string toolArguments = std::string("--workspace\0", 12) + workspace;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (processMentioning(toolArguments) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(processMentioning(toolArguments));
}

}  // namespace
}  // namespace qv::test
