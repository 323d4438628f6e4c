/*
 * Pins down the 24-byte header and 64-byte index entry as they lie in the file, along with the
 * order and limits of keys. A built file image is decoded, checked field by field and encoded
 * again, so the two directions must agree with the image and not just with each other. The key
 * tests work on the bare 41-byte field and open no file.
 */
#include "sectionfile/LibFileFormat.h"

#include <cstring>

#include <gtest/gtest.h>

#include "sectionfile/SectionFileBuilder.h"

namespace qv::sectionfile::test {
namespace {

TEST(LibFileFormat, HeaderAndEntryDecodeFromTheFileLayout) {
    std::string bytes = SectionFileBuilder()
                            .capacity(300)
                            .generation(-5)
                            .deadBytes(70000)
                            .add({"ABC", std::string(260, 'x'), 0x40, 7})
                            .bytes();
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    LibFileHeader h = decodeHeader(raw);
    EXPECT_EQ(h.version, 3);
    EXPECT_EQ(h.capacity, 300);
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.deadBytes, 70000);
    EXPECT_EQ(h.generation, -5);

    LibFileEntry e = decodeEntry(raw + 24);
    EXPECT_EQ(e.keyView(), "ABC");
    EXPECT_EQ(e.dataLength, 260);
    EXPECT_EQ(e.flags, 0x40);
    EXPECT_EQ(e.byte63, 7);

    // Encoding gives back the same bytes.
    unsigned char again[64];
    // The array has no initial values, so a match relies on encodeEntry writing all 64 bytes.
    encodeEntry(e, again);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(again), 64), bytes.substr(24, 64));
    unsigned char head[24];
    encodeHeader(h, head);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 24), bytes.substr(0, 24));
}

TEST(LibFileFormat, KeysComparePlainlyAsUnsignedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"A", "B", -1}, {"AB", "A", 1},       {"abc", "ABC", 1},
        {"X", "X", 0},  {"\x7f", "\x80", -1},  // bytes above 127 sort last, not first
        {"", "A", -1},
    };
    for (const Case& c : cases) {
        char a[41] = {}, b[41] = {};
        std::strcpy(a, c.a);
        std::strcpy(b, c.b);
        int r = compareKeys(a, b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    // A field with no terminator is bounded by its 41 bytes.
    char full[41], shorter[41] = {};
    std::memset(full, 'Z', sizeof full);
    std::memset(shorter, 'Z', 40);
    // The first 40 bytes are equal, so the last one decides: 'Z' against the terminator.
    EXPECT_GT(compareKeys(full, shorter), 0);
}

TEST(LibFileFormat, SetKeyRefusesWhatTheFieldCannotHold) {
    LibFileEntry e;
    EXPECT_TRUE(e.setKey(std::string(40, 'K')));
    EXPECT_EQ(e.key[40], '\0');
    EXPECT_FALSE(e.setKey(std::string(41, 'K')));
    // The explicit length keeps the inner zero; without it the string would end at "A" and be a
    // valid key.
    EXPECT_FALSE(e.setKey(std::string("A\0B", 3)));
    EXPECT_EQ(e.keyView(), std::string(40, 'K'));  // unchanged by the refusals
    EXPECT_TRUE(e.setKey("AB"));
    // Bytes 2 to 39 still held K from the longer key, so setKey must clear the rest of the field
    // and not just add a terminator.
    for (int i = 2; i < 41; ++i) {
        EXPECT_EQ(e.key[i], '\0');
    }
}

}  // namespace
}  // namespace qv::sectionfile::test
