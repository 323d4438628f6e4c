/*
 * Checks the word format of text lines from both sides: splitWords takes a line apart, quoteWord
 * and joinWords write words so that splitting gives them back, and WordReader applies the
 * splitting to a whole text while it skips blank and comment lines and counts. Tables pin single
 * cases, and a random round trip ties the writing to the reading. The number tests hold
 * parseInteger to a range, and parseDecimal and formatDecimal to plain decimal notation.
 */
#include "designdata/Words.h"

#include <gtest/gtest.h>

#include <random>

#include "designdata/Numbers.h"
#include "designdata/TextLines.h"

namespace qv::designdata {
namespace {

using Words = std::vector<std::string>;

TEST(Words, SplitsAtBlanksAndTabsAndReadsQuotes) {
    struct Case {
        const char* line;
        Words words;
    };
    // Inside quotes a doubled quote stands for one, so four quotes in a row are an opening quote,
    // one quote character and a closing quote. An empty pair is a word of its own, while blanks
    // alone give no word. A carriage return is an ordinary character here, as line ends are the
    // line reader's business.
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"PIN 1 1A", {"PIN", "1", "1A"}},
        {"\tCONN  $1I12\t 1 ", {"CONN", "$1I12", "1"}},
        {"ATTR Description \"Quad 2-input\"", {"ATTR", "Description", "Quad 2-input"}},
        {"\"Voltage \"\"rated\"\"\"", {"Voltage \"rated\""}},
        {"\"\" x \"\"", {"", "x", ""}},
        {"\"\"\"\"", {"\""}},
        {"a#b #c", {"a#b", "#c"}},  // "#" makes a comment only as a line's first character
        {"\"\t\"", {"\t"}},
        {"x\ry", {"x\ry"}},
    };
    for (const Case& c : cases) {
        Result<Words> words = splitWords(c.line);
        ASSERT_TRUE(words.ok()) << c.line << ": " << words.error();
        EXPECT_EQ(words.value(), c.words) << c.line;
    }
}

TEST(Words, RefusesBrokenQuoting) {
    struct Case {
        const char* line;
        const char* fault;
    };
    // In the second case the two quotes after a count as one quote character, so the word is still
    // open when the line ends. In the last case a third quote does close it, and the b that
    // follows is the fault.
    const Case cases[] = {
        {"PIN \"1 2", "not closed"},       {"\"a\"\"", "not closed"},
        {"PIN 1\"2", "inside a word"},     {"\"a\"b", "after a closing"},
        {"\"a\"\"\"b", "after a closing"},
    };
    for (const Case& c : cases) {
        Result<Words> words = splitWords(c.line);
        ASSERT_FALSE(words.ok()) << c.line;
        EXPECT_NE(words.error().find(c.fault), std::string::npos)
            << c.line << ": " << words.error();
    }
}

