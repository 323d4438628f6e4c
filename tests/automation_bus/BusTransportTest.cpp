// The transport between two processes, each test on a bus of its own (ctest runs this under
// dbus-run-session): a server program publishes the layer's test application, and this
// process calls it as any client would, through Dispatch and the tables.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "TestSupport.h"
#include "automation/DispatchDriver.h"
#include "automation/RemoteServers.h"
#include "automation/Runtime.h"
#include "automation_bus/Bus.h"
#include "automation_bus/BusNames.h"
#include "automation_bus/BusServers.h"
#include "automation_bus/BusTestServer.h"

// Passed to posix_spawn so that a child inherits this environment, and with it the session bus
// address set by dbus-run-session. Without it the server program would not find the test's bus.
extern char** environ;

namespace qv::automation_bus::test {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kServerProgram = std::string(QV_BIN_DIR) + "/bus_test_server";

// A child process, ended (and reaped) with the test.
class ChildProcess {
  public:
    // argv is taken by value because posix_spawn wants writable strings that stay alive during the
    // call. Its first element must be a path, since posix_spawn does not search PATH.
    explicit ChildProcess(std::vector<std::string> argv, bool captureOutput = false) {
        std::vector<char*> args;
        for (std::string& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (captureOutput) {
            int fds[2];
            EXPECT_EQ(::pipe(fds), 0);
            // The child's standard output becomes the write end of the pipe, and its copy of the
            // read end is closed. The parent keeps the read end as output_.
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            output_ = ::fdopen(fds[0], "r");
            spawnPipe_ = fds[1];
        }
        EXPECT_EQ(posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's write end can go only after the spawn, because the child's dup2 needs it.
        // It has to go, though: while it is open, readLine would wait forever on a child that
        // ended without writing.
        if (spawnPipe_ >= 0) {
            ::close(spawnPipe_);
        }
    }
    ~ChildProcess() {
        kill(SIGKILL);
        if (output_) {
            std::fclose(output_);
        }
    }
    pid_t pid() const { return pid_; }
    // Waits until the child is gone, so the signal must be one that ends it. Resetting pid_ makes
    // a later call, such as the destructor's, do nothing instead of signalling a process that has
    // since been given the same id.
    void kill(int signal) {
        if (pid_ > 0) {
            ::kill(pid_, signal);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // Blocks until a line or the end of output arrives. The newline is kept, and an empty string
    // means end of output or that none was captured.
    std::string readLine() {
        char line[256] = {};
        return output_ && std::fgets(line, sizeof line, output_) ? line : "";
    }

  private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    int spawnPipe_ = -1;
};

// Gives each test the session bus and remote lookup through it. A test's own pointers are
// destroyed before the fixture, so their releases go out while the server held by server_ is still
// running.
class BusTransport : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        bus_ = Bus::session(&error);
        ASSERT_NE(bus_, nullptr) << error;
        ASSERT_TRUE(useSessionBusServers({}, &error)) << error;
    }
    void TearDown() override {
        // Undoes the short timeout of the hung server test. The fixture does not own the bus
        // object, so the setting could otherwise carry over to the next test.
        bus_->setCallTimeout(std::chrono::milliseconds(60000));
        automation::setRemoteServers(nullptr);
    }

    // Starts the server program and takes its application from the running object table.
    Ptr<Dispatch> startServer() {
        server_ = std::make_unique<ChildProcess>(std::vector<std::string>{kServerProgram, "serve"});
        auto deadline = Clock::now() + std::chrono::seconds(10);
        // The server needs time to start and publish itself, so the table is asked again and
        // again, with the bus running in between. After ten seconds the result is null, which
        // callers must check.
        while (Clock::now() < deadline) {
            if (Ptr<Unknown> app = activeObjectTable().getActiveObject(kServerClass)) {
                return app.query<Dispatch>();
            }
            bus_->runFor(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the server did not announce itself";
        return {};
    }

    // The references the server counts, by client, as the server tells it.
    std::map<std::string, uint32_t> serverReferences() {
        std::map<std::string, uint32_t> counts;
        Message reply =
            bus_->call(busNameFor(kServerClass), kRootPath, "References", [](sd_bus_message*) {});
        // The reply is an array of pairs, client name and count. Reading yields a positive result
        // for each pair and 0 at the end, which stops the loop. client points into the message, so
        // the map's copy of it is what lasts.
        sd_bus_message_enter_container(reply.get(), 'a', "{su}");
        const char* client = nullptr;
        uint32_t count = 0;
        while (sd_bus_message_read(reply.get(), "{su}", &client, &count) > 0) {
            counts[client] = count;
        }
        return counts;
    }

    Bus* bus_ = nullptr;
    std::unique_ptr<ChildProcess> server_;
};

TEST_F(BusTransport, ValuesOfEveryTypeTravelBothWays) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    // The \xB5 text is not valid UTF-8, which a D-Bus string has to be, so it must travel in some
    // other form and still come back unchanged. The empty values are there because they are easily
    // confused with one another, hence the separate check of the type.
    const Variant values[] = {
        Variant(),        Variant(int32_t{-7}), Variant(true),          Variant(false),
        Variant("Grüße"), Variant(""),          Variant("\xB5m 8-bit"), Variant(Ptr<Dispatch>())};
    for (const Variant& value : values) {
        Variant back = callMethod(app, kEcho, value);
        EXPECT_EQ(back.type(), value.type()) << typeName(value.type());
        EXPECT_TRUE(back == value) << typeName(value.type());
    }
    EXPECT_EQ(callMethod(app, kConcat, "a", 3, true).asString(), "a/3/true");
    putProperty(app, kValue, 42);
    EXPECT_EQ(getProperty(app, kValue).asLong(), 42);
    EXPECT_EQ(getProperty(app, kName).asString(), "Test Server");
}

TEST_F(BusTransport, FailuresArriveWithTheirStatusAndDescription) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    // The errors are raised in the server by TestApp and must keep their status and text on the
    // way. Putting kName, for example, matches no branch of its PropertyPut case and ends in
    // throwMemberNotFound. words need only be part of the description.
    struct Case {
        std::function<void()> call;
        int32_t scode;
        const char* words;
    } cases[] = {
        {[&] { callMethod(app, 999); }, status::kMemberNotFound, "Member not found: 999"},
        {[&] { callMethod(app, kAdd, 1); }, status::kBadParamCount, "2 expected, 1 given"},
        {[&] { callMethod(app, kAdd, "one", 2); }, status::kTypeMismatch, "integer expected"},
        {[&] { putProperty(app, kName, "x"); }, status::kMemberNotFound, "property put"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.words;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.scode(), c.scode) << c.words;
            EXPECT_NE(e.description().find(c.words), std::string::npos) << e.description();
        }
    }
    // The server goes on serving after each failure.
    EXPECT_EQ(callMethod(app, kAdd, 2, 3).asLong(), 5);
}

TEST_F(BusTransport, ACallOfTheWrongShapeIsRefusedNotServed) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    // Another program calling Invoke with a text where the DISPID goes, or with too few
    // arguments: refused by the bus layer before anything runs.
    const std::string name = busNameFor(kServerClass);
    EXPECT_THROW(bus_->call(name, kRootPath, "Invoke",
                            [](sd_bus_message* m) { sd_bus_message_append(m, "s", "Value"); }),
                 AutomationError);
    try {
        // This body has the right signature: member id, kind, then the arguments as an array of
        // variants. It therefore gets past the bus layer, and it is the kind that is refused.
        bus_->call(name, kRootPath, "Invoke", [](sd_bus_message* m) {
            sd_bus_message_append(m, "ii", kValue, 3);
            sd_bus_message_append(m, "av", 1, "i", 13);
        });
        ADD_FAILURE() << "a call of an unknown kind was served";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.scode(), status::kInvalidArgument);
    }
    try {
        bus_->call(name, kRootPath, "Invoke", [](sd_bus_message* m) {
            sd_bus_message_append(m, "ii", kValue, 4);
            // A double is a legal D-Bus value, but Variant has no type for it.
            sd_bus_message_append(m, "av", 1, "d", 1.5);
        });
        ADD_FAILURE() << "a value of no automation type was served";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.scode(), status::kTypeMismatch);
    }
    // kValue still has its initial 0, so none of the refused calls wrote to it.
    EXPECT_EQ(getProperty(app, kValue).asLong(), 0);
}

