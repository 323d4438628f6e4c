/*
 * Checks the change list format and its application to a board. A list is parsed from text or
 * built in code, then applied in order to one design, each change seeing the result of those
 * before it; if one fails, the whole list is undone. Effects are measured by writing the board
 * before and after and comparing the lines, which also reveals side effects in sections the change
 * does not name. Messages from applying a list carry the line of the change, so the fixed header
 * lines that the helpers put in front determine the numbers expected here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Fixtures.h"
#include "designdata/AsciiFile.h"
#include "designdata/EcoApply.h"
#include "designdata/EcoFile.h"

namespace qv::designdata {
namespace {

namespace fx = fixtures;

// Holds one change of each kind these tests use, already in the form the writer produces, so it
// can be compared directly with the output. The raw string needs its own delimiter because the
// text contains a closing parenthesis followed by a double quote, which would end a plain one. The
// names need not fit any design, as reading checks form only.
constexpr const char* kEcoText = R"eco(*QVECO* V1
*FROM* ViewDraw
*TO* Boardwright
RENPART U1 U5
CHGPART U2 74HCT00
CHGDECAL U2 SO14
ADDPART U9 7400 DIP14
DELPART R7
ADDNET N$40
DELNET N$12
RENNET DATA0 D0
CONNECT D0 U9.1
DISCONNECT CLK U3.2
SWAPPIN U1.1 U1.2
SWAPGATE U1 A B
SETATTR U5 Value "74HC00 (new)"
DELATTR U5 Comment
PLACE U5 1200.5 -800 TOP 90
UNPLACE R1
*END*
)eco";

TEST(EcoFile, ReadsAndWritesEveryChange) {
    Result<Eco> eco = parseEco(kEcoText, "top.eco");
    ASSERT_TRUE(eco.ok()) << eco.error();
    EXPECT_EQ(eco.value().from, "ViewDraw");
    EXPECT_EQ(eco.value().to, "Boardwright");
    ASSERT_EQ(eco.value().changes.size(), 16u);
    const EcoChange& attr = eco.value().changes[12];
    EXPECT_EQ(attr.kind, EcoKind::SetAttr);
    EXPECT_EQ(attr.operands, (std::vector<std::string>{"U5", "Value", "74HC00 (new)"}));
    EXPECT_EQ(attr.line, 16);
    EXPECT_EQ(writeEco(eco.value()), kEcoText);

    // Without *FROM* and *TO*; comments and blank lines skipped; nothing read after *END*.
    Result<Eco> bare =
        parseEco("*QVECO* V1\r\n# a journal\r\n\r\nADDNET X\r\n*END*\r\nJUNK \"\n", "j.eco");
    ASSERT_TRUE(bare.ok()) << bare.error();
    EXPECT_FALSE(bare.value().from.has_value());
    // Comments and blank lines are not stored, so they are missing from the output, and the absent
    // *FROM* and *TO* are not invented.
    EXPECT_EQ(writeEco(bare.value()), "*QVECO* V1\nADDNET X\n*END*\n");
    EXPECT_EQ(ecoLineOf(bare.value(), 0), 4);

    Eco made;
    made.to = "Boardwright";
    // A line of 0 marks a change made in code. Its line is then worked out as the one it would
    // have when written, which depends on whether *FROM* and *TO* are set.
    made.changes = {{EcoKind::AddNet, {"A"}, 0}, {EcoKind::DelNet, {"B"}, 0}};
    EXPECT_EQ(ecoLineOf(made, 1), 4);  // header, *TO*, ADDNET, DELNET
}

TEST(EcoFile, ReadingRefusesFaultsWithFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Operands are checked for form while reading: none may be empty where a name is needed, a pin
    // needs a number after the dot, gates are capital letters, a rotation stays below 360 and
    // coordinates take no exponent. Keywords must match in case. Unlike a design text, a change
    // list must end with *END*, so a cut-off list is refused and not applied in part.
    const Case cases[] = {
        {"*QVECO* V2\n*END*\n", "e.eco:1: the first line is not \"*QVECO* V1\""},
        {"", "e.eco:1: the first line is not"},
        {"*QVECO* V1\nADDNET X\n", "e.eco:2: the file ends without *END*"},
        {"*QVECO* V1\nMOVE U1\n*END*\n", "e.eco:2: unknown change \"MOVE\""},
        {"*QVECO* V1\naddnet X\n*END*\n", "e.eco:2: unknown change \"addnet\""},
        {"*QVECO* V1\nRENPART U1\n*END*\n", "e.eco:2: expected \"RENPART <old> <new>\""},
        {"*QVECO* V1\nRENPART U1 \"\"\n*END*\n", "e.eco:2: expected \"RENPART <old> <new>\""},
        {"*QVECO* V1\nCONNECT CLK U1\n*END*\n", "expected \"CONNECT <net> <refdes>.<pin>\""},
        {"*QVECO* V1\nSWAPPIN U1.1 U1.\n*END*\n",
         "expected \"SWAPPIN <refdes>.<pin> <refdes>.<pin>\""},
        {"*QVECO* V1\nSWAPGATE U1 A b\n*END*\n", "expected \"SWAPGATE <refdes> <gate> <gate>\""},
        {"*QVECO* V1\nPLACE U1 1 2 TOP 360\n*END*\n",
         "expected \"PLACE <refdes> <x> <y> TOP|BOTTOM <rotation>\""},
        {"*QVECO* V1\nPLACE U1 1 2 top 0\n*END*\n", "expected \"PLACE"},
        {"*QVECO* V1\nPLACE U1 1e3 2 TOP 0\n*END*\n", "expected \"PLACE"},
        {"*QVECO* V1\nUNPLACE U1 now\n*END*\n", "expected \"UNPLACE <refdes>\""},
        {"*QVECO* V1\nADDNET X\n*FROM* a\n*END*\n",
         "e.eco:3: *FROM* is given twice or after a change"},
        {"*QVECO* V1\n*TO* a\n*TO* b\n*END*\n", "e.eco:3: *TO* is given twice"},
        {"*QVECO* V1\n*FROM* a b\n*END*\n", "e.eco:2: expected \"*FROM* <tool>\""},
        {"*QVECO* V1\nSETATTR U1 A \"x\n*END*\n", "e.eco:2: a double quote is not closed"},
    };
    for (const Case& c : cases) {
        Result<Eco> eco = parseEco(c.text, "e.eco");
        ASSERT_FALSE(eco.ok()) << c.text;
        EXPECT_NE(eco.error().find(c.message), std::string::npos)
            << "got: " << eco.error() << "\nwanted: " << c.message;
    }
}

// The fixture design as a board, with one more part type whose gates differ in swap type.
AsciiDesign fixtureBoard() {
    std::string text = fx::kAscii;
    // The replacement stops before the newline, so every later line keeps its number and only the
    // kind of file changes.
    text.replace(0, text.find('\n'), kBoardFirstLine);
    Result<AsciiDesign> board = parseAsciiDesign(text, fx::kDesignFirstLine, "top.pcb");
    EXPECT_TRUE(board.ok()) << board.error();
    if (!board.ok()) {
        return {};
    }
    AsciiDesign d = board.value();
    // MIX has four gates of one pin each, A to D, with swap types 1, 2, 0 and 0. A and B differ in
    // type; C and D agree, but in type 0, which does not permit a swap. That gives the refusal
    // table both reasons with equal pin counts.
    d.partTypes.push_back(
        {"MIX",
         {"M"},
         {{1, {{"1", 0, "a"}}}, {2, {{"2", 0, "b"}}}, {0, {{"3", 0, "c"}}}, {0, {{"4", 0, "d"}}}},
         {},
         0});
    d.components.push_back({"Q1", "MIX", "M", 0});
    return d;
}

Result<void> applyText(AsciiDesign& board, const std::string& changes) {
    Result<Eco> eco =
        parseEco("*QVECO* V1\n*FROM* ViewDraw\n*TO* Boardwright\n" + changes + "*END*\n", "t.eco");
    EXPECT_TRUE(eco.ok()) << eco.error();
    // A list that does not parse comes back as an error without touching the board, and the
    // failure is recorded above, so a test expecting a refusal cannot pass on a mistyped list.
    return eco.ok() ? applyEco(board, eco.value()) : Result<void>(Error{eco.error()});
}

// The lines of `before` that `after` lost ("-") and gained ("+"), counted as multisets.
std::vector<std::string> lineChanges(const std::string& before, const std::string& after) {
    auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        // `set_difference` requires sorted ranges. Sorting also discards the position of a line,
        // so a change that merely reorders lines yields an empty result.
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    std::vector<std::string> a = split(before), b = split(after), lost, gained, out;
    // Repeated lines are counted: one that occurs twice before and once after is reported as lost
    // once.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lost));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(gained));
    for (const std::string& l : lost) {
        out.push_back("-" + l);
    }
    for (const std::string& l : gained) {
        out.push_back("+" + l);
    }
    return out;
}

TEST(EcoApply, EachChangeDoesWhatItSays) {
    struct Case {
        const char* change;
        std::vector<std::string> lines;  // sorted: lost lines first, then gained ones
    };
    // A rename must reach every place that holds the name: part, placement, pins and attribute.
    // SWAPGATE U1 A B pairs pins 1, 2, 3 with 4, 5, 6, so CLK moves from 1 to 4, DATA0 from 4 to 1
    // and OUT from 3 to 6. SWAPPIN with an unconnected pin 2 simply moves CLK there. Removing R2
    // leaves DATA0 in place with its remaining pin.
    const Case cases[] = {
        {"RENPART U1 U5",
         {"-U1 1200 800 TOP 90", "-U1 7400 DIP14", "-U1 Value 74HC00", "-U1.1 R1.2", "-U1.14",
          "-U1.3", "-U1.4 R2.1", "+U5 1200 800 TOP 90", "+U5 7400 DIP14", "+U5 Value 74HC00",
          "+U5.1 R1.2", "+U5.14", "+U5.3", "+U5.4 R2.1"}},
        {"CHGPART R1 RES0603", {"-R1 RES0805 R0805", "+R1 RES0603 R0805"}},
        {"CHGDECAL U1 SO14", {"-U1 7400 DIP14", "+U1 7400 SO14"}},
        {"ADDPART C1 RES0603 R0603", {"+C1 RES0603 R0603", "+C1 UNPLACED"}},
        {"DELPART R2", {"-R2 -50.25 0 BOTTOM 180.5", "-R2 RES0805 R0805", "-U1.4 R2.1", "+U1.4"}},
        {"ADDNET N$40", {"+NET N$40"}},
        {"DELNET OUT", {"-NET OUT", "-U1.3"}},
        {"RENNET DATA0 D0", {"-NET DATA0", "+NET D0"}},
        {"CONNECT OUT U1.2", {"-U1.3", "+U1.3 U1.2"}},
        {"DISCONNECT CLK R1.2", {"-U1.1 R1.2", "+U1.1"}},
        {"SWAPPIN U1.1 U1.2", {"-U1.1 R1.2", "+U1.2 R1.2"}},
        {"SWAPGATE U1 A B",
         {"-U1.1 R1.2", "-U1.3", "-U1.4 R2.1", "+U1.1 R2.1", "+U1.4 R1.2", "+U1.6"}},
        {"SETATTR R1 Value 22k", {"-R1 Value \"10 k\"", "+R1 Value 22k"}},
        {"SETATTR R2 Tol 1%", {"+R2 Tol 1%"}},
        {"DELATTR U1 Value", {"-U1 Value 74HC00"}},
        {"PLACE R1 5 6.5 BOTTOM 270", {"-R1 UNPLACED", "+R1 5 6.5 BOTTOM 270"}},
        {"UNPLACE U1", {"-U1 1200 800 TOP 90", "+U1 UNPLACED"}},
    };
    for (const Case& c : cases) {
        // A new board for each case keeps the expected lines independent of the order of the
        // table.
        AsciiDesign board = fixtureBoard();
        const std::string before = writeBoard(board);
        Result<void> applied = applyText(board, std::string(c.change) + "\n");
        ASSERT_TRUE(applied.ok()) << c.change << ": " << applied.error();
        // The whole difference must match, so an extra line changed anywhere fails the case. The
        // expected lines have to be in byte order within each group, where "U1.1 R1.2" sorts
        // before "U1.14" because a blank comes before a digit.
        EXPECT_EQ(lineChanges(before, writeBoard(board)), c.lines) << c.change;
    }
}

TEST(EcoApply, ChangesThatDoNotFitAreRefusedAndTheDesignIsUnchanged) {
    struct Case {
        const char* change;
        const char* fault;
    };
    // Pin swaps need two different pins of one component, in the same gate and with a swap code
    // that permits it: codes 1 and 0 are refused, and so are 0 and 0. Pins 7 and 14 are signal
    // pins and belong to no gate. CHGPART U1 RES0805 fails because the new type lacks pins that
    // 7400 has, whatever nets are in use.
    const Case cases[] = {
        {"RENPART U9 U5", "there is no component U9"},
        {"RENPART U1 R1", "a component R1 exists already"},
        {"CHGPART U1 RES0805", "part type RES0805 does not have the pins of 7400"},
        {"CHGPART U1 7404", "part type 7404 is not defined"},
        {"CHGDECAL Q9 X", "there is no component Q9"},
        {"ADDPART R1 RES0805 R0805", "a component R1 exists already"},
        {"ADDPART C1 CAP C0805", "part type CAP is not defined"},
        {"DELPART Q9", "there is no component Q9"},
        {"ADDNET CLK", "a net CLK exists already"},
        {"DELNET X", "there is no net X"},
        {"RENNET CLK OUT", "a net OUT exists already"},
        {"RENNET X Y", "there is no net X"},
        {"CONNECT CLK U1.9", "U1 (7400) has no pin 9"},
        {"CONNECT CLK U1.4", "pin U1.4 is on net DATA0 already"},
        {"CONNECT X U1.2", "there is no net X"},
        {"CONNECT CLK Q9.1", "there is no component Q9"},
        {"DISCONNECT CLK U1.4", "pin U1.4 is not on net CLK"},
        {"SWAPPIN U1.1 U1.3", "pins 1 and 3 of U1 cannot be swapped (pin swap codes 1 and 0)"},
        {"SWAPPIN R1.1 R1.2", "pins 1 and 2 of R1 cannot be swapped (pin swap codes 0 and 0)"},
        {"SWAPPIN U1.1 U1.4", "pins 1 and 4 of U1 are not in one gate"},
        {"SWAPPIN U1.7 U1.14", "pins 7 and 14 of U1 are not in one gate"},
        {"SWAPPIN U1.1 U1.9", "U1 (7400) has no pin 9"},
        {"SWAPPIN U1.1 R1.2", "the two pins must be different pins of one component"},
        {"SWAPPIN U1.1 U1.1", "the two pins must be different pins of one component"},
        {"SWAPGATE U1 A C", "gates A and C are not two gates of U1 (7400)"},
        {"SWAPGATE U1 B B", "gates B and B are not two gates of U1 (7400)"},
        {"SWAPGATE R1 A B", "gates A and B are not two gates of R1 (RES0805)"},
        {"SWAPGATE Q1 A B",
         "gates A and B of Q1 cannot be swapped (swap types 1 and 2, 1 and 1 pins)"},
        {"SWAPGATE Q1 C D",
         "gates C and D of Q1 cannot be swapped (swap types 0 and 0, 1 and 1 pins)"},
        {"SETATTR Q9 A B", "there is no component Q9"},
        {"DELATTR U1 Tol", "U1 has no attribute Tol"},
        {"DELATTR Q9 Value", "there is no component Q9"},
        {"PLACE Q9 0 0 TOP 0", "there is no component Q9"},
        {"UNPLACE Q9", "there is no component Q9"},
    };
    for (const Case& c : cases) {
        AsciiDesign board = fixtureBoard();
        const std::string before = writeBoard(board);
        Result<void> applied = applyText(board, "ADDNET FIRST\n" + std::string(c.change) + "\n");
        ASSERT_FALSE(applied.ok()) << c.change;
        // The message is compared in full, including the change as text, so the way operands are
        // written back is covered too.
        EXPECT_EQ(applied.error(), "line 5: " + std::string(c.change) + ": " + c.fault);
        EXPECT_EQ(writeBoard(board), before) << c.change;  // ADDNET FIRST undone as well
    }
}

TEST(EcoApply, EachChangeSeesTheDesignTheEarlierOnesLeft) {
    AsciiDesign board = fixtureBoard();
    // The order matters at each step. Pin 2 must join N1 before the swap can put N1 on pin 1,
    // later lines must say U5 once U1 is renamed, and the name U1 is free for a new part only
    // after that rename.
    ASSERT_TRUE(applyText(board,
                          "ADDNET N1\nCONNECT N1 U1.2\nRENPART U1 U5\n"
                          "SWAPPIN U5.1 U5.2\nRENNET N1 CLK2\nADDPART U1 RES0603 R0603\n")
                    .ok());
    // The swapped pin takes the place of the old one in its net's list, so U5.2 still stands ahead
    // of R1.2.
    EXPECT_EQ(findNet(board, "CLK")->pins, (std::vector<PinRef>{{"U5", "2"}, {"R1", "2"}}));
    EXPECT_EQ(findNet(board, "CLK2")->pins, (std::vector<PinRef>{{"U5", "1"}}));
    EXPECT_EQ(findComponent(board, "U1")->partType, "RES0603");

    const std::string before = writeBoard(board);
    // The first change makes the second one wrong, since U5 has become U6 by the time CHGDECAL
    // looks for it. The rename is then undone along with it.
    Result<void> stale = applyText(board, "RENPART U5 U6\nCHGDECAL U5 SO14\n");
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error(), "line 5: CHGDECAL U5 SO14: there is no component U5");
    EXPECT_EQ(writeBoard(board), before);
}

TEST(EcoApply, SwapsMoveTheRightNets) {
    AsciiDesign board = fixtureBoard();
    // Pin 2 on OUT beside pin 3, then pins 1 and 2 (swap code 1) exchange their nets, then the
    // gates exchange theirs pin by pin: A's 1, 2, 3 with B's 4, 5, 6.
    ASSERT_TRUE(applyText(board, "CONNECT OUT U1.2\nSWAPPIN U1.1 U1.2\n").ok());
    // The board is captured by reference, so each call sees its current state and the same lambda
    // serves before and after the gate swap. A pin on no net gives "-".
    auto netOf = [&](const char* pin) {
        std::optional<NetPinPlace> place = findNetOfPin(board, {"U1", pin});
        return place ? board.nets[place->net].name : std::string("-");
    };
    // Pin 2 was on OUT and pin 1 on CLK. After the exchange OUT holds pins 1 and 3 of the same
    // gate, a case that a swap confusing nets with pins would get wrong.
    EXPECT_EQ(netOf("1"), "OUT");
    EXPECT_EQ(netOf("2"), "CLK");
    EXPECT_EQ(netOf("3"), "OUT");
    EXPECT_EQ(findNet(board, "CLK")->pins, (std::vector<PinRef>{{"U1", "2"}, {"R1", "2"}}));

    ASSERT_TRUE(applyText(board, "SWAPGATE U1 B A\n").ok());
    // Pin by pin, 1 takes DATA0 from 4, while 2 and 3 become unconnected like 5 and 6 before them;
    // 4, 5 and 6 take OUT, CLK and OUT. Pin 14 is a signal pin outside both gates and keeps VCC.
    // Naming the gates as B A gives the same exchange as A B.
    const char* expected[][2] = {{"1", "DATA0"}, {"2", "-"},   {"3", "-"},   {"4", "OUT"},
                                 {"5", "CLK"},   {"6", "OUT"}, {"14", "VCC"}};
    for (const auto& [pin, net] : expected) {
        EXPECT_EQ(netOf(pin), net) << "U1." << pin;
    }
    EXPECT_EQ(findNet(board, "DATA0")->pins, (std::vector<PinRef>{{"U1", "1"}, {"R2", "1"}}));
}

TEST(EcoApply, NeedsADesignWithPartTypesPartsAndNets) {
    Result<AsciiDesign> partsOnly =
        parseAsciiDesign("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTS*\nR1 RES R0805\n*NETS*\n",
                         fx::kDesignFirstLine, "p.asc");
    // Reading accepts this design although RES is not defined, because a design file without part
    // types has nothing to check against. Applying changes is stricter and needs that section to
    // be there.
    ASSERT_TRUE(partsOnly.ok()) << partsOnly.error();
    Eco eco;
    // Adding a net would not itself consult a part type, so the refusal below concerns the design
    // as a whole and not this change.
    eco.changes = {{EcoKind::AddNet, {"X"}, 0}};
    Result<void> applied = applyEco(partsOnly.value(), eco);
    ASSERT_FALSE(applied.ok());
    EXPECT_NE(applied.error().find("lacks the part types"), std::string::npos);

    // A change made in code with the wrong operands is refused by its form, with its line.
    AsciiDesign board = fixtureBoard();
    eco.changes = {{EcoKind::AddNet, {"X"}, 0}, {EcoKind::SwapGate, {"U1", "A"}, 0}};
    applied = applyEco(board, eco);
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error(),
              "line 3: SWAPGATE U1 A: expected \"SWAPGATE <refdes> <gate> <gate>\"");
    // ADDNET X was valid and came first, so finding no such net shows that it was undone when the
    // malformed change was refused.
    EXPECT_EQ(findNet(board, "X"), nullptr);
}

}  // namespace
}  // namespace qv::designdata
