// The field scanner's numbers and the upper-casing of line prefixes, against plain reference
// versions of the rules.

#include "libimport/LineScanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qv::libimport {
namespace {

TEST(LineScanner, ShortNumbersSaturateAtTheThirtyTwoBitRangeAndKeepSixteenBits) {
    struct Case {
        std::string text;
        std::optional<std::int16_t> value;
        std::string rest;
    } cases[] = {
        {"  42 x", 42, " x"},
        {"-7", -7, ""},
        {"+65535", -1, ""},            // low 16 bits of 65535
        {"70000", 4464, ""},           // 70000 - 65536
        {"2147483647", -1, ""},        // 0x7fffffff
        {"2147483648", -1, ""},        // saturates at 0x7fffffff
        {"-2147483649", 0, ""},        // saturates at 0x80000000
        {"1099511627776123", -1, ""},  // far beyond: still the largest 32-bit value
        {"-99999999999999999999", 0, ""},
        {"0001.5", 1, ".5"},
        {"- 5", std::nullopt, "- 5"},  // a sign must be followed by digits
        {"x1", std::nullopt, "x1"},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LineScanner s(c.text);
        EXPECT_EQ(s.shortNumber(), c.value);
        EXPECT_EQ(s.rest(), c.rest);
    }
}

TEST(LineScanner, UpperCasePrefixChangesOnlyAToZWithinTheCount) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    all += all;  // 512 bytes: every byte at every position modulo 8
    for (std::size_t count : {std::size_t{0}, std::size_t{5}, std::size_t{80}, std::size_t{256},
                              std::size_t{300}, std::size_t{1000}}) {
        for (std::size_t offset : {std::size_t{0}, std::size_t{3}}) {
            SCOPED_TRACE(::testing::Message() << count << " from " << offset);
            std::string text = all.substr(offset);
            std::string expected = text;
            for (std::size_t i = 0; i < std::min(count, expected.size()); ++i) {
                if (expected[i] >= 'a' && expected[i] <= 'z') {
                    expected[i] = static_cast<char>(expected[i] - 32);
                }
            }
            upperCasePrefix(text.data(), text.size(), count);
            EXPECT_EQ(text, expected);
        }
    }
}

}  // namespace
}  // namespace qv::libimport
