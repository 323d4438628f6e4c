/*
 * Checks the stored byte form of part type records in both directions. The caller asks encodedSize
 * for the length, gives encode a buffer of that size and a key, and decode turns the bytes back
 * into a record. A fixed header of 186 bytes holds the counts, which tell how many attributes,
 * gates, pins, signal pins, alphanumeric names, pin name texts and decal names follow, in that
 * order. Numbers are stored low byte first and text fields are padded with zeros.
 */
#include "libtext/RecordEncoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Assert.h"

namespace qv::libtext {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected encodings are written out here field by field from the stored layout, not through
// the encoder's own helpers.
void put(Bytes& b, std::string_view text, std::size_t width) {
    // Pads with zeros up to the width and would cut a longer text.
    std::string s(text);
    s.resize(width, '\0');
    b.insert(b.end(), s.begin(), s.end());
}
void put16(Bytes& b, int v) {
    // Low byte first; a negative value keeps its two's complement bits, so -2 becomes fe ff.
    b.push_back(static_cast<std::uint8_t>(v & 0xff));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void put32(Bytes& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) {
        // Shifting the unsigned value gives the bit pattern of negative numbers too.
        b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff));
    }
}

Bytes encodeAll(PartTypeRecord& r, std::string_view key) {
    // The buffer starts as 0xEE, so a padding byte that encode failed to write would show up in
    // the comparison.
    Bytes out(encodedSize(r), 0xEE);
    EXPECT_EQ(encode(r, key, out), 0);
    return out;
}

TEST(RecordEncoding, OneDecalAndNothingElseIs227Bytes) {
    auto r = std::make_unique<PartTypeRecord>();
    ASSERT_EQ(r->addDecalName("DIP14"), RecordFill::Ok);
    // 41 for the key, 1 for the units, five counts or fields of 2, 2 single bytes, 4 for the
    // family and 128 for the text make 186; one decal name adds 41.
    EXPECT_EQ(encodedSize(*r), 227u);

    Bytes expected;
    put(expected, "KEY1", 41);
    expected.push_back('I');
    put16(expected, 0);     // headerField10
    put16(expected, 0);     // alphanumeric pins
    put16(expected, 0);     // signal pins
    put16(expected, 0);     // gates
    put16(expected, 0);     // attributes
    expected.push_back(1);  // decals
    expected.push_back(0);  // headerField9
    put(expected, "UND", 4);
    put(expected, "", 128);
    put(expected, "DIP14", 41);
    EXPECT_EQ(encodeAll(*r, "KEY1"), expected);
    EXPECT_EQ(std::string(r->name.data()), "KEY1") << "the record takes the entry's key";
}

TEST(RecordEncoding, KeyGivenAsAViewOfTheRecordsOwnName) {
    auto r = std::make_unique<PartTypeRecord>();
    ASSERT_EQ(r->setName("74LS00"), RecordFill::Ok);
    ASSERT_EQ(r->addAttribute("VALUE", std::string_view()), RecordFill::Ok);  // empty, null view
    // The key points into the very field that encode overwrites with the key, so clearing the
    // field before copying would lose it.
    Bytes out = encodeAll(*r, std::string_view(r->name.data()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())), "74LS00");
    EXPECT_EQ(std::string(r->name.data()), "74LS00");
}

