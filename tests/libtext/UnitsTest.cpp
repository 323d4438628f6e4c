/*
 * Checks the conversion between dimensions in mils or millimetres and whole internal units, 38100
 * to the mil and 1500000 to the millimetre. The unit mode is global and decides how toInternal,
 * parseDimension and formatDimension work, so the fixture saves it before a test and restores it
 * afterwards. Parsing gives back a code and, separately, a value; formatting and parsing both
 * follow the decimal sign of the C locale.
 */
#include "libtext/Units.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "TestSupport.h"

namespace qv::libtext {
namespace {

class UnitsTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = getUnitMode(); }
    void TearDown() override { setUnitMode(saved_); }
    int saved_ = 0;
};

TEST_F(UnitsTest, ModeFromLetter) {
    setUnitFromLetter('M');
    EXPECT_EQ(getUnitMode(), kMetric);
    setUnitFromLetter('I');
    EXPECT_EQ(getUnitMode(), kMils);
    setUnitFromLetter('m');  // only an upper-case M selects millimetres
    EXPECT_EQ(getUnitMode(), kMils);
}

TEST_F(UnitsTest, ToInternalRoundsHalfAwayFromZeroAndMarksOverflow) {
    setUnitMode(kMils);
    EXPECT_EQ(toInternal(250), 9525000);
    EXPECT_EQ(toInternal(0.0005), 19);  // 19.05
    // Dividing by the factor gives exactly one and a half internal units, the case where the
    // direction of rounding shows.
    EXPECT_EQ(toInternal(1.5 / kUnitsPerMil), 2);
    EXPECT_EQ(toInternal(-1.5 / kUnitsPerMil), -2);
    EXPECT_EQ(toInternal(56365), kOutOfRange);  // 2147506500 does not fit
    // The last whole mil value that fits: 56364 * 38100 is below 2147483647, one mil more is above
    // it.
    EXPECT_EQ(toInternal(56364), 2147468400);
    // Too small a value gives the same marker as too large a one, so the sign is lost.
    EXPECT_EQ(toInternal(-56365), kOutOfRange);
    EXPECT_EQ(toInternal(1e300), kOutOfRange);
    setUnitMode(kUnitNotSet);  // not set yet behaves as mils
    EXPECT_EQ(toInternal(1), 38100);
    setUnitMode(kMetric);
    EXPECT_EQ(toInternal(0.5), 750000);
    // 1432 * 1500000 = 2148000000, just past the 32-bit limit.
    EXPECT_EQ(toInternal(1432), kOutOfRange);
}

struct ParseCase {
    const char* text;
    int code;
    std::int32_t value;
};

TEST_F(UnitsTest, ParseDimensionCodes) {
    setUnitMode(kMils);
    // Trailing blanks are accepted, but other text after a number gives kDimensionNotNumber
    // together with the value read so far. The words inf and nan and hexadecimal numbers are
    // refused, although strtod would take them.
    const ParseCase cases[] = {
        {"10", kDimensionValid, 381000},
        {"10  \t", kDimensionValid, 381000},
        {"  +10", kDimensionValid, 381000},
        {"-2.5", kDimensionValid, -95250},
        {"1e1", kDimensionValid, 381000},
        {"10abc", kDimensionNotNumber, 381000},
        {"10 x", kDimensionNotNumber, 381000},
        {"1e", kDimensionNotNumber, 38100},  // an exponent without digits is not part of it
        {"", kDimensionEmpty, 0},
        {"   ", kDimensionEmpty, 0},
        {"abc", kDimensionNotNumber, 0},
        {".", kDimensionNotNumber, 0},
        {"1e300", kDimensionOutOfRange, kOutOfRange},
        {"1e999", kDimensionOutOfRange, kOutOfRange},
        {"1e-999", kDimensionValid, 0},  // too small to represent is zero
        {"inf", kDimensionNotNumber, 0},
        {"nan", kDimensionNotNumber, 0},
        {"0x10", kDimensionNotNumber, 0},
    };
    for (const ParseCase& c : cases) {
        // A value that no case expects, so a parse that leaves the output untouched fails the
        // comparison.
        std::int32_t out = 12345;
        EXPECT_EQ(parseDimension(c.text, out), c.code) << '"' << c.text << '"';
        EXPECT_EQ(out, c.value) << '"' << c.text << '"';
    }
}

TEST_F(UnitsTest, FormatDimensionDropsTrailingZeros) {
    setUnitMode(kMils);
    EXPECT_EQ(formatDimension(38100), "1");
    EXPECT_EQ(formatDimension(57150), "1.5");
    EXPECT_EQ(formatDimension(9525000), "250");
    // One unit is about 0.000026 mil and prints as 0, while 15 units in metric print as 0.00001:
    // mils get fewer decimals than millimetres.
    EXPECT_EQ(formatDimension(1), "0");
    EXPECT_EQ(formatDimension(-381000), "-10");
    EXPECT_EQ(formatDimension(381000 * 10), "100") << "zeros before the point stay";
    setUnitMode(kMetric);
    EXPECT_EQ(formatDimension(750000), "0.5");
    EXPECT_EQ(formatDimension(15), "0.00001");
}

// A locale with a decimal comma, compiled into a scratch folder for this test.
TEST_F(UnitsTest, DecimalCommaLocale) {
    test::TempDir dir;
    std::string command =
        "localedef -i de_DE -f UTF-8 " + dir.file("de_DE.UTF-8") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (Debian package locales)";
    // Makes the C library look for locales in the scratch folder; it has to be set before
    // setlocale is called.
    test::ScopedEnv locpath("LOCPATH", dir.path());
    // Copied into a string, because a later setlocale call may overwrite the text it returned.
    std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);

    setUnitMode(kMils);
    // Results are collected first and compared after the old locale is back, so a failed check
    // cannot leave the comma in force for other tests.
    std::string half = formatDimension(57150);
    std::string whole = formatDimension(38100);
    std::int32_t comma = 0;
    std::int32_t dot = 0;
    int commaCode = parseDimension("1,5", comma);
    int dotCode = parseDimension("1.5", dot);
    std::setlocale(LC_NUMERIC, before.c_str());

    EXPECT_EQ(half, "1,5");
    EXPECT_EQ(whole, "1");
    EXPECT_EQ(commaCode, kDimensionValid);
    EXPECT_EQ(comma, 57150);
    // Reading stops at the point, so the value is that of 1 mil, 38100, and the rest counts as
    // foreign text.
    EXPECT_EQ(dotCode, kDimensionNotNumber);  // the point is not this locale's
    EXPECT_EQ(dot, 38100);
}

}  // namespace
}  // namespace qv::libtext
