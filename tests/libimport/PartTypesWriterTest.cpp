// Part types written as text read back into the same stored bytes; records that have no such
// text are found out.

#include "libimport/PartTypesWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "libimport/LineReader.h"
#include "libimport/PartTypesReader.h"
#include "libtext/RecordEncoding.h"

namespace qv::libimport {
namespace {

// Parses one version 3 item that is expected to be accepted. Failures are reported with EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<libtext::PartTypeRecord> read(std::string text) {
    auto record = std::make_unique<libtext::PartTypeRecord>();
    std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
    LineReader lines(f);
    ItemProblem problem;
    EXPECT_TRUE(lines.readLine().has_value());
    EXPECT_EQ(parsePartType(lines, 3, *record, problem), kReaderStored) << problem.message;
    std::fclose(f);
    return record;
}

// The buffer gets the size encodedSize asks for, and the record's own name serves as the key.
std::vector<std::uint8_t> encoded(libtext::PartTypeRecord& r) {
    std::vector<std::uint8_t> bytes(libtext::encodedSize(r));
    const std::string key = r.name.data();
    EXPECT_EQ(libtext::encode(r, key, bytes), 0);
    return bytes;
}

TEST(PartTypesWriter, WritesTheItemInTheReadersForm) {
    auto r = read(
        "\\00 DIP14:SO14 I TTL 2 1 1 2 4 -3\n"
        "@?4LS 74F\n"
        "\"Say \"\"hi\"\"\" there\n"
        "G:NAND 1 3\n"
        "1.1.L.A 2.1.L 3.0.S.Y\n"
        "SIGPIN 14 12.5 VCC\n"
        "A1 B2\n");
    // The input is already in the writer's form, so the text must come back unchanged. The
    // attribute count of 2 includes the "@" line, which the record stores apart from its
    // attributes.
    EXPECT_EQ(formatPartType(*r),
              "\\00 DIP14:SO14 I TTL 2 1 1 2 4 -3\n"
              "@?4LS 74F\n"
              "\"Say \"\"hi\"\"\" there\n"
              "G:NAND 1 3\n"
              "1.1.L.A 2.1.L 3.0.S.Y\n"
              "SIGPIN 14 12.5 VCC\n"
              "A1 B2\n");
}

TEST(PartTypesWriter, ItemsReadBackIntoTheSameBytes) {
    std::string pins;
    for (int i = 1; i <= 40; ++i) {
        pins += std::to_string(i) + ".0.B.P" + std::to_string(i) + " ";
    }
    // These items need not be in the writer's own form, so the stored bytes are compared and not
    // the text. For example 0.0005 mils is stored as 19, and the written number only has to give
    // 19 again.
    const std::vector<std::string> items = {
        "P D I",
        "P : I",  // no decal at all
        "M1 D m CMOS 1 0 2 0 255 32767\n\"\" \nSIGPIN 1 0.00001 A\nSIGPIN 2 6.35 B",
        "G D I T 0 4\nG7 2\n1.3 2.4\nS0 1\n9.0.Z\nG3 -1\nG:X:Y 2 0",
        "BIG D I T 0 1\nG0 40\n" + pins,
        "SIG D I T 0 0 2\nSIGPIN 5 0.0005 GND\nSIGPIN 6 249.99999 VCC",
    };
    for (const std::string& item : items) {
        auto r = read(item + "\n");
        std::string text = formatPartType(*r);
        const std::string key = r->name.data();
        EXPECT_TRUE(readsBackAs(text, key, encoded(*r))) << item << "\n--\n" << text;
    }
}

TEST(PartTypesWriter, RecordsWithoutAFaithfulTextAreRefused) {
    auto lower = read("P D I\n");
    // Taken before the record is altered, for the last check of this test.
    std::vector<std::uint8_t> bytes = encoded(*lower);
    lower->decalNames[0][0] = 'd';  // reading would upper-case it
    // The record is encoded again after the change, so the two sides differ only because reading
    // turns d into D.
    EXPECT_FALSE(readsBackAs(formatPartType(*lower), "P", encoded(*lower)));

    // 128 attribute lines do not fit the attribute count's 8 signed bits.
    auto many = read("P D I\n");
    // The record itself accepts all 128; it is the header's count that cannot express them, as 128
    // is read as a negative number and means no attributes.
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(many->addAttribute("N" + std::to_string(i), "v"), libtext::RecordFill::Ok);
    }
    EXPECT_FALSE(readsBackAs(formatPartType(*many), "P", encoded(*many)));

    // A name the import would take for the end of the file.
    auto end = read("*END*X D I\n");
    EXPECT_FALSE(readsBackAs(formatPartType(*end), "*END*X", encoded(*end)));
    // The unchanged record does read back.
    auto plain = read("P D I\n");
    EXPECT_TRUE(readsBackAs(formatPartType(*plain), "P", bytes));
}

}  // namespace
}  // namespace qv::libimport