TEST_F(BusTransport, ObjectsAreCountedAndReleasedAcrossTheBoundary) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    {
        Ptr<Dispatch> a = callMethod(app, kMakeCounted, "a").asObject();
        Ptr<Dispatch> b = callMethod(app, kMakeCounted, "b").asObject();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(getProperty(a, kChildName).asString(), "a");
        EXPECT_EQ(getProperty(app, kLiveChildren).asLong(), 2);
        // The same object handed out twice is one reference here, counted twice there.
        Ptr<Dispatch> again = callMethod(app, kEcho, Variant(a)).asObject();
        EXPECT_EQ(again.get(), a.get());
        // One for the application, two for the children and one more for a, which kEcho handed out
        // a second time: 4 in all.
        EXPECT_EQ(serverReferences()[bus_->uniqueName()], 1u + 2u + 1u);
    }
    // Releasing sends no waiting call; the next call comes after it on the connection.
    EXPECT_EQ(getProperty(app, kLiveChildren).asLong(), 0);
    EXPECT_EQ(serverReferences()[bus_->uniqueName()], 1u);
    app.reset();
    // A client with no references left disappears from the server's list instead of staying with a
    // count of 0.
    EXPECT_EQ(serverReferences().count(bus_->uniqueName()), 0u);
}

TEST_F(BusTransport, EventsReachTheSinkWhileTheCallThatCausedThemWaits) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    auto sink = makeObject<TestSink>();
    bool inCall = false;
    std::vector<bool> seenInCall;
    sink->onChanged = [&](int32_t) { seenInCall.push_back(inCall); };
    auto point = app.query<ConnectionPointContainer>()->findConnectionPoint(kServerEvents);
    ASSERT_TRUE(point);
    // The sink lives in this process, so from here on the server holds a reference across the bus
    // and calls back to deliver events.
    uint32_t cookie = point->advise(sink.get());
    ASSERT_NE(cookie, 0u);
    EXPECT_EQ(point->interfaceId(), kServerEvents);
    EXPECT_FALSE(app.query<ConnectionPointContainer>()->findConnectionPoint(kOtherEvents));

    inCall = true;
    // The server fires 21 before it returns 42, so the waiting call must serve the incoming event.
    // The flag recorded by the handler shows that it did.
    EXPECT_EQ(callMethod(app, kSelect, 21).asLong(), 42);
    inCall = false;
    EXPECT_EQ(sink->received, std::vector<int32_t>{21});
    EXPECT_EQ(seenInCall, std::vector<bool>{true});

    // The server holds one reference to the sink of this process while advised.
    EXPECT_EQ(bus_->referencesByClient().size(), 1u);
    EXPECT_TRUE(point->unadvise(cookie));
    EXPECT_FALSE(point->unadvise(cookie));
    // Fires once more with no sink advised, so nothing may be added to received.
    callMethod(app, kSelect, 5);
    EXPECT_EQ(sink->received, std::vector<int32_t>{21});
    EXPECT_TRUE(bus_->referencesByClient().empty());
}

