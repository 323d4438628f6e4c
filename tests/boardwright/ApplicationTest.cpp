// The simulated layout application as a client meets it: installed and started, found in the
// running object table, its application members, events and knobs, and the references a
// client takes.

#include "BoardwrightTestSupport.h"
#include "sectionfile/EngineTestSupport.h"
#include "shell/LayoutConfiguration.h"

namespace qv::boardwright::test {
namespace {

namespace status = automation::status;

// The running objects whose display name holds the layout class id, read as the client reads
// it: the text from the first "{".
std::vector<Ptr<automation::Unknown>> runningLayoutApplications() {
    // Each call walks the table afresh, so a test may call this before and after a start or a quit
    // and compare the two results. An empty result means that no layout application is registered
    // as running.
    std::vector<Ptr<automation::Unknown>> found;
    automation::RunningObjectTable& table = automation::runningObjectTable();
    for (const Ptr<automation::Moniker>& moniker : table.enumRunning()) {
        std::string name = moniker->displayName();
        size_t brace = name.find('{');
        // The npos test has to come first, since substr(npos) would throw std::out_of_range for a
        // display name without a brace. Everything from the brace to the end of the name goes to
        // the parser, so a moniker whose id is followed by other text need not match.
        if (brace != std::string::npos && automation::Guid::parse(name.substr(brace)) == kClassId) {
            found.push_back(table.getObject(*moniker));
        }
    }
    return found;
}

// The fixture has only installed the program, and host.start() is deliberately absent: the
// instance has to come from createInstance() alone.
TEST_F(BoardwrightTest, InstalledServerIsStartedByItsFactoryAndFoundRunning) {
    EXPECT_EQ(kClassId.toString(), shell::kLayoutClassId);
    automation::ClassRegistry& registry = automation::classRegistry();
    EXPECT_EQ(registry.clsidFromProgId("Boardwright.Application"), kClassId);
    EXPECT_EQ(registry.localServer(kClassId), programPath);
    // The table must be empty here, or the count of one after the start would not prove that the
    // start made the entry.
    EXPECT_TRUE(runningLayoutApplications().empty());

    // A client starting the server gets the application object of a new running instance.
    Ptr<Dispatch> app = registry.createInstance(kClassId).query<Dispatch>();
    ASSERT_TRUE(app);
    ASSERT_NE(host.running(), nullptr);
    std::vector<Ptr<automation::Unknown>> running = runningLayoutApplications();
    ASSERT_EQ(running.size(), 1u);
    // Both sides are queried for Dispatch before they are compared, so the check is that the table
    // and the factory give the same object under the same interface.
    EXPECT_EQ(running[0].query<Dispatch>(), app);

    EXPECT_EQ(get(app, app::kName).asString(), "TROX Boardwright");
    EXPECT_EQ(get(app, app::kVersion).asString(), "3.2");
    EXPECT_EQ(get(app, app::kProgramPath).asString(), programPath);
    EXPECT_EQ(get(app, app::kSaveAsDirectory).asString(), boards);  // its configuration's FileDir
    // With no board open the property still answers, with an empty object, so a client tests the
    // result rather than catching a failure.
    EXPECT_EQ(get(app, app::kActiveDocument).asObject(), Ptr<Dispatch>());
    EXPECT_FALSE(get(app, app::kVisible).asBool());
    automation::putProperty(app, app::kVisible, true);
    EXPECT_TRUE(host.running()->visible);

    // Name and version are plain members a test changes.
    host.running()->name = "Other Layout";
    host.running()->version = "2.9";
    EXPECT_EQ(get(app, app::kName).asString(), "Other Layout");
    EXPECT_EQ(get(app, app::kVersion).asString(), "2.9");

    // failureOf() returns 0 when nothing is thrown, so these two checks also prove that the calls
    // fail. An unknown member number and a known member called without its argument give different
    // statuses.
    EXPECT_EQ(failureOf([&] { get(app, 4711); }), status::kMemberNotFound);
    EXPECT_EQ(failureOf([&] { call(app, app::kOpen); }), status::kBadParamCount);
}

TEST_F(BoardwrightTest, CatalogueTextsComeFromTheApplicationsOwnCatalogue) {
    Application& bw = host.start();
    EXPECT_EQ(bw.configurationPath(), dir.file("bw/boardwright.ini"));
    EXPECT_EQ(bw.cataloguePath(), systemDir + "/boardwright.mdb");
    EXPECT_EQ(bw.messageText(kMsgDesignFirstLine), kDesignFirstLine);
    EXPECT_EQ(bw.messageText(kMsgUnitsLine), "*UNITS*");
    EXPECT_EQ(bw.messageText(kMsgRulesLine), "*RULES*");

    // Without its catalogue the application does not know ASCII design files.
    std::filesystem::remove(systemDir + "/boardwright.mdb");
    // The same text was found a few lines earlier, so the empty result shows that the catalogue is
    // consulted on each request and that no earlier answer is kept.
    EXPECT_EQ(bw.messageText(kMsgDesignFirstLine), std::nullopt);
    std::shared_ptr<Document> board = bw.openBoard(boardPath);
    board->mode = kExportMode;
    // The document is in export mode by now, so the mode rule cannot be what refuses the call.
    // What is left is the catalogue, which lastError has to name, and no output file may be left
    // behind.
    EXPECT_FALSE(bw.exportAscii(*board, dir.file("out.asc"), designdata::kAllSections, 1));
    EXPECT_NE(bw.lastError.find("boardwright.mdb"), std::string::npos) << bw.lastError;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.asc")));
}

TEST_F(BoardwrightTest, OpenDocumentIsFiredWhenAnotherBoardBecomesActive) {
    host.start();
    Ptr<Dispatch> app = client();
    auto sink = automation::makeObject<EventRecorder>();
    // Declared after the sink, so it is destroyed first and unadvises while the test still holds
    // its reference to the sink.
    Advised advised(app, kApplicationEventsIid, sink.get());
    ASSERT_TRUE(advised.ok());

    // The handler reads the active document while the open is still under way.
    std::vector<std::string> eventPaths, activePaths;
    // An ASSERT inside the lambda returns from the lambda only. The test goes on after such a
    // failure, and the path lists compared at the end come out short.
    sink->handler = [&](DispId id, const std::vector<Variant>& args) {
        ASSERT_EQ(id, event::kOpenDocument);
        ASSERT_EQ(args.size(), 1u);
        eventPaths.push_back(get(args[0].asObject(), document::kPath).asString());
        activePaths.push_back(
            get(get(app, app::kActiveDocument).asObject(), document::kPath).asString());
    };

    Ptr<Dispatch> top = call(app, app::kOpen, boardPath).asObject();
    ASSERT_TRUE(top);
    // "/./" spells the same file another way. The board is already active, so this open returns
    // its document but fires nothing and adds no second document.
    EXPECT_EQ(call(app, app::kOpen, boards + "/./top.pcb").asObject() != nullptr, true);
    host.running()->newBoard();        // the user makes a new board
    call(app, app::kOpen, boardPath);  // and goes back to top.pcb

    // The round brackets make a vector of three equal ids; braces would make one of two elements,
    // 3 and the id. The three events come from the first open, the new board and the return to
    // top.pcb, which is why the middle path is empty.
    EXPECT_EQ(sink->events, (std::vector<DispId>(3, event::kOpenDocument)));
    EXPECT_EQ(eventPaths, (std::vector<std::string>{boardPath, "", boardPath}));
    // Equal lists mean that the new board is already the active document when the event arrives,
    // so a handler may rely on either source.
    EXPECT_EQ(activePaths, eventPaths);
    EXPECT_EQ(host.running()->documents().size(), 2u);
}

TEST_F(BoardwrightTest, QuitIsFiredThenTheApplicationIsGoneAndNoLongerRunning) {
    Ptr<Dispatch> top = startWithTop();
    Ptr<Dispatch> app = client();
    auto sink = automation::makeObject<EventRecorder>();
    // One sink listens on both the application and the document, so the single recorded kQuit also
    // shows that quitting fires no document event.
    Advised onApp(app, kApplicationEventsIid, sink.get());
    Advised onDoc(top, kDocumentEventsIid, sink.get());
    ASSERT_TRUE(onApp.ok() && onDoc.ok());
    std::string nameDuringQuit;
    sink->handler = [&](DispId id, const std::vector<Variant>&) {
        if (id == event::kQuit) {
            nameDuringQuit = get(app, app::kName).asString();  // still answers while quitting
        }
    };

    host.running()->quit();

    EXPECT_EQ(sink->events, std::vector<DispId>{event::kQuit});
    EXPECT_EQ(nameDuringQuit, "TROX Boardwright");
    EXPECT_TRUE(runningLayoutApplications().empty());
    // Application and document fail with the same status after the quit, although the client's
    // pointers are still held. Asking for the container goes on working, but it no longer yields a
    // connection point.
    EXPECT_EQ(failureOf([&] { get(app, app::kName); }), status::kRpcServerUnavailable);
    EXPECT_EQ(failureOf([&] { get(top, document::kPath); }), status::kRpcServerUnavailable);
    EXPECT_FALSE(app.query<automation::ConnectionPointContainer>()->findConnectionPoint(
        kApplicationEventsIid));

    // Once the host ends the application, what a client still holds keeps failing the same way.
    host.stop();
    // The fixture's destructor calls stop() once more and both Advised objects unadvise after this
    // point, so a stopped host has to bear a second stop and late unadvise calls.
    EXPECT_EQ(failureOf([&] { get(top, document::kPath); }), status::kRpcServerUnavailable);
}

TEST_F(BoardwrightTest, KnobsMakeCallsFailAsFromAnApplicationThatWentAway) {
    Ptr<Dispatch> top = startWithTop();
    Ptr<Dispatch> app = client();
    // The countdown is shared by the objects of the application: the name read on the application
    // and the path read on the document use up the two calls, and the third call fails and sets
    // gone.
    host.running()->callsUntilGone = 2;
    EXPECT_EQ(get(app, app::kName).asString(), "TROX Boardwright");
    EXPECT_EQ(get(top, document::kPath).asString(), boardPath);
    EXPECT_EQ(failureOf([&] { get(app, app::kVersion); }), status::kRpcServerUnavailable);
    EXPECT_TRUE(host.running()->gone);

    // Both knobs are put back, after which the same client pointers answer again. Setting gone by
    // itself then makes the next call fail at once, with no countdown.
    host.running()->gone = false;
    host.running()->callsUntilGone = -1;
    EXPECT_EQ(get(app, app::kVersion).asString(), "3.2");
    host.running()->gone = true;
    EXPECT_EQ(failureOf([&] { get(top, document::kSaved); }), status::kRpcServerUnavailable);
}

TEST_F(BoardwrightTest, EachObjectAnswersForItsOwnEventInterface) {
    Ptr<Dispatch> top = startWithTop();
    Ptr<Dispatch> app = client();
    struct Case {
        Ptr<Dispatch> object;
        automation::Guid iid;
        bool found;
    } cases[] = {
        {app, kApplicationEventsIid, true},
        {app, kDocumentEventsIid, false},
        {top, kDocumentEventsIid, true},
        {top, kApplicationEventsIid, false},
    };
    for (const Case& c : cases) {
        // Every object here offers a container, but asking it for the other object's interface
        // gives an empty pointer and no exception, hence the test before interfaceId() is called.
        auto container = c.object.query<automation::ConnectionPointContainer>();
        ASSERT_TRUE(container);
        Ptr<automation::ConnectionPoint> point = container->findConnectionPoint(c.iid);
        EXPECT_EQ(static_cast<bool>(point), c.found) << c.iid.toString();
        if (point) {
            EXPECT_EQ(point->interfaceId(), c.iid);
        }
    }
    // A closed document offers no events, and its members fail.
    host.running()->closeDocument(host.running()->activeDocument());
    EXPECT_FALSE(
        top.query<automation::ConnectionPointContainer>()->findConnectionPoint(kDocumentEventsIid));
    // A closed document in a running application reports kFail, whereas an application that went
    // away reports kRpcServerUnavailable. Clients can tell the two apart, so the statuses must not
    // be merged.
    EXPECT_EQ(failureOf([&] { get(top, document::kPath); }), status::kFail);
    EXPECT_EQ(get(app, app::kActiveDocument).asObject(), Ptr<Dispatch>());
}

TEST_F(BoardwrightTest, ReferencesAreBalancedAfterAClientsCalls) {
    host.start();
    // Measured after the start and before a client holds anything, so objects that the application
    // keeps for itself are part of the baseline.
    const int idle = Application::liveObjects();
    {
        Ptr<Dispatch> app = client();
        Ptr<Dispatch> top = call(app, app::kOpen, boardPath).asObject();
        // Taking the application and opening a board add one live object between them, not two.
        EXPECT_EQ(Application::liveObjects(), idle + 1);
        auto sink = automation::makeObject<EventRecorder>();
        // This lives inside the block, so that its connection and the sink's reference are given
        // up before the final count is taken.
        Advised onDoc(top, kDocumentEventsIid, sink.get());
        // The calls of a connect, a selection read and a placement list, one after another.
        get(app, app::kVersion);
        get(get(app, app::kActiveDocument).asObject(), document::kPath);
        call(top, document::kSelect, kKindComponent, "U1", true);
        call(top, document::kSelect, kKindPin, "U1.3", true);
        for (int kind : {kKindComponent, kKindNet, kKindPin}) {
            selected(top, kind);
        }
        components(top, true);
        components(top, false);
        automation::putProperty(top, document::kMode, kExportMode);
        call(top, document::kExportAscii, dir.file("out.asc"), 0x805C0, 1, 0);
        call(top, document::kSelect, kKindAll, "", false);
        // A counter that never moved would satisfy the last check trivially; this line rules that
        // out.
        EXPECT_GT(Application::liveObjects(), idle);
    }
    // The board is still open in the application, yet the count is back at the baseline: a
    // document's automation object lasts no longer than the references to it.
    EXPECT_EQ(Application::liveObjects(), idle);
}

TEST_F(BoardwrightTest, LibraryNoticeReadsThePartTypesOfTheNamedLibrary) {
    std::filesystem::create_directories(dir.file("lib"));
    writeFile(dir.file("lib/parts.pt3"), sectionfile::test::builtFile(3, 64));
    writeFile(dir.file("lib/empty.pt3"), sectionfile::test::builtFile(0, 64));
    host.start();
    Ptr<Dispatch> app = client();

    // partTypes tells three results apart: a positive count, 0 for a library that was read and is
    // empty, and -1 when nothing was read. The library is named without its extension, so
    // "lib/parts" leads to parts.pt3.
    struct Case {
        int32_t code;
        std::string library;
        int partTypes;
    } cases[] = {
        {kNoticeLibraryChanged, dir.file("lib/parts"), 3},
        {kNoticeLibraryChanged, dir.file("lib/empty"), 0},
        {kNoticeLibraryChanged, dir.file("lib/missing"), -1},
        {7, dir.file("lib/parts"), -1},  // another notice is recorded, nothing read
    };
    for (const Case& c : cases) {
        // The call returns empty even for a library that does not exist; the outcome shows only in
        // the recorded notice.
        EXPECT_TRUE(call(app, app::kNotify, c.code, c.library).isEmpty());
    }
    const std::vector<LibraryNotice>& notices = host.running()->libraryNotices;
    // This has to be fatal, because the loop below uses the index of a notice to index the cases.
    // It also shows that each call leaves one entry, in the order of the calls.
    ASSERT_EQ(notices.size(), std::size(cases));
    for (size_t i = 0; i < notices.size(); ++i) {
        EXPECT_EQ(notices[i].code, cases[i].code) << i;
        EXPECT_EQ(notices[i].library, cases[i].library) << i;
        EXPECT_EQ(notices[i].partTypes, cases[i].partTypes) << i;
    }
    // The library is closed again: its section file can be opened exclusively.
    int readOnly = 0, handle = -1;
    ASSERT_EQ(sectionfile::LibFileOpen(dir.file("lib/parts.pt3"), 0, 0, nullptr, readOnly, handle),
              sectionfile::LF_OK);
    sectionfile::LibFileClose(handle);
}

}  // namespace
}  // namespace qv::boardwright::test