TEST(RecordEncoding, EveryPartInItsPlace) {
    auto r = std::make_unique<PartTypeRecord>();
    r->units = 'M';
    r->headerField10 = -2;
    // Above 127, so a mix-up of signed and unsigned bytes would be noticed.
    r->headerField9 = 200;
    r->setLogicFamily("TTL");
    ASSERT_EQ(r->setAtLineText("?4LS 74F"), RecordFill::Ok);
    ASSERT_EQ(r->addDecalName("DIP14"), RecordFill::Ok);
    ASSERT_EQ(r->addDecalName("SO14"), RecordFill::Ok);
    ASSERT_EQ(r->addAttribute("VALUE", "10K"), RecordFill::Ok);
    ASSERT_EQ(r->addGate(2, 1), RecordFill::Ok);
    ASSERT_EQ(r->addGateName("G1"), RecordFill::Ok);
    ASSERT_EQ(r->addPin(1, 3, 'S', "A"), RecordFill::Ok);
    ASSERT_EQ(r->addPin(2, 0, 'U', ""), RecordFill::Ok);
    ASSERT_EQ(r->addGate(1, 255), RecordFill::Ok);
    ASSERT_EQ(r->addPin(300, 1, 'O', "QQ"), RecordFill::Ok);
    ASSERT_EQ(r->addSignalPin(14, 381000, "VCC"), RecordFill::Ok);
    ASSERT_EQ(r->addAlphaPinName("A1"), RecordFill::Ok);

    Bytes e;
    put(e, "\\00", 41);
    e.push_back('M');
    put16(e, -2);
    put16(e, 1);
    put16(e, 1);
    put16(e, 2);
    put16(e, 1);
    e.push_back(2);
    e.push_back(200);
    put(e, "TTL", 4);
    put(e, "?4LS 74F", 128);
    ASSERT_EQ(e.size(), kEncodedHeaderSize);
    // Nine characters plus the zero added by the width of 10. The literal is split so that \x01
    // does not swallow the digits after it.
    put(e,
        std::string("VALUE\x01"
                    "10K",
                    9),
        10);
    // gates: pinCount, swapType, nameCount
    put16(e, 2);
    e.push_back(1);
    e.push_back(1);
    put16(e, 1);
    e.push_back(255);
    e.push_back(0);
    // pins: number, nameOffset, swap, type
    put16(e, 1);
    put16(e, 0);
    e.push_back(3);
    e.push_back('S');
    put16(e, 2);
    // An unnamed pin is stored with offset -1, the bytes ff ff.
    put16(e, -1);
    e.push_back(0);
    e.push_back('U');
    put16(e, 300);
    // The first name, "A" with its zero, takes two bytes, so "QQ" starts at offset 2. Offsets run
    // on across gates.
    put16(e, 2);
    e.push_back(1);
    e.push_back('O');
    // signal pin
    put16(e, 14);
    // Two zero bytes after the pin number put the dimension at offset 4 of the 56-byte entry.
    put16(e, 0);
    put32(e, 381000);
    put(e, "VCC", 48);
    put(e, "A1", 5);
    // Both names with their zeros, copied as one block.
    put(e, std::string("A\0QQ\0", 5), 5);
    put(e, "DIP14", 41);
    put(e, "SO14", 41);
    put(e, "G1", 41);

    // Header, attribute, 2 gates of 4, 3 pins of 6, one signal pin, one alphanumeric name, the pin
    // name text, and 3 names of 41 for two decals and one gate name.
    EXPECT_EQ(encodedSize(*r), 186u + 10 + 8 + 18 + 56 + 5 + 5 + 123);
    EXPECT_EQ(encodeAll(*r, "\\00"), e);
}

TEST(RecordEncoding, GateOfFourPinsWithTwoNames) {
    auto r = std::make_unique<PartTypeRecord>();
    ASSERT_EQ(r->addGate(4, 0), RecordFill::Ok);
    ASSERT_EQ(r->addGateName("N1"), RecordFill::Ok);
    ASSERT_EQ(r->addGateName("N2"), RecordFill::Ok);
    for (int p = 1; p <= 4; ++p) {
        ASSERT_EQ(r->addPin(static_cast<std::int16_t>(p), 0, 'U', ""), RecordFill::Ok);
    }
    // 4 for the gate, 24 for its pins, 82 for its names; unnamed pins add no name bytes.
    EXPECT_EQ(encodedSize(*r), 186u + 4 + 24 + 82);
}