TEST_F(BusTransport, TheServerCallsBackIntoTheClientDuringItsCall) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    auto mine = makeObject<automation::test::Child>("client side");
    // The server reads kChildName from mine before it answers, so this process has to serve that
    // request while it waits for its own reply. If it did not, both sides would wait for each
    // other until a timeout.
    EXPECT_EQ(callMethod(app, kCallBack, Variant(Ptr<Dispatch>(mine.get()))).asString(),
              "client side");
    // The server let go of the reference it took: only ours is left.
    callMethod(app, kAdd, 1, 1);
    // The kAdd call above is just a round trip. Messages from one sender arrive in order, so a
    // release sent before its reply has been read by now.
    EXPECT_EQ(mine->refCount(), 1u);
    EXPECT_TRUE(bus_->referencesByClient().empty());
}

TEST_F(BusTransport, AServerKilledDuringACallIsReportedGoneWithoutAHang) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    pid_t pid = getProperty(app, kPid).asLong();
    // The delay lets kSleep get under way first. The thread only sends a signal and does not touch
    // the bus, which stays with the main thread.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGKILL);
    });
    auto started = Clock::now();
    try {
        // The sleep is far longer than the five seconds allowed below, so an early end can only
        // come from noticing that the server died.
        callMethod(app, kSleep, 20000);
        ADD_FAILURE() << "the call returned";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.scode(), status::kRpcServerUnavailable);
        EXPECT_NE(e.description().find("remote procedure call server is unavailable"),
                  std::string::npos);
    }
    // Must be joined before it goes out of scope, since destroying a joinable std::thread ends the
    // program.
    killer.join();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    // Later calls fail at once, and the table no longer lists it.
    try {
        getProperty(app, kName);
        ADD_FAILURE() << "a call to a gone server was answered";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.scode(), status::kRpcServerUnavailable);
    }
    EXPECT_FALSE(activeObjectTable().getActiveObject(kServerClass));
}

