/*
 * Fills part type records through their setters and add methods and checks the limits of their
 * fixed tables. Gates are added in order, and the pins that follow belong to the gate added last
 * until it has the number it announced. Pins of all gates share one table and one area of name
 * text, which pins refer to by offset. Refusals come back as RecordFill codes, and the tests check
 * that refused input leaves names and counts as they were.
 */
#include "libtext/PartTypeRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::libtext {
namespace {

// The record carries its tables inside itself, thousands of pins and over 32000 bytes of names, so
// it is kept off the stack.
std::unique_ptr<PartTypeRecord> newRecord() {
    return std::make_unique<PartTypeRecord>();
}

// Reads up to the first zero byte, so the field must be terminated.
std::string text(const auto& field) {
    return std::string(field.data());
}

TEST(PartTypeRecord, StartsEmptyInMilsWithUndefinedFamily) {
    auto r = newRecord();
    EXPECT_EQ(r->units, 'I');
    EXPECT_EQ(text(r->logicFamily), "UND");
    EXPECT_EQ(r->logicFamily[3], 0);
    EXPECT_EQ(r->gateCount + r->signalPinCount + r->alphaPinCount + r->attributeCount, 0);
    EXPECT_EQ(r->decalCount, 0);
    EXPECT_EQ(text(r->atLineText), "");
    EXPECT_EQ(text(r->name), "");

    // reset() brings back exactly that state after filling.
    r->setName("X");
    r->setLogicFamily("TTLX");
    ASSERT_EQ(r->addGate(1, 0), RecordFill::Ok);
    ASSERT_EQ(r->addPin(1, 0, 'U', "A"), RecordFill::Ok);
    // The record now has a name, a gate and a named pin, so reset has something to clear in the
    // counts as well as in the tables.
    r->reset();
    auto fresh = newRecord();
    EXPECT_EQ(text(r->logicFamily), "UND");
    EXPECT_EQ(r->gateCount, 0);
    EXPECT_EQ(r->pinsFilled(), 0);
    EXPECT_EQ(r->pinNameBytes(), 0u);
    EXPECT_EQ(r->pins[0].pinNumber, 0);
    EXPECT_EQ(r->pinNameText[0], 0);
}

TEST(PartTypeRecord, TextFieldsRefuseWhatDoesNotFit) {
    auto r = newRecord();
    EXPECT_EQ(r->setName(std::string(40, 'N')), RecordFill::Ok);
    EXPECT_EQ(r->setName(std::string(41, 'N')), RecordFill::TooLong);
    // An empty name is refused with the same code as one that is too long.
    EXPECT_EQ(r->setName(""), RecordFill::TooLong);
    EXPECT_EQ(text(r->name), std::string(40, 'N'));  // unchanged by the refusals

    r->setName("SHORT");
    // SHORT fills bytes 0 to 4 and its terminator byte 5. Byte 6 held an N of the 40-letter name,
    // so this proves that the rest of the field is cleared.
    EXPECT_EQ(r->name[6], 0) << "zero after the terminator";

    // The family is cut to three letters, unlike the name, which is refused when too long.
    r->setLogicFamily("ABCDEF");
    EXPECT_EQ(text(r->logicFamily), "ABC");

    // 127 characters and the terminator fill the field; one more would leave no room for the zero.
    EXPECT_EQ(r->setAtLineText(std::string(127, 'A')), RecordFill::Ok);
    EXPECT_EQ(r->setAtLineText(std::string(128, 'A')), RecordFill::TooLong);
    EXPECT_EQ(r->atLineText[127], 0);

    for (int i = 0; i < kMaxDecals; ++i) {
        ASSERT_EQ(r->addDecalName("D" + std::to_string(i)), RecordFill::Ok);
    }
    EXPECT_EQ(r->addDecalName("ONE-MORE"), RecordFill::Full);
    EXPECT_EQ(r->decalCount, 16);
    auto r2 = newRecord();
    EXPECT_EQ(r2->addDecalName(std::string(41, 'D')), RecordFill::TooLong);
    EXPECT_EQ(r2->decalCount, 0);
}

TEST(PartTypeRecord, AttributesPackUntilTheAreaIsFull) {
    auto r = newRecord();
    ASSERT_EQ(r->addAttribute("VALUE", "10K"), RecordFill::Ok);
    ASSERT_EQ(r->addAttribute("EMPTY", ""), RecordFill::Ok);
    // An entry is name, 0x01, value, zero: 5 + 1 + 3 + 1 = 10 bytes for VALUE and 5 + 1 + 0 + 1 =
    // 7 for EMPTY. The literal is split because \x01 would otherwise take the digits of 10K into
    // the escape, and the length is given because of the zeros inside.
    const std::string packed(
        "VALUE\x01"
        "10K\0EMPTY\x01\0",
        17);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->attributes.data()), 17), packed);
    EXPECT_EQ(r->attributeCount, 2);
    EXPECT_EQ(r->attributeBytes(), 17u);
    EXPECT_EQ(r->addAttribute(std::string(256, 'n'), "v"), RecordFill::TooLong);

    // Fill the rest exactly: each entry of a 254-character value takes 1 + 1 + 254 + 1 bytes.
    std::size_t room = kAttributeAreaSize - r->attributeBytes();
    // Once it has run, the loop stops with at least 257 bytes left, so room - 3 below cannot wrap
    // around.
    while (room >= 257 + 257) {
        ASSERT_EQ(r->addAttribute("A", std::string(254, 'v')), RecordFill::Ok);
        room -= 257;
    }
    std::string last(room - 3, 'z');  // "B", 0x01, value, NUL fills the area to the byte
    // One byte more than the room that is left: the entry is refused whole, and the next one,
    // exactly fitting, still goes in.
    EXPECT_EQ(r->addAttribute("B", last + "z"), RecordFill::Full);
    const int before = r->attributeCount;
    EXPECT_EQ(r->addAttribute("B", last), RecordFill::Ok);
    EXPECT_EQ(r->attributeBytes(), kAttributeAreaSize);
    // Even an empty attribute needs two bytes, its separator and its zero.
    EXPECT_EQ(r->addAttribute("", ""), RecordFill::Full);
    EXPECT_EQ(r->attributeCount, before + 1);
}

