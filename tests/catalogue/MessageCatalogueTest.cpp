#include "catalogue/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "TestSupport.h"
#include "shell/AppPaths.h"

namespace qv::catalogue {
namespace {

using test::TempDir;
using test::writeFile;

// Builds catalogue bytes field by field, independently of our catalogue tool's writer.
struct Record {
    std::string number;             // as stored in the 20-byte field
    std::string text;               // stored bytes
    std::int32_t lengthField = -1;  // -1: the text's size
    std::int32_t offsetField = -1;  // -1: where the text is placed
};

void putLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

constexpr int kAll = INT32_MIN;  // header counts: the number of records given

std::string catalogueBytes(const std::vector<Record>& records, int tableLength = kAll,
                           int messageCount = kAll) {
    int n = static_cast<int>(records.size());
    std::string out;
    putLE(out, 0xBEEF, 2);
    putLE(out, static_cast<std::uint32_t>(tableLength == kAll ? n : tableLength), 2);
    putLE(out, static_cast<std::uint32_t>(messageCount == kAll ? n : messageCount), 2);
    out.append(8, 'r');
    std::string texts;
    for (const Record& r : records) {
        putLE(out, 0xDEADBEEF, 4);
        putLE(out, static_cast<std::uint32_t>(r.offsetField < 0 ? texts.size() : r.offsetField), 4);
        putLE(out, static_cast<std::uint32_t>(r.lengthField < 0 ? r.text.size() : r.lengthField),
              4);
        putLE(out, 0, 4);
        std::string num = r.number;
        num.resize(20, '\0');
        out += num;
        texts += r.text;
    }
    return out + texts;
}

class Catalogue : public ::testing::Test {
  protected:
    void TearDown() override { CloseMessageCatalogue(); }
    std::string write(const std::string& bytes) {
        std::string p = dir.file("boardwright.mdb");
        writeFile(p, bytes);
        return p;
    }
    TempDir dir;
};

TEST_F(Catalogue, NineRecordsAllFoundAndMissingNumbersEmpty) {
    std::vector<Record> recs;
    const int numbers[] = {27, 81, 1377, 26015, 115224, 115225, 1759, 111141, -5};
    for (int n : numbers) {
        recs.push_back({std::to_string(n), "text " + std::to_string(n) + "$"});
    }
    ASSERT_EQ(LoadMessageCatalogueFrom(write(catalogueBytes(recs))), 0);
    for (int n : numbers) {
        EXPECT_EQ(GetMessageText(n), "text " + std::to_string(n)) << n;
    }
    for (int n : {0, 1, 28, 26016, 999999, -1}) {
        EXPECT_EQ(GetMessageText(n), "") << n;
    }
}

TEST_F(Catalogue, TextEndingRules) {
    std::vector<Record> recs = {
        {"1", "dollar ends it $"},            // trailing blank kept, "$" dropped
        {"2", "no marker"},                   // whole text
        {"3", std::string("nul\0tail$", 9)},  // ends at the NUL
        {"  +4xyz", "blanks and sign"},       // number text: blanks, sign, digits
        {"5", "cut by length", 3 + 255},      // only the remainder modulo 255 counts
        {"6", std::string(100, 'x')},         // longer than a result text: cut
    };
    ASSERT_EQ(LoadMessageCatalogueFrom(write(catalogueBytes(recs))), 0);
    EXPECT_EQ(GetMessageText(1), "dollar ends it ");
    EXPECT_EQ(GetMessageText(2), "no marker");
    EXPECT_EQ(GetMessageText(3), "nul");
    EXPECT_EQ(GetMessageText(4), "blanks and sign");
    EXPECT_EQ(GetMessageText(5), "cut");
    EXPECT_EQ(GetMessageText(6), std::string(79, 'x'));
}

TEST_F(Catalogue, SmallTablesFindEveryNumberAndReportMisses) {
    for (int count = 1; count <= 5; ++count) {
        std::vector<Record> recs;
        for (int i = 0; i < count; ++i) {
            recs.push_back({std::to_string(100 + 7 * i), "m" + std::to_string(i)});
        }
        ASSERT_EQ(LoadMessageCatalogueFrom(write(catalogueBytes(recs))), 0);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(GetMessageText(100 + 7 * i), "m" + std::to_string(i)) << count;
        }
        EXPECT_EQ(GetMessageText(55), "") << count;  // must end, not probe forever
        CloseMessageCatalogue();
    }
}

// -1 is a message number like any other: found, and neither lost under a later record nor
// ending the probe of a number stored after it.
TEST_F(Catalogue, MessageNumberedMinusOneIsFound) {
    std::vector<std::vector<int>> tables = {{-1}, {-1, 5}, {3, -1, 4}, {}};
    for (int i = 0; i < 40; ++i) {
        tables.back().push_back(i == 0 ? -1 : i * 37 - 600);
    }
    for (const std::vector<int>& numbers : tables) {
        std::vector<Record> recs;
        for (int n : numbers) {
            recs.push_back({std::to_string(n), "m" + std::to_string(n) + "$"});
        }
        ASSERT_EQ(LoadMessageCatalogueFrom(write(catalogueBytes(recs))), 0);
        for (int n : numbers) {
            EXPECT_EQ(GetMessageText(n), "m" + std::to_string(n)) << n << " of " << numbers.size();
        }
        EXPECT_EQ(GetMessageText(-2), "") << numbers.size();
        CloseMessageCatalogue();
    }
}

TEST_F(Catalogue, OnlyMessageCountRecordsAreLoadedAndTextsFollowTheWholeTable) {
    std::vector<Record> recs = {{"1", "first"}, {"2", "second"}, {"3", "third"}};
    // Three records in the table, two loaded: the text area still starts after all three.
    ASSERT_EQ(LoadMessageCatalogueFrom(write(catalogueBytes(recs, 3, 2))), 0);
    EXPECT_EQ(GetMessageText(2), "second");
    EXPECT_EQ(GetMessageText(3), "");
}

TEST_F(Catalogue, MalformedFilesAreRefusedNotReadPast) {
    std::string good = catalogueBytes({{"1", "a"}, {"2", "b"}});
    const std::string bad[] = {
        "",                                      // empty
        good.substr(0, 10),                      // shorter than the header
        good.substr(0, 14 + 36 + 10),            // table cut short
        catalogueBytes({{"1", "a"}}, 300, 300),  // header claims more records than there are
        catalogueBytes({{"1", "a"}}, -3, 1),     // negative table length
    };
    for (const std::string& bytes : bad) {
        EXPECT_EQ(LoadMessageCatalogueFrom(write(bytes)), -1) << bytes.size();
        CloseMessageCatalogue();
    }
    EXPECT_EQ(LoadMessageCatalogueFrom(dir.file("missing.mdb")), -1);
    // A text whose position lies past the end of the file reads as what is there: nothing.
    ASSERT_EQ(LoadMessageCatalogueFrom(write(catalogueBytes({{"9", "abc", 50, 1000}}))), 0);
    EXPECT_EQ(GetMessageText(9), "");
}

TEST_F(Catalogue, FoundInTheLayoutSystemDirectoryAndRetriedUntilThere) {
    std::string config = dir.file("bw.ini");
    writeFile(config, "[directories]\nSystemDir=" + dir.path() + "/sys\n");
    shell::setLayoutConfigurationPath(config);
    EXPECT_EQ(LoadMessageCatalogue(), -1);
    EXPECT_EQ(GetMessageText(7), "");
    std::filesystem::create_directory(dir.file("sys"));
    writeFile(dir.file("sys/boardwright.mdb"), catalogueBytes({{"7", "seven$"}}));
    EXPECT_EQ(GetMessageText(7), "seven");  // a failed load is tried again on the next look-up
    shell::setLayoutConfigurationPath("");
}

TEST_F(Catalogue, ReadFromAnotherCatalogueLeavesTheProcessCatalogueAlone) {
    ASSERT_EQ(LoadMessageCatalogueFrom(write(catalogueBytes({{"7", "ours$"}}))), 0);
    std::string other = dir.file("other.mdb");
    std::string bytes = catalogueBytes({{"7", "theirs$"}, {"8", "$"}, {"9", std::string(90, 'y')}});
    writeFile(other, bytes);

    EXPECT_EQ(ReadMessageTextFrom(other, 7), "theirs");
    EXPECT_EQ(ReadMessageTextFrom(other, 8), "");  // an empty text is found, not missing
    EXPECT_EQ(ReadMessageTextFrom(other, 9), std::string(kMaxMessageText, 'y'));
    EXPECT_EQ(ReadMessageTextFrom(other, 10), std::nullopt);
    EXPECT_EQ(GetMessageText(7), "ours");

    // Failures are quiet: the caller decides what to tell.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadMessageTextFrom(dir.file("missing.mdb"), 7), std::nullopt);
    writeFile(dir.file("short.mdb"), bytes.substr(0, 10));
    EXPECT_EQ(ReadMessageTextFrom(dir.file("short.mdb"), 7), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(GetMessageText(7), "ours");
}

TEST_F(Catalogue, RandomBytesNeverCrash) {
    std::uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        int len = static_cast<int>(seed % 600);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes += static_cast<char>(seed >> 16);
        }
        if (LoadMessageCatalogueFrom(write(bytes)) == 0) {
            for (int n : {0, 1, 27, -1, 26015}) {
                EXPECT_LE(GetMessageText(n).size(), kMaxMessageText);
            }
        }
        CloseMessageCatalogue();
    }
}

}  // namespace
}  // namespace qv::catalogue