TEST_F(BusTransport, AHungServerIsReportedGoneWhenTheWaitEnds) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    // The three times belong together: the wait ends after 300 ms, the server sleeps for 3000, and
    // the limit of 2500 lies between them. Finishing below it proves that the client gave up and
    // was not simply answered. The server is alive all the while, yet the status is the same as
    // for a dead one.
    bus_->setCallTimeout(std::chrono::milliseconds(300));
    auto started = Clock::now();
    try {
        callMethod(app, kSleep, 3000);
        ADD_FAILURE() << "the call returned";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.scode(), status::kRpcServerUnavailable);
    }
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2500));
}

TEST_F(BusTransport, TwoClientsAreCountedApartAndAClientThatDiesLeaksNothing) {
    Ptr<Dispatch> app = startServer();
    ASSERT_TRUE(app);
    Ptr<Dispatch> mine = callMethod(app, kMakeCounted, "mine").asObject();
    // The server counts references by bus connection, so a second client has to be a second
    // process.
    ChildProcess other({kServerProgram, "hold", "2"}, true);
    // The line is printed only after the other client has its application and both children, so
    // the counts below are settled once it has been read.
    ASSERT_EQ(other.readLine(), "held\n");
    std::map<std::string, uint32_t> counts = serverReferences();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[bus_->uniqueName()], 2u);  // the application and one child
    for (const auto& [client, count] : counts) {
        if (client != bus_->uniqueName()) {
            EXPECT_EQ(count, 3u) << client;  // the application and two children
        }
    }
    // Three children: mine and the two held by the other client.
    EXPECT_EQ(getProperty(app, kLiveChildren).asLong(), 3);

    other.kill(SIGKILL);  // no release is ever sent
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // The server hears of the death through the bus and not at once, so the test polls for up to
    // five seconds until only mine is left.
    while (getProperty(app, kLiveChildren).asLong() != 1 && Clock::now() < deadline) {
        bus_->runFor(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(getProperty(app, kLiveChildren).asLong(), 1);
    counts = serverReferences();
    EXPECT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[bus_->uniqueName()], 2u);
}

TEST_F(BusTransport, TheClassRegistryStartsAServerFromItsRegisteredProgram) {
    qv::test::TempDir dir;
    ClassRegistry registry(dir.path() + "/registry.ini");
    // With nothing running beforehand, the server found below must be the one that create started.
    EXPECT_TRUE(runningObjectTable().enumRunning().empty());
    ASSERT_TRUE(registry.registerServer("Bus.TestServer", kServerClass, kServerProgram + " serve"));
    DispatchDriver driver;
    std::optional<AutomationError> error;
    ASSERT_TRUE(driver.create(kServerClass, &error, &registry))
        << (error ? error->description() : "");
    EXPECT_EQ(driver.getString(kName), "Test Server");
    std::vector<Ptr<Moniker>> running = runningObjectTable().enumRunning();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0]->displayName(), activeObjectName(kServerClass));
    // No ChildProcess owns this server, so the test has to ask for its process id and end it
    // itself. The id must be read before release, which gives up the connection to the
    // application.
    pid_t pid = driver.getLong(kPid);
    driver.release();
    ::kill(pid, SIGKILL);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    // The old entry has to be gone before the next part, or create could come upon the dead server
    // instead of trying to start the new program.
    while (!runningObjectTable().enumRunning().empty() && Clock::now() < deadline) {
        bus_->runFor(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(runningObjectTable().enumRunning().empty());

    // A program that never announces itself is a failure to start, in bounded time.
    ASSERT_TRUE(registry.registerServer("Bus.TestServer", kServerClass, "/bin/true"));
    // The cast holds because SetUp installed a BusServers. /bin/true exits without publishing
    // anything, so the short start timeout keeps the failing create below brief.
    static_cast<BusServers*>(automation::remoteServers())
        ->setStartTimeout(std::chrono::milliseconds(500));
    // With an error argument given, the failure is reported through it and by the false result,
    // not by an exception.
    EXPECT_FALSE(driver.create(kServerClass, &error, &registry));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->scode(), status::kServerExecFailure);
    // Allows a long start again, as TearDown resets only the call timeout.
    static_cast<BusServers*>(automation::remoteServers())
        ->setStartTimeout(std::chrono::seconds(20));
}

}  // namespace
}  // namespace qv::automation_bus::test