TEST(Words, QuotesExactlyWhatNeedsIt) {
    struct Case {
        const char* word;
        const char* written;
    };
    // A leading "#" is quoted because as the first word it would turn the line into a comment; in
    // "a#b" it is harmless. A carriage return is quoted because at the end of a line it would be
    // taken for part of the line end.
    const Case cases[] = {
        {"U1", "U1"},
        {"$1I12", "$1I12"},
        {"a#b", "a#b"},
        {"", "\"\""},
        {"10 k", "\"10 k\""},
        {"a\tb", "\"a\tb\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"#1", "\"#1\""},
        {"end\r", "\"end\r\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoteWord(c.word), c.written) << c.word;
    }
    EXPECT_EQ(joinWords({"ATTR", "Value", "10 k", ""}), "ATTR Value \"10 k\" \"\"");
}

// Any words without a line feed come back from their written line, also as the only thing on a
// line that the line reader hands out (no comment, no carriage return lost).
TEST(Words, RoundTripOfArbitraryWords) {
    // Weighted towards characters that matter to quoting, with a zero byte and a byte above ASCII.
    // A line feed is left out, since a word cannot hold one and stay on its line.
    const std::string alphabet = std::string("ab \t\"#\r$.:{}\x01\xff", 15) + std::string(1, '\0');
    // The fixed seed repeats the same 2000 rounds on each run, so a failure can be reproduced. A
    // round has 0 to 3 words of 0 to 5 characters.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        Words words(random() % 4);
        for (std::string& w : words) {
            w.resize(random() % 6);
            for (char& c : w) {
                c = alphabet[random() % alphabet.size()];
            }
        }
        const std::string line = joinWords(words);
        Result<Words> back = splitWords(line);
        ASSERT_TRUE(back.ok()) << line;
        EXPECT_EQ(back.value(), words) << line;

        const std::string text = line + "\r\n";
        WordReader reader(text, "f");
        // No words make an empty line, which the reader skips, so next() reports the end of the
        // text. A single empty word is different: it is written as a pair of quotes and comes
        // back.
        if (words.empty()) {
            EXPECT_FALSE(reader.next());
        } else {
            ASSERT_TRUE(reader.next()) << line;
            EXPECT_EQ(reader.words(), words) << line;
        }
    }
}

TEST(TextLines, LineEndsCommentsAndLineNumbers) {
    WordReader reader("first\r\n\n  # comment\n\t\nA \"b\"\r\nlast\r", "f.txt");
    ASSERT_TRUE(reader.lines().next());
    EXPECT_EQ(reader.lines().line(), "first");
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.line(), 5);
    EXPECT_EQ(reader.words(), (Words{"A", "b"}));
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.words(), (Words{"last\r"}));  // no line feed follows: the byte stays
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.failed());

    WordReader broken("ok\nPIN \"1\n", "f.txt");
    EXPECT_TRUE(broken.next());
    // next() returns false at a broken line just as at the end of the text, so a caller has to ask
    // failed() to tell the two apart.
    EXPECT_FALSE(broken.next());
    ASSERT_TRUE(broken.failed());
    EXPECT_EQ(broken.fault().message, "f.txt:2: a double quote is not closed");
}

TEST(Numbers, IntegersInRange) {
    EXPECT_EQ(parseInteger("0", 0, 255), 0);
    EXPECT_EQ(parseInteger("255", 0, 255), 255);
    EXPECT_EQ(parseInteger("-3", -5, 5), -3);
    // Both bounds belong to the range: 0 and 255 are accepted above, -1 and 256 refused here. The
    // last text is too large for 32 bits and must be refused, not wrapped.
    for (const char* bad : {"", "256", "-1", "+1", " 1", "1 ", "1.0", "x", "99999999999"}) {
        EXPECT_FALSE(parseInteger(bad, 0, 255).has_value()) << bad;
    }
}

TEST(Numbers, DecimalsReadAndWrittenShortest) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"1200", "1200"},
        {"0.5", "0.5"},
        {"-12.75", "-12.75"},
        {"1200.50", "1200.5"},
        {"-0", "0"},
        {"0.1", "0.1"},
        {"1000000000", "1000000000"},
        {"007", "7"},
        {"123.456789012345", "123.456789012345"},
    };
    for (const Case& c : cases) {
        std::optional<double> value = parseDecimal(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(formatDecimal(*value), c.written) << c.text;
        // Compares the doubles exactly: dropping zeros, as in "1200.50" to "1200.5", must not
        // change the value that is read back.
        EXPECT_EQ(parseDecimal(formatDecimal(*value)), value) << c.text;
    }
    // 1000000000 is accepted above but half more is refused, so size is limited as well as
    // notation.
    for (const char* bad :
         {"", "-", ".5", "5.", "1e3", "inf", "nan", "+1", "1,5", "1000000000.5", "0x10", " 1"}) {
        EXPECT_FALSE(parseDecimal(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace qv::designdata