TEST(PartTypeRecord, GatesAndPinsKeepTheirOrderAndLimits) {
    auto r = newRecord();
    EXPECT_EQ(r->addPin(1, 0, 'U', ""), RecordFill::Full) << "no gate open";
    EXPECT_EQ(r->addGateName("X"), RecordFill::Invalid);

    ASSERT_EQ(r->addGate(2, 1), RecordFill::Ok);
    // A gate must have its announced pins before the next one can start, since the pins of a gate
    // lie together in the shared table.
    EXPECT_EQ(r->addGate(1, 0), RecordFill::Invalid) << "gate A still lacks its pins";
    ASSERT_EQ(r->addGateName("GA1"), RecordFill::Ok);
    ASSERT_EQ(r->addPin(3, 7, 'S', "IN"), RecordFill::Ok);
    EXPECT_EQ(r->addPin(3, 0, 'U', ""), RecordFill::Duplicate);
    // Pin numbers run from 1 to 2048, so 0 and 2049 are both refused.
    EXPECT_EQ(r->addPin(0, 0, 'U', ""), RecordFill::Invalid);
    EXPECT_EQ(r->addPin(2049, 0, 'U', ""), RecordFill::Invalid);
    EXPECT_EQ(r->addPin(4, 0, 'X', ""), RecordFill::Invalid);
    ASSERT_EQ(r->addPin(4, 0, 'U', ""), RecordFill::Ok);
    EXPECT_EQ(r->addPin(5, 0, 'U', ""), RecordFill::Full) << "gate A has its two pins";

    // A negative pin count is stored as 0 and the given swap type 9 is dropped. Such a gate waits
    // for no pins, so another can follow at once.
    ASSERT_EQ(r->addGate(-1, 9), RecordFill::Ok);  // an empty gate
    EXPECT_EQ(r->gates[1].pinCount, 0);
    EXPECT_EQ(r->gates[1].swapType, 0);

    ASSERT_EQ(r->addGate(1, 255), RecordFill::Ok);
    ASSERT_EQ(r->addPin(3, 0, 'B', "OUT"), RecordFill::Ok) << "same number, other gate";
    EXPECT_EQ(r->gateCount, 3);
    // Gate 0 has two pins and gate 1 none, so the pins of gate 2 start at index 2.
    EXPECT_EQ(r->pinStart(2), 2);
    EXPECT_TRUE(r->gateHasPin(0, 4));
    EXPECT_FALSE(r->gateHasPin(2, 4));
    // "IN" and its zero take bytes 0 to 2, so "OUT" starts at 3 and the area ends at 3 + 4 = 7
    // bytes. The unnamed pin takes no bytes and is marked with -1.
    EXPECT_EQ(r->pins[0].nameOffset, 0);
    EXPECT_EQ(r->pins[1].nameOffset, -1);
    EXPECT_EQ(r->pins[2].nameOffset, 3);
    EXPECT_EQ(r->pinName(r->pins[2]), "OUT");
    EXPECT_EQ(r->pinNameBytes(), 7u);

    for (int i = 0; i < kMaxGateNames; ++i) {
        ASSERT_EQ(r->addGateName("N" + std::to_string(i)), RecordFill::Ok);
    }
    EXPECT_EQ(r->addGateName("FIFTH"), RecordFill::Full);
    // This name is also too long, but the full table is reported first.
    EXPECT_EQ(r->addGateName(std::string(41, 'g')), RecordFill::Full);
    EXPECT_EQ(r->gates[2].nameCount, 4);
    EXPECT_EQ(text(r->gateDecalNames[0][0]), "GA1");
}

