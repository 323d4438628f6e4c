// The edits made in the simulated layout application and the ECO journal beside the board that
// records them.

#include "BoardwrightTestSupport.h"
#include "designdata/EcoApply.h"
#include "designdata/EcoFile.h"

namespace qv::boardwright::test {
namespace {

using designdata::Side;
using Names = std::vector<std::string>;

// Makes seven edits in a row and checks them three ways: by the journal's exact text, by replaying
// that journal on a copy of the starting board, and by the events and property values a client
// gets through the dispatch interface.
TEST_F(BoardwrightTest, EditsAreJournaledAndTheJournalReplaysThem) {
    Ptr<Dispatch> top = startWithTop();
    Application& bw = application();
    Document& board = active();
    // A copy, not a reference: the edits change the document's board in place, and the replay
    // below needs the state from before them.
    const designdata::AsciiDesign before = board.board;
    // Both selections are made before the event sink is attached, so the one selection event
    // recorded later can only come from an edit.
    call(top, document::kSelect, kKindComponent, "U1", true);
    call(top, document::kSelect, kKindPin, "U1.3", true);
    auto sink = automation::makeObject<EventRecorder>();
    Advised onTop(top, kDocumentEventsIid, sink.get());

    ASSERT_TRUE(bw.renameComponent(board, "U1", "U5"));
    ASSERT_TRUE(bw.changeDecal(board, "U5", "SO14"));
    ASSERT_TRUE(bw.swapGates(board, "U5", "A", "B"));
    // Order matters here. The gate swap brought DATA to pin 1 and this moves it on to pin 2, where
    // the net check below expects it; with the two swaps reversed it would end on pin 1.
    ASSERT_TRUE(bw.swapPins(board, "U5.1", "U5.2"));
    ASSERT_TRUE(bw.placeComponent(board, "R1", 100, 200.5, Side::Top, 45));
    ASSERT_TRUE(bw.placeComponent(board, "R1", 150, 200, Side::Bottom, 180));
    ASSERT_TRUE(bw.unplaceComponent(board, "U5"));

    const std::string journal = boards + "/top.eco";
    EXPECT_EQ(board.journalPath(), journal);
    // The whole file is compared, so each edit must add exactly one line, in the order made. The
    // two placements of R1 stay separate lines, and 200.5 keeps its fraction while 100 is written
    // without one.
    EXPECT_EQ(readFile(journal),
              "*QVECO* V1\n"
              "RENPART U1 U5\n"
              "CHGDECAL U5 SO14\n"
              "SWAPGATE U5 A B\n"
              "SWAPPIN U5.1 U5.2\n"
              "PLACE R1 100 200.5 TOP 45\n"
              "PLACE R1 150 200 BOTTOM 180\n"
              "UNPLACE U5\n"
              "*END*\n");
    // The journal turns the board as it was into the board as it is.
    auto eco = designdata::readEco(journal);
    ASSERT_TRUE(eco) << eco.error();
    designdata::AsciiDesign replayed = before;
    ASSERT_TRUE(designdata::applyEco(replayed, eco.value()));
    EXPECT_EQ(designdata::writeBoard(replayed), boardText(board));

    // What the edits did, seen by a client.
    EXPECT_FALSE(get(top, document::kSaved).asBool());
    EXPECT_EQ(selected(top, kKindComponent), Names{"U5"});  // the selection follows the rename
    EXPECT_EQ(selected(top, kKindPin), Names{"U5.3"});
    EXPECT_EQ(components(top, false), Names{"U5"});
    EXPECT_EQ(designdata::findComponent(board.board, "U5")->decal, "SO14");
    // Gate A's pins 1, 2, 3 took gate B's nets, then pins 1 and 2 swapped theirs.
    EXPECT_EQ(designdata::findNet(board.board, "DATA")->pins,
              (std::vector<designdata::PinRef>{{"U5", "2"}, {"R2", "1"}}));
    // Seven edits give five events: the rename raises two, the three placement edits one each, and
    // the decal change and the two swaps none.
    EXPECT_EQ(sink->events, (std::vector<DispId>{
                                event::kSelectionChange,  // renamed
                                event::kPositionsChange,  // the placed list names U5
                                event::kPositionsChange,  // R1 placed
                                event::kPositionsChange,  // R1 moved
                                event::kPositionsChange,  // U5 unplaced
                            }));
}

TEST_F(BoardwrightTest, RefusedEditsLeaveBoardAndJournalAsTheyWere) {
    startWithTop();
    Application& bw = application();
    Document& board = active();
    // One accepted edit comes first so that a journal exists on disk; both snapshots are taken
    // after it.
    ASSERT_TRUE(bw.changeDecal(board, "R1", "R1206"));
    const std::string journal = board.journalPath();
    const std::string journalBefore = readFile(journal);
    const std::string boardBefore = boardText(board);

    struct Case {
        const char* what;
        std::function<designdata::Result<void>()> edit;
    } cases[] = {
        {"a name in use", [&] { return bw.renameComponent(board, "U1", "R1"); }},
        {"an unknown component", [&] { return bw.changeDecal(board, "Q1", "SOT23"); }},
        {"pins of different swap codes", [&] { return bw.swapPins(board, "U1.1", "U1.3"); }},
        {"pins of no swap code", [&] { return bw.swapPins(board, "R1.1", "R1.2"); }},
        {"gates of a one-gate part", [&] { return bw.swapGates(board, "R1", "A", "B"); }},
        {"a gate that is not a letter", [&] { return bw.swapGates(board, "U1", "A", "1"); }},
        {"an unknown component placed",
         [&] { return bw.placeComponent(board, "Q1", 0, 0, Side::Top, 0); }},
    };
    // Every case is compared with the same snapshots, so a refused edit that changed anything
    // would also show up in the cases after it.
    for (const Case& c : cases) {
        designdata::Result<void> result = c.edit();
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(bw.lastError, result.error()) << c.what;
        EXPECT_EQ(readFile(journal), journalBefore) << c.what;
        EXPECT_EQ(boardText(board), boardBefore) << c.what;
    }

    // A journal that cannot be written refuses the edit too, so the two never disagree.
    std::filesystem::remove(journal);
    // A directory under the journal's name cannot be opened as a file for writing. The file has to
    // be removed first, because the directory needs its name.
    std::filesystem::create_directory(journal);
    EXPECT_FALSE(bw.changeDecal(board, "R2", "R1206"));
    EXPECT_EQ(boardText(board), boardBefore);
}

// The new line goes in just before the end marker, and what follows the marker stays. Existing CR
// LF endings are kept although the added line ends in LF alone, and a last line without a newline
// gets one before anything is added.
TEST_F(BoardwrightTest, AnExistingJournalKeepsItsLinesAndAnUntitledBoardKeepsNone) {
    const std::string journal = boards + "/top.eco";
    struct Case {
        const char* what;
        std::string before;
        std::string after;  // empty: the edit is refused
    } cases[] = {
        {"a journal", "*QVECO* V1\n*FROM* Boardwright\nSETATTR U1 Value 74HC00\n*END*\n",
         "*QVECO* V1\n*FROM* Boardwright\nSETATTR U1 Value 74HC00\nUNPLACE R2\n*END*\n"},
        {"lines after its end", "*QVECO* V1\r\nADDNET X\r\n*END*\r\nnotes\n",
         "*QVECO* V1\r\nADDNET X\r\nUNPLACE R2\n*END*\r\nnotes\n"},
        {"no end yet", "*QVECO* V1\nADDNET X", "*QVECO* V1\nADDNET X\nUNPLACE R2\n*END*\n"},
        {"a file that is no ECO", "some notes\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is in place before the application starts, so the edit meets a journal it did
        // not create.
        writeFile(journal, c.before);
        startWithTop();
        designdata::Result<void> edited = application().unplaceComponent(active(), "R2");
        EXPECT_EQ(static_cast<bool>(edited), !c.after.empty()) << edited.error();
        EXPECT_EQ(readFile(journal), c.after.empty() ? c.before : c.after);
    }
    // What the journal says is what a reader of it sees.
    auto eco = designdata::readEco(journal);
    // The last round was refused, so its plain notes are still at this path, and the reader turns
    // them down as the edit did.
    ASSERT_FALSE(eco);
    writeFile(journal, cases[1].after);
    eco = designdata::readEco(journal);
    ASSERT_TRUE(eco) << eco.error();
    // ADDNET and UNPLACE are the two changes; the header, the end marker and the notes after it do
    // not count.
    EXPECT_EQ(eco.value().changes.size(), 2u);

    Application& bw = application();

    // An untitled board has nowhere to keep a journal: its edits are made all the same.
    std::shared_ptr<Document> untitled = bw.newBoard();
    writeFile(dir.file("in.asc"), std::string(kDesignFirstLine) +
                                      "\n*UNITS* MILS\n*PARTTYPES*\nPARTTYPE RES0805 R0805\n"
                                      "GATE 0\nPIN 1 0 1\nPIN 2 0 2\n*PARTS*\nR1 RES0805 R0805\n"
                                      "*END*\n");
    ASSERT_TRUE(bw.importAscii(*untitled, dir.file("in.asc"))) << bw.lastError;
    EXPECT_TRUE(bw.renameComponent(*untitled, "R1", "R7"));
    // Neither the import nor the rename gives the board a journal path, and the empty path does
    // not make the rename fail.
    EXPECT_EQ(untitled->journalPath(), "");
    EXPECT_EQ(designdata::findComponent(untitled->board, "R7")->partType, "RES0805");
}

}  // namespace
}  // namespace qv::boardwright::test