TEST(RecordEncoding, CountsSetByHandNeverReachPastTheTables) {
    // Writes the counts directly, past the checks of the add methods. Encoding has to hold them to
    // the table sizes: 500 gates count as kMaxGates and -3 signal pins as none.
    auto r = std::make_unique<PartTypeRecord>();
    r->gateCount = 500;
    r->signalPinCount = -3;
    r->alphaPinCount = 32767;
    r->decalCount = 100;
    r->attributeCount = 9;  // no strings at all in the area: walked to its end
    r->gates[0].pinCount = 30000;
    r->gates[0].nameCount = 100;
    const std::size_t size = encodedSize(*r);
    EXPECT_EQ(size, kEncodedHeaderSize + 9 /* nine empty strings */ +
                        2048 /* offset 0 counts as a name: one empty string per pin */ +
                        4u * kMaxGates + 6u * kMaxPins + 5u * kMaxAlphaPins +
                        41u * (kMaxDecals + kMaxGateNames));
    Bytes out(size);
    // Size and encoding must limit the counts in the same way, or the buffer would not match what
    // is written.
    EXPECT_EQ(encode(*r, "K", out), 0);

    Bytes tooSmall(10);
    std::vector<std::string> reports;
    auto old = platform::setAssertHook([&](const std::string& l) { reports.push_back(l); });
    // A buffer below the needed size gives -2 and one assert report.
    EXPECT_EQ(encode(*r, "K", tooSmall), -2);
    platform::setAssertHook(old);
    EXPECT_EQ(reports.size(), 1u);
}

TEST(RecordEncoding, DecodeGivesBackWhatWasEncoded) {
    auto r = std::make_unique<PartTypeRecord>();
    r->units = 'M';
    r->headerField9 = 7;
    r->setLogicFamily("CMO");
    ASSERT_EQ(r->setAtLineText("?4LS"), RecordFill::Ok);
    ASSERT_EQ(r->addDecalName("DIP14"), RecordFill::Ok);
    ASSERT_EQ(r->addAttribute("VALUE", "10K"), RecordFill::Ok);
    ASSERT_EQ(r->addGate(2, 3), RecordFill::Ok);
    ASSERT_EQ(r->addGateName("GN"), RecordFill::Ok);
    ASSERT_EQ(r->addPin(1, 0, 'S', "A"), RecordFill::Ok);
    ASSERT_EQ(r->addPin(2, 1, 'O', ""), RecordFill::Ok);
    ASSERT_EQ(r->addSignalPin(7, 190500, "GND"), RecordFill::Ok);
    ASSERT_EQ(r->addAlphaPinName("A1"), RecordFill::Ok);
    Bytes bytes = encodeAll(*r, "\\00");

    auto back = std::make_unique<PartTypeRecord>();
    ASSERT_EQ(decode(bytes, *back), 0);
    // Comparing a second encoding with the first covers all stored fields at once; the checks
    // below then look at single values.
    Bytes again = encodeAll(*back, "\\00");
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(back->pinName(back->pins[0]), "A");
    EXPECT_EQ(back->pins[1].nameOffset, -1);
    EXPECT_EQ(std::string(back->gateDecalNames[0][0].data()), "GN");
    EXPECT_EQ(back->signalPins[0].dimension, 190500);
}

TEST(RecordEncoding, DecodeRefusesBrokenBodies) {
    auto r = std::make_unique<PartTypeRecord>();
    ASSERT_EQ(r->addAttribute("A", "B"), RecordFill::Ok);
    ASSERT_EQ(r->addGate(1, 0), RecordFill::Ok);
    ASSERT_EQ(r->addPin(1, 0, 'U', "P"), RecordFill::Ok);
    Bytes good = encodeAll(*r, "K");
    auto out = std::make_unique<PartTypeRecord>();
    ASSERT_EQ(decode(good, *out), 0);

    // Every proper prefix, the empty one included, must be refused, so decode may not read a part
    // before checking that enough bytes are left.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        Bytes shorter(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(decode(shorter, *out), -1) << "cut at " << cut;
    }
    Bytes longer = good;
    // One byte too many is refused as well: the counts have to account for the whole body.
    longer.push_back(0);
    EXPECT_EQ(decode(longer, *out), -1);
    Bytes badCount = good;
    // The gate count follows the key (41), the units (1) and three 2-byte fields: 41 + 1 + 6 = 48.
    badCount[48] = 101;  // gate count beyond the table
    EXPECT_EQ(decode(badCount, *out), -1);
    Bytes negative = good;
    // The attribute takes 4 bytes after the header. The pin count was 1, so with ff as its high
    // byte it reads as ff01, which is -255.
    negative[186 + 4 + 1] = 0xff;  // after the attribute: high byte of the gate pin count
    EXPECT_EQ(decode(negative, *out), -1);
}

}  // namespace
}  // namespace qv::libtext
