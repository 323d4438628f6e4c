// The documents of the simulated layout application through their automation members: open,
// save and the modified state, ASCII and ECO import, export and its mode rule, the selection
// with its events, and the placed and unplaced components.

#include "BoardwrightTestSupport.h"
#include "designdata/EcoApply.h"

namespace qv::boardwright::test {
namespace {

namespace status = automation::status;
using Names = std::vector<std::string>;

// Reads the board model directly and not through automation, so tests can compare a client's view
// with what the document really holds. The order is that of the board, and the comparisons depend
// on it.
Names componentNames(const Document& document) {
    Names names;
    for (const designdata::Component& c : document.board.components) {
        names.push_back(c.refdes);
    }
    return names;
}

// Nets are likewise listed in board order, so a renamed net is expected at its old position and an
// added one would show where it was inserted.
Names netNames(const Document& document) {
    Names names;
    for (const designdata::AsciiNet& n : document.board.nets) {
        names.push_back(n.name);
    }
    return names;
}

TEST_F(BoardwrightTest, OpenSaveAndSaveAsKeepTheModifiedStateTrue) {
    Ptr<Dispatch> top = startWithTop();
    ASSERT_TRUE(top);
    Application& bw = application();
    auto sink = automation::makeObject<EventRecorder>();
    // Advised before the first edit, so that the count of kSave events further down covers the
    // whole life of this document.
    Advised onTop(top, kDocumentEventsIid, sink.get());

    EXPECT_EQ(get(top, document::kPath).asString(), boardPath);
    EXPECT_TRUE(get(top, document::kSaved).asBool());
    EXPECT_EQ(componentNames(active()), (Names{"U1", "R1", "R2"}));

    // An edit leaves the board unsaved until it is saved under its name.
    ASSERT_TRUE(bw.placeComponent(active(), "R1", 10, 20, designdata::Side::Top, 0));
    EXPECT_FALSE(get(top, document::kSaved).asBool());
    // kSave returns empty whether or not the file was written. A client learns the outcome from
    // kSaved, which is why each save in this test is followed by a read of that property.
    EXPECT_TRUE(call(top, document::kSave).isEmpty());
    EXPECT_TRUE(get(top, document::kSaved).asBool());
    EXPECT_EQ(readFile(boardPath), boardText(active()));
    // Comparing with boardText() alone would pass if the writer dropped the edit on both sides, so
    // the placement row is also looked for literally: name, x, y, side, rotation.
    EXPECT_NE(readFile(boardPath).find("R1 10 20 TOP 0"), std::string::npos);
    EXPECT_EQ(sink->count(event::kSave), 1);

    // A file that does not exist opens as a new empty board under its name, written by the
    // Save As the client calls at once.
    std::string fresh = boards + "/fresh.pcb";
    Ptr<Dispatch> created = call(client(), app::kOpen, fresh).asObject();
    ASSERT_TRUE(created);
    EXPECT_EQ(get(created, document::kPath).asString(), fresh);
    // A board without a file counts as saved as long as nothing was edited. A true value therefore
    // does not promise that the file exists, as the next check shows.
    EXPECT_TRUE(get(created, document::kSaved).asBool());
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_TRUE(active().board.components.empty());
    call(created, document::kSaveAs, fresh);
    // Saving writes even though the board was unmodified. An empty board still gets all its
    // section keywords, and its rules block keeps both braces.
    EXPECT_EQ(readFile(fresh),
              "*QVBOARD* V1\n*UNITS* MILS\n*RULES*\n{\n}\n*PARTTYPES*\n*PARTS*\n"
              "*PLACEMENT*\n*NETS*\n*ATTRIBUTES*\n*END*\n");

    // An untitled board cannot be saved under its name; Save As names it and its folder
    // becomes the one offered next.
    bw.newBoard();
    Ptr<Dispatch> doc = get(client(), app::kActiveDocument).asObject();
    EXPECT_EQ(get(doc, document::kPath).asString(), "");
    writeFile(dir.file("rules.asc"),
              std::string(kDesignFirstLine) + "\n*UNITS* MILS\n*RULES*\n{\nCLEARANCE 5\n}\n");
    // The import is there to make the untitled board modified, as otherwise a save that did
    // nothing could not be told from one that worked. The file holds a rules block only and is
    // accepted without a closing *END*.
    EXPECT_EQ(call(doc, document::kImportAscii, dir.file("rules.asc")).asLong(), 1);
    EXPECT_FALSE(get(doc, document::kSaved).asBool());
    // Saving a board without a path does not raise a failure; the board just stays unsaved.
    call(doc, document::kSave);
    EXPECT_FALSE(get(doc, document::kSaved).asBool());
    // The folder has to exist beforehand, because Save As does not create folders, as the attempt
    // on no/such/folder shows below.
    std::filesystem::create_directories(dir.file("elsewhere"));
    call(doc, document::kSaveAs, dir.file("elsewhere/named.pcb"));
    EXPECT_TRUE(get(doc, document::kSaved).asBool());
    EXPECT_EQ(get(doc, document::kPath).asString(), dir.file("elsewhere/named.pcb"));
    // The directory is reported with its trailing separator: elsewhere/named.pcb gives
    // "elsewhere/".
    EXPECT_EQ(get(client(), app::kSaveAsDirectory).asString(), dir.file("elsewhere/"));

    // A save that cannot be written leaves the board unsaved and says why.
    call(doc, document::kImportAscii, dir.file("rules.asc"));
    // The import just before made the board modified again, so kSaved being false afterwards is
    // the failed save's doing. The document has to keep its old path, or a later plain save would
    // go to the place that could not be written.
    call(doc, document::kSaveAs, dir.file("no/such/folder/x.pcb"));
    EXPECT_FALSE(get(doc, document::kSaved).asBool());
    EXPECT_EQ(get(doc, document::kPath).asString(), dir.file("elsewhere/named.pcb"));
    EXPECT_NE(bw.lastError.find("x.pcb"), std::string::npos) << bw.lastError;
}

// A board file its owner protected is never replaced by a save, also where the system would
// let the save through (the superuser): the save fails naming the file, the file and its
// mode stay, the board stays modified. The refusal is the save's own, so every caller gets it.
TEST_F(BoardwrightTest, AProtectedBoardIsNotSaved) {
    namespace fs = std::filesystem;
    Ptr<Dispatch> top = startWithTop();
    Application& bw = application();
    const std::string before = readFile(boardPath);
    fs::permissions(boardPath, fs::perms::owner_write, fs::perm_options::remove);
    // Read back from the file instead of being computed, since the other permission bits depend on
    // the environment. The later comparison then shows that a refused save did not alter them.
    const fs::perms mode = fs::status(boardPath).permissions();
    // Without a pending edit, a save that wrongly went through would leave the same text in the
    // file, and the comparison with the old content would prove nothing.
    ASSERT_TRUE(bw.placeComponent(active(), "R1", 10, 20, designdata::Side::Top, 0));

    EXPECT_FALSE(bw.save(active()));
    EXPECT_EQ(bw.lastError, boardPath + ": cannot be written (the file is read-only)");
    // The same refusal is tried on three ways in: the direct save, the automation member and Save
    // As onto the board's own path. The automation call does not throw, so kSaved carries the
    // result.
    call(top, document::kSave);  // through automation: the client sees the board unsaved
    EXPECT_FALSE(get(top, document::kSaved).asBool());
    EXPECT_FALSE(bw.saveAs(active(), boardPath));
    EXPECT_EQ(readFile(boardPath), before);
    EXPECT_EQ(fs::status(boardPath).permissions(), mode);
    EXPECT_TRUE(active().modified);

    // With the permission back, the edit that was refused three times is still in memory and
    // reaches the file, so the failed saves lost nothing.
    fs::permissions(boardPath, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(bw.save(active()));
    EXPECT_NE(readFile(boardPath).find("R1 10 20 TOP 0"), std::string::npos);
}

TEST_F(BoardwrightTest, FilesThatAreNotBoardsDoNotOpen) {
    host.start();
    Ptr<Dispatch> app = client();
    // A valid board is opened first so that the failed opens have something to disturb: it has to
    // stay active, and it has to remain the only document.
    Ptr<Dispatch> top = call(app, app::kOpen, boardPath).asObject();
    std::filesystem::create_directories(dir.file("folder.pcb"));
    struct Case {
        const char* name;
        std::string text;  // empty: no file written
    } cases[] = {
        {"malformed.pcb", "*QVBOARD* V1\n*UNITS* MILS\n*PARTS*\nU1\n*END*\n"},
        {"design.asc", std::string(kDesignFirstLine) + "\n*UNITS* MILS\n*END*\n"},
        {"folder.pcb", ""},
    };
    for (const Case& c : cases) {
        // folder.pcb was created as a directory above, so no text is written for it and the open
        // meets a folder under a board's name.
        if (!c.text.empty()) {
            writeFile(dir.file(c.name), c.text);
        }
        // A file that cannot be opened gives an empty object and no exception. The reason goes to
        // lastError, which has to contain the file's name.
        EXPECT_EQ(call(app, app::kOpen, dir.file(c.name)).asObject(), Ptr<Dispatch>()) << c.name;
        EXPECT_NE(application().lastError.find(c.name), std::string::npos)
            << application().lastError;
        EXPECT_EQ(get(get(app, app::kActiveDocument).asObject(), document::kPath).asString(),
                  boardPath);
    }
    EXPECT_EQ(application().documents().size(), 1u);
}

TEST_F(BoardwrightTest, AsciiImportAppliesTheFileOrRefusesItWhole) {
    const std::string head = std::string(kDesignFirstLine) + "\n*UNITS* MILS\n";
    // The last three fields are compared only when the result is 1. Refused cases leave them
    // empty, because there the whole board is compared with its earlier text.
    struct Case {
        const char* what;
        std::string text;
        int32_t result;
        Names components;  // after the import
        Names nets;
        std::vector<std::string> rules;
    } cases[] = {
        {"a whole design",
         head + "*RULES*\n{\nCLEARANCE 10\n}\n*PARTTYPES*\nPARTTYPE RES0805 R0805\nGATE 0\n"
                "PIN 1 0 1\nPIN 2 0 2\n*PARTS*\nR1 RES0805 R0805\nR9 RES0805 R0805\n*NETS*\n"
                "NET N1\nR1.1 R9.2\n*END*\n",
         1,
         {"R1", "R9"},
         {"N1"},
         {"CLEARANCE 10"}},
        {"the rules alone",
         head + "*RULES*\n{\nCLEARANCE 12\nTRACK_WIDTH 6\n}\n",
         1,
         Names{"U1", "R1", "R2"},
         Names{"CLK", "DATA", "OUT"},
         {"CLEARANCE 12", "TRACK_WIDTH 6"}},
        {"a malformed file", head + "*PARTS*\nR1 RES0805\n*END*\n", 0, {}, {}, {}},
        {"a part of an unknown part type",
         head + "*PARTS*\nR1 RES0805 R0805\nQ1 BC547 SOT23\n*END*\n",
         0,
         {},
         {},
         {}},
        {"a pin the part type lacks", head + "*NETS*\nNET X\nR1.3\n*END*\n", 0, {}, {}, {}},
        {"other units",
         std::string(kDesignFirstLine) + "\n*UNITS* MM\n*NETS*\nNET X\n*END*\n",
         0,
         {},
         {},
         {}},
        {"the first line of another catalogue",
         "!OTHER-ASCII V1\n*UNITS* MILS\n*RULES*\n{\n}\n*END*\n",
         0,
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts the application again and reopens top.pcb. Imports change the board in
        // memory and not its file, so every case begins from kBoard; this relies on host.start()
        // giving a fresh application while one is running.
        Ptr<Dispatch> top = startWithTop();
        std::string before = boardText(active());
        writeFile(dir.file("in.asc"), c.text);
        EXPECT_EQ(call(top, document::kImportAscii, dir.file("in.asc")).asLong(), c.result);
        if (c.result == 0) {
            // Comparing the full text catches a partial import. In the case of the unknown part
            // type, R1 is valid and comes before Q1, yet nothing of the file may remain.
            EXPECT_EQ(boardText(active()), before);
            EXPECT_TRUE(get(top, document::kSaved).asBool());
            EXPECT_NE(application().lastError.find("in.asc"), std::string::npos)
                << application().lastError;
            continue;
        }
        EXPECT_FALSE(get(top, document::kSaved).asBool());
        // A section present in the file replaces the board's own: the whole design lists R1 and
        // R9, so U1 and R2 disappear. Sections that are absent leave the board's parts and nets
        // alone, as the case with only rules shows.
        EXPECT_EQ(componentNames(active()), c.components);
        EXPECT_EQ(netNames(active()), c.nets);
        EXPECT_EQ(active().board.rules, c.rules);
        if (c.components == Names{"U1", "R1", "R2"}) {
            // Only the rules changed: the board's text is the old one with the new block.
            std::string expected = before;
            // 12 is the length of "CLEARANCE 8" with its line end: nine letters, a space, the
            // digit and the newline. If kBoard's rule is changed, find() gives npos and replace()
            // throws, so the two have to be edited together.
            expected.replace(expected.find("CLEARANCE 8\n"), 12, "CLEARANCE 12\nTRACK_WIDTH 6\n");
            EXPECT_EQ(boardText(active()), expected);
        }
    }
    // A file that does not exist gives 0, the same result as a refused one, and raises no failure.
    Ptr<Dispatch> top = startWithTop();
    EXPECT_EQ(call(top, document::kImportAscii, dir.file("missing.asc")).asLong(), 0);
}

TEST_F(BoardwrightTest, ImportThatRemovesObjectsUpdatesSelectionAndPositions) {
    Ptr<Dispatch> top = startWithTop();
    call(top, document::kSelect, kKindComponent, "R2", true);
    call(top, document::kSelect, kKindComponent, "R1", true);
    call(top, document::kSelect, kKindPin, "R2.1", true);
    auto sink = automation::makeObject<EventRecorder>();
    // Advised only after the three selections, so that their events are not recorded and the list
    // below holds what the import fired and nothing else.
    Advised onTop(top, kDocumentEventsIid, sink.get());
    // The parts section leaves out R2, which removes it from the board. R2 is selected, has a
    // selected pin and is placed, so one removal touches the selection twice and the positions
    // once.
    writeFile(dir.file("in.asc"), std::string(kDesignFirstLine) +
                                      "\n*UNITS* MILS\n*PARTS*\nU1 7400 DIP14\nR1 RES0805 R0805\n"
                                      "*END*\n");
    ASSERT_EQ(call(top, document::kImportAscii, dir.file("in.asc")).asLong(), 1);
    EXPECT_EQ(selected(top, kKindComponent), Names{"R1"});
    EXPECT_EQ(selected(top, kKindPin), Names{});
    EXPECT_EQ(components(top, true), Names{"U1"});
    // Each event is fired once per import, not once per object: R2 and R2.1 both left the
    // selection, yet there is a single kSelectionChange. The order, selection first and positions
    // second, is checked too.
    EXPECT_EQ(sink->events,
              (std::vector<DispId>{event::kSelectionChange, event::kPositionsChange}));
}

TEST_F(BoardwrightTest, EcoImportAppliesEveryChangeOrNone) {
    struct Case {
        const char* what;
        std::string text;
        int32_t result;
        Names components;
        Names nets;
    } cases[] = {
        {"a consistent ECO",
         "*QVECO* V1\n*FROM* ViewDraw\n*TO* Boardwright\nADDPART R5 RES0805 R0805\n"
         "CONNECT OUT R5.1\nRENNET DATA D0\nDELPART R2\n*END*\n",
         1,
         {"U1", "R1", "R5"},
         {"CLK", "D0", "OUT"}},
        {"a pin already on a net", "*QVECO* V1\nADDNET N9\nCONNECT N9 U1.1\n*END*\n", 0, {}, {}},
        {"a swap of pins that do not swap", "*QVECO* V1\nSWAPPIN U1.1 U1.3\n*END*\n", 0, {}, {}},
        {"an ECO cut short", "*QVECO* V1\nADDNET N9\n", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ptr<Dispatch> top = startWithTop();
        std::string before = boardText(active());
        writeFile(dir.file("in.eco"), c.text);
        EXPECT_EQ(call(top, document::kImportEco, dir.file("in.eco")).asLong(), c.result);
        // Order matters in the refused cases: ADDNET N9 is valid and comes before the CONNECT that
        // fails, because U1.1 is already on CLK. The unchanged text shows that N9 was not left
        // behind. The ECO cut short lacks *END*, so even its sound line is not applied.
        if (c.result == 0) {
            EXPECT_EQ(boardText(active()), before);
            EXPECT_TRUE(get(top, document::kSaved).asBool());
            EXPECT_NE(application().lastError.find("in.eco"), std::string::npos)
                << application().lastError;
            continue;
        }
        EXPECT_FALSE(get(top, document::kSaved).asBool());
        // R5 is listed last and R2 is gone, while D0 stands where DATA stood. The net survives
        // although R2, which it connected, is deleted.
        EXPECT_EQ(componentNames(active()), c.components);
        EXPECT_EQ(netNames(active()), c.nets);
    }
}

// The section keywords a file holds, in order.
Names sectionsIn(const std::string& text) {
    // The result follows the order of the list below, whatever the order in the text. It tells
    // which sections are present, not how they are arranged.
    Names found;
    for (const char* keyword :
         {"*RULES*", "*PARTTYPES*", "*PARTS*", "*PLACEMENT*", "*NETS*", "*ATTRIBUTES*"}) {
        // The line breaks on both sides make the keyword match only as a complete line, so the
        // same characters inside another line do not count. A keyword on the very first line would
        // not be found either.
        if (text.find(std::string("\n") + keyword + "\n") != std::string::npos) {
            found.push_back(keyword);
        }
    }
    return found;
}

TEST_F(BoardwrightTest, ExportWritesTheSectionsOfTheMaskOnlyInModeTwo) {
    // Each of the first six masks selects one section, and the combined ones are sums of these:
    // 0x40 + 0x80 + 0x100 + 0x400 + 0x80000 = 0x805C0. Bit 0x1 selects no section and is not an
    // error; the file then holds just its header and *END*.
    struct Case {
        int32_t mask;
        Names sections;
    } cases[] = {
        {0x00040, {"*PARTTYPES*"}},
        {0x00080, {"*PARTS*"}},
        {0x00100, {"*NETS*"}},
        {0x00400, {"*ATTRIBUTES*"}},
        {0x04000, {"*RULES*"}},
        {0x80000, {"*PLACEMENT*"}},
        {0x805C0, {"*PARTTYPES*", "*PARTS*", "*PLACEMENT*", "*NETS*", "*ATTRIBUTES*"}},
        {0x00180, {"*PARTS*", "*NETS*"}},
        {0x04180, {"*RULES*", "*PARTS*", "*NETS*"}},
        {0x00001, {}},
    };
    Ptr<Dispatch> top = startWithTop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        std::string out = dir.file("out.asc");
        // All cases write to the same path, so the former output is removed first; otherwise an
        // export that wrote nothing could pass on an old file.
        std::filesystem::remove(out);
        // As the program asks for it: the mode read, set to 2 around the call, restored.
        int32_t mode = get(top, document::kMode).asLong();
        // Also checks the previous round: the mode is 0 again only if the restore at the end of
        // that round took effect.
        EXPECT_EQ(mode, 0);
        automation::putProperty(top, document::kMode, kExportMode);
        EXPECT_EQ(call(top, document::kExportAscii, out, c.mask, 1, 0).asLong(), 1);
        automation::putProperty(top, document::kMode, mode);

        std::string text = readFile(out);
        // rfind() with position 0 looks at the start of the text only, so a result of 0 means that
        // the text begins with the header.
        EXPECT_EQ(text.rfind(std::string(kDesignFirstLine) + "\n*UNITS* MILS\n", 0), 0u) << text;
        // "*END*" with its line end is six characters.
        EXPECT_EQ(text.substr(text.size() - 6), "*END*\n");
        EXPECT_EQ(sectionsIn(text), c.sections);
        auto read = designdata::parseAsciiDesign(text, kDesignFirstLine, out);
        ASSERT_TRUE(read) << read.error();
        // The file is parsed again and its section set compared with the mask. Bits outside
        // kAllSections are dropped first, so mask 0x00001 expects an empty set.
        EXPECT_EQ(read.value().sections, static_cast<unsigned>(c.mask) & designdata::kAllSections);
    }
    EXPECT_EQ(get(top, document::kMode).asLong(), 0);

    // Refused, the call failing with the application's reason: another mode, a format version
    // below 1, a file that cannot be written (no folder; a folder or a file its owner
    // protected, which stays as it was).
    std::filesystem::create_directories(dir.file("locked"));
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    writeFile(dir.file("kept.asc"), "the user's\n");
    // The content has to be written before the permission is taken away, as the test could not be
    // sure of writing it afterwards.
    std::filesystem::permissions(dir.file("kept.asc"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    struct Refused {
        const char* what;
        int32_t mode;
        int32_t version;
        std::string path;
        std::string reason;  // a part of the description
    } refused[] = {
        {"mode 0", 0, 1, dir.file("r.asc"), "mode"},
        {"mode 1", 1, 1, dir.file("r.asc"), "mode"},
        {"version 0", kExportMode, 0, dir.file("r.asc"), "version 0"},
        {"no folder", kExportMode, 1, dir.file("no/such/r.asc"),
         dir.file("no/such/r.asc") + ": cannot be written"},
        {"protected folder", kExportMode, 1, dir.file("locked/r.asc"),
         dir.file("locked/r.asc") + ": cannot be written (the folder " + dir.file("locked") +
             " is read-only)"},
        {"protected file", kExportMode, 1, dir.file("kept.asc"),
         dir.file("kept.asc") + ": cannot be written (the file is read-only)"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        automation::putProperty(top, document::kMode, r.mode);
        // failureOf() would give only the status, and here the description matters, so the
        // exception is caught directly.
        try {
            call(top, document::kExportAscii, r.path, 0x805C0, r.version, 0);
            // Reached only when the export returned normally. ADD_FAILURE records the failure
            // without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "the export did not fail";
        } catch (const automation::AutomationError& error) {
            EXPECT_NE(error.description().find(r.reason), std::string::npos) << error.description();
            // The client gets exactly the text that the application keeps in lastError, so the
            // wording has one source.
            EXPECT_EQ(error.description(), application().lastError);
        }
    }
    // The first three refusals name this path. None of them may leave a file, so the mode and the
    // version have to be checked before the output is left on disk.
    EXPECT_FALSE(std::filesystem::exists(dir.file("r.asc")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("locked/r.asc")));
    EXPECT_EQ(readFile(dir.file("kept.asc")), "the user's\n");
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

TEST_F(BoardwrightTest, SelectionByKindAndNameFiresSelectionChangeWhenItChanges) {
    Ptr<Dispatch> top = startWithTop();
    auto sink = automation::makeObject<EventRecorder>();
    Advised onTop(top, kDocumentEventsIid, sink.get());
    // The steps run in order on one document and build on each other: the second U1 fires nothing
    // because the first step selected it, and the last step can fire only because R1.2 was
    // selected before.
    struct Step {
        int32_t kind;
        const char* name;
        bool on;
        bool fires;
    } steps[] = {
        {kKindComponent, "U1", true, true},  {kKindNet, "CLK", true, true},
        {kKindPin, "U1.3", true, true},      {kKindPin, "U1.14", true, true},      // a signal pin
        {kKindPin, "R1.2", true, true},      {kKindComponent, "U1", true, false},  // again
        {kKindComponent, "Q7", true, false}, {kKindPin, "U1.99", true, false},
        {kKindNet, "clk", true, false},  // names are case-sensitive
        {kKindComponent, "R2", true, true},  {kKindPin, "R1.2", false, true},
    };
    for (const Step& s : steps) {
        size_t before = sink->events.size();
        // Unknown names such as Q7 or U1.99 are ignored: the call returns empty like a successful
        // one, and only the absence of an event tells the difference.
        EXPECT_TRUE(call(top, document::kSelect, s.kind, s.name, s.on).isEmpty());
        EXPECT_EQ(sink->events.size(), before + (s.fires ? 1 : 0)) << s.kind << " " << s.name;
    }
    EXPECT_EQ(selected(top, kKindComponent), (Names{"U1", "R2"}));
    EXPECT_EQ(selected(top, kKindNet), Names{"CLK"});
    EXPECT_EQ(selected(top, kKindPin), (Names{"U1.3", "U1.14"}));
    // The name pattern narrows the selection and does not replace it: R1 matches "R*" too, but it
    // is not selected.
    EXPECT_EQ(namesOf(call(top, document::kSelected, kKindComponent, "R*", true).asObject()),
              Names{"R2"});

    // Without "selected only" the collection holds every object of the kind.
    EXPECT_EQ(namesOf(call(top, document::kSelected, kKindComponent, "R?", false).asObject()),
              (Names{"R1", "R2"}));
    // The pins come from the part type, so U1.14 is found through its SIGNAL line, while U1.10 to
    // U1.13 are absent because type 7400 does not declare them here.
    EXPECT_EQ(namesOf(call(top, document::kSelected, kKindPin, "*.1*", false).asObject()),
              (Names{"U1.1", "U1.14", "R1.1", "R2.1"}));
    // An unknown kind is an argument error and raises a failure, in contrast to an unknown name in
    // kSelect, which is passed over.
    EXPECT_EQ(failureOf([&] { call(top, document::kSelected, 5, "", true); }),
              status::kInvalidArgument);

    // Kind 9999 with an empty name and FALSE clears everything, once.
    size_t before = sink->events.size();
    call(top, document::kSelect, kKindAll, "", false);
    call(top, document::kSelect, kKindAll, "", false);
    // The first clear empties the selection and fires one event for all of it; the second finds
    // nothing to change and stays silent.
    EXPECT_EQ(sink->events.size(), before + 1);
    EXPECT_TRUE(active().selection.empty());

    // The user's selection replaces that of the kind, and is fired too.
    application().userSelect(kKindNet, {"DATA", "OUT", "NONE"});
    application().userSelect(kKindNet, {"CLK"}, true);
    // The list follows the order of selecting, not the board's order, which would put CLK first.
    // NONE is no net and is skipped, and the third argument of the second call adds to the
    // selection instead of replacing it.
    EXPECT_EQ(selected(top, kKindNet), (Names{"DATA", "OUT", "CLK"}));
    // One event for the clear and one for each userSelect() call, although the first of those
    // selected two nets.
    EXPECT_EQ(sink->events.size(), before + 3);
    for (DispId id : sink->events) {
        EXPECT_EQ(id, event::kSelectionChange);
    }
}

TEST_F(BoardwrightTest, SelectionChangeReachesASinkThatCallsBackIntoTheApplication) {
    Ptr<Dispatch> top = startWithTop();
    auto sink = automation::makeObject<EventRecorder>();
    Advised onTop(top, kDocumentEventsIid, sink.get());
    // The handler reads the selection from inside the event, and on the first event selects
    // one more object, whose event arrives while both calls are still running.
    std::vector<Names> seen;
    sink->handler = [&](DispId id, const std::vector<Variant>&) {
        ASSERT_EQ(id, event::kSelectionChange);
        Ptr<Dispatch> doc = get(client(), app::kActiveDocument).asObject();
        seen.push_back(selected(doc, kKindComponent));
        // The nested select is limited to the first event. The trace is: the outer event records
        // {U1} and selects R1, the nested event records {U1, R1}, then the outer handler records
        // its marker. The marker coming last proves that the nested event was delivered before the
        // nested call returned.
        if (seen.size() == 1) {
            call(doc, document::kSelect, kKindComponent, "R1", true);
            seen.push_back(Names{"after nested select"});
        }
    };
    const int live = Application::liveObjects();
    call(top, document::kSelect, kKindComponent, "U1", true);
    EXPECT_EQ(seen, (std::vector<Names>{{"U1"}, {"U1", "R1"}, {"after nested select"}}));
    EXPECT_EQ(selected(top, kKindComponent), (Names{"U1", "R1"}));
    // The handler takes application and document references during both events; an equal count
    // shows that they were all released again.
    EXPECT_EQ(Application::liveObjects(), live);
}

TEST_F(BoardwrightTest, PlacedAndUnplacedComponentsFollowThePlacement) {
    Ptr<Dispatch> top = startWithTop();
    auto sink = automation::makeObject<EventRecorder>();
    Advised onTop(top, kDocumentEventsIid, sink.get());
    EXPECT_EQ(components(top, true), (Names{"U1", "R2"}));
    EXPECT_EQ(components(top, false), Names{"R1"});

    Application& bw = application();
    // positionEvents is the running total since the sink was advised, not the number for the step,
    // so a step that fires nothing repeats the value before it.
    struct Step {
        std::function<designdata::Result<void>()> edit;
        Names placed;
        Names unplaced;
        int positionEvents;
    } steps[] = {
        {[&] { return bw.placeComponent(active(), "R1", 5, 5, designdata::Side::Bottom, 270); },
         {"U1", "R1", "R2"},
         {},
         1},
        {[&] { return bw.unplaceComponent(active(), "U1"); }, {"R1", "R2"}, {"U1"}, 2},
        {[&] { return bw.placeComponent(active(), "R2", 1, 2, designdata::Side::Top, 0); },
         {"R1", "R2"},
         {"U1"},
         3},  // moved
        {[&] { return bw.placeComponent(active(), "R2", 1, 2, designdata::Side::Top, 0); },
         {"R1", "R2"},
         {"U1"},
         3},  // where it stands: nothing moved
        {[&] { return bw.placeComponent(active(), "R2", 1, 2, designdata::Side::Top, 360); },
         {"R1", "R2"},
         {"U1"},
         3},  // refused: rotations are below 360
    };
    // The edit's result is dropped on purpose, since the last step is meant to be refused; its
    // effect is judged by the lists and the event count.
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        (void)steps[i].edit();
        // Lists keep the board's order and not the order of placing: R1, placed last, appears
        // between U1 and R2.
        EXPECT_EQ(components(top, true), steps[i].placed);
        EXPECT_EQ(components(top, false), steps[i].unplaced);
        // The third step moves R2 without changing either list, so only this count shows it. The
        // last step stays at 3 because a rotation of 360 is refused and not turned into 0.
        EXPECT_EQ(sink->count(event::kPositionsChange), steps[i].positionEvents);
    }
}

}  // namespace
}  // namespace qv::boardwright::test