// The gate being filled answers from the numbers its pins were added with; a gate changed by
// hand since, or any other gate, from its pins themselves.
TEST(PartTypeRecord, GateHasPinAgreesWithTheGatesPins) {
    auto r = newRecord();
    ASSERT_EQ(r->addGate(3, 0), RecordFill::Ok);
    for (std::int16_t pin : {5, 2048, 1}) {
        ASSERT_EQ(r->addPin(pin, 0, 'U', ""), RecordFill::Ok);
    }
    ASSERT_EQ(r->addGate(4, 0), RecordFill::Ok);
    ASSERT_EQ(r->addPin(7, 0, 'U', ""), RecordFill::Ok);
    ASSERT_EQ(r->addPin(5, 0, 'U', ""), RecordFill::Ok);
    EXPECT_EQ(r->addPin(7, 0, 'U', ""), RecordFill::Duplicate);
    // Gate 0 is complete and gate 1 still open, so both ways of answering are asked, with numbers
    // outside the valid range among them.
    for (std::int16_t pin : {-1, 0, 1, 2, 5, 7, 2048, 2049}) {
        SCOPED_TRACE(pin);
        EXPECT_EQ(r->gateHasPin(0, pin), pin == 5 || pin == 2048 || pin == 1);
        EXPECT_EQ(r->gateHasPin(1, pin), pin == 7 || pin == 5);
    }
    // By hand: the open gate now starts one pin later, so pin 1 of the first gate is its own.
    r->gates[0].pinCount = 2;
    // The table holds 5, 2048, 1, 7, 5. With two pins for the first gate, the second starts at
    // index 2, where pin 1 lies.
    r->gates[1].pinCount = 5;
    EXPECT_TRUE(r->gateHasPin(1, 1));
    EXPECT_FALSE(r->gateHasPin(0, 1));
}

TEST(PartTypeRecord, PinTotalOverAllGatesIsLimited) {
    auto r = newRecord();
    ASSERT_EQ(r->addGate(2000, 0), RecordFill::Ok);
    // The pins have to be added, or the next gate would be refused as Invalid before the total
    // matters.
    for (int p = 1; p <= 2000; ++p) {
        ASSERT_EQ(r->addPin(static_cast<std::int16_t>(p), 0, 'U', ""), RecordFill::Ok);
    }
    // The total counts announced pins: 2000 + 49 passes 2048, while 2000 + 48 reaches it exactly.
    EXPECT_EQ(r->addGate(49, 0), RecordFill::Full);
    EXPECT_EQ(r->addGate(48, 0), RecordFill::Ok);
    EXPECT_EQ(r->addGate(2049, 0), RecordFill::Invalid);
    EXPECT_EQ(r->gateCount, 2);

    auto g = newRecord();
    for (int i = 0; i < kMaxGates; ++i) {
        // Gates without pins can follow one another directly, so this reaches the gate limit
        // alone.
        ASSERT_EQ(g->addGate(0, 0), RecordFill::Ok);
    }
    EXPECT_EQ(g->addGate(0, 0), RecordFill::Full);
}

TEST(PartTypeRecord, PinNameAreaIsLimited) {
    auto r = newRecord();
    ASSERT_EQ(r->addGate(2000, 0), RecordFill::Ok);
    const std::string name(99, 'p');  // 100 bytes with its NUL
    for (int p = 1; p <= 327; ++p) {
        ASSERT_EQ(r->addPin(static_cast<std::int16_t>(p), 0, 'U', name), RecordFill::Ok);
    }
    EXPECT_EQ(r->pinNameBytes(), 32700u);
    // 327 names of 100 bytes leave 68 free. 68 letters and a zero need 69 bytes, 67 letters and a
    // zero fit exactly.
    EXPECT_EQ(r->addPin(328, 0, 'U', std::string(68, 'x')), RecordFill::Full);
    EXPECT_EQ(r->addPin(328, 0, 'U', std::string(67, 'x')), RecordFill::Ok);
    EXPECT_EQ(r->pinNameBytes(), kPinNameAreaSize);
    EXPECT_EQ(r->pins[327].nameOffset, 32700);
    EXPECT_EQ(r->addPin(329, 0, 'U', "y"), RecordFill::Full);
    EXPECT_EQ(r->addPin(329, 0, 'U', ""), RecordFill::Ok) << "a pin without name still fits";
}

TEST(PartTypeRecord, SignalPinsAndAlphanumericNames) {
    auto r = newRecord();
    // The largest dimension and the longest name, 47 characters before the terminator, are both
    // accepted.
    EXPECT_EQ(r->addSignalPin(1, kMaxSignalDimension, std::string(47, 's')), RecordFill::Ok);
    EXPECT_EQ(r->addSignalPin(2, kMaxSignalDimension + 1, "S"), RecordFill::Invalid);
    EXPECT_EQ(r->addSignalPin(2, -1, "S"), RecordFill::Invalid);
    EXPECT_EQ(r->addSignalPin(2, 0, std::string(48, 's')), RecordFill::TooLong);
    EXPECT_EQ(r->addSignalPin(2, 0, ""), RecordFill::TooLong);
    // Signal pins are compared by number, so another name does not help.
    EXPECT_EQ(r->addSignalPin(1, 0, "VCC"), RecordFill::Duplicate);
    EXPECT_EQ(r->signalPinCount, 1);
    EXPECT_EQ(r->signalPins[0].signalName[47], 0);
    // Pin 1 is already there, so starting at 2 ends with the table exactly full.
    for (int p = 2; p <= kMaxSignalPins; ++p) {
        ASSERT_EQ(r->addSignalPin(static_cast<std::int16_t>(p), 0, "S"), RecordFill::Ok);
    }
    EXPECT_EQ(r->addSignalPin(300, 0, "S"), RecordFill::Full);

    EXPECT_EQ(r->addAlphaPinName("A12B"), RecordFill::Ok);
    EXPECT_EQ(r->addAlphaPinName("A12BC"), RecordFill::TooLong);
    EXPECT_EQ(r->addAlphaPinName("A12B"), RecordFill::Duplicate);
    EXPECT_TRUE(r->hasAlphaPinName("A12B"));
    EXPECT_EQ(r->alphaPinCount, 1);
}

}  // namespace
}  // namespace qv::libtext
