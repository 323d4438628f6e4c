#include "crossprobe/CrossWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crossprobe/LayoutMap.h"
#include "crossprobe/NameMap.h"

namespace qv::crossprobe {
namespace {

TEST(CrossWords, FirstTwoWords) {
    struct Case {
        const char* line;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"GND N$12", "GND", "N"},                     // "$" separates
        {"VCC VCC_A", "VCC", "VCC"},                  // so does "_"
        {"  ( U1 ", "U1", ""},                        // one word
        {"( 1 GND )", "1", "GND"},                    // parentheses separate
        {"( x \"$1I12\" )", "x", "$1I12"},            // quoted: any character but a quote
        {"( x $1I12 )", "x", "1I12"},                 // unquoted: the sign is lost
        {"a b c d", "a", "b"},                        // the rest is ignored
        {"\"two words\" \"x y", "two words", "x y"},  // an unclosed quote runs to the end
        {"\"\" B", "", "B"},                          // an empty quoted word is a word
        {"abc\"d e\"f", "abc", "d e"},                // a quote ends a run
        {"-+*/", "", ""},                             // no word at all
        {"\xe4\xf6x9 y", "x9", "y"},                  // non-ASCII letters separate
    };
    for (const auto& c : cases) {
        Words w = firstTwoWords(c.line);
        EXPECT_EQ(w.first, c.first) << c.line;
        EXPECT_EQ(w.second, c.second) << c.line;
    }
}

TEST(CrossWords, SheetIsTheIntegerAtTheSecondCharacter) {
    struct Case {
        const char* id;
        int32_t sheet;
    };
    const Case cases[] = {
        {"$1I12", 1},
        {"$12I3", 12},
        {"1I12", 0},  // the sign lost: read from "I12"
        {"$", 0},
        {"", 0},
        {"$-3I1", -3},
        {"$ 4", 4},
        {"$99999999999", 2147483647},
        {"$-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sheetOf(c.id), c.sheet) << c.id;
    }
}

TEST(LayoutMap, HashAndBuckets) {
    // h starts with the type and takes each byte as h * 33 + c.
    EXPECT_EQ(LayoutMap::hashKey(7, ""), 7u);
    EXPECT_EQ(LayoutMap::hashKey(7, "U1"), (7u * 33 + 'U') * 33 + '1');
    EXPECT_EQ(LayoutMap::hashKey(12, "\xff"), 12u * 33 + 255);  // bytes, not signed chars
    // Long names wrap modulo 2^32.
    uint32_t h = 5;
    for (int i = 0; i < 40; ++i) {
        h = h * 33 + 'z';
    }
    EXPECT_EQ(LayoutMap::hashKey(5, std::string(40, 'z')), h);

    LayoutMap map;
    EXPECT_EQ(map.bucketCount(), 20483u);
    // Same name, different type: two entries; same key twice: one.
    map.assign(7, "A").append({1, 7, "I1", {}, 1, 0});
    map.assign(5, "A");
    EXPECT_FALSE(map.insert(7, "A").second);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.find(7, "A")->size(), 1u);
    EXPECT_EQ(map.find(5, "a"), nullptr);  // case counts
    map.assign(7, "A");                    // replaced by a new empty list
    EXPECT_TRUE(map.find(7, "A")->empty());

    // Colliding keys in a tiny table stay apart.
    LayoutMap tiny(1);
    for (int i = 0; i < 50; ++i) {
        tiny.assign(12, "P" + std::to_string(i)).append({3, 12, std::to_string(i), {}, 0, 0});
    }
    for (int i = 0; i < 50; ++i) {
        ASSERT_NE(tiny.find(12, "P" + std::to_string(i)), nullptr);
        EXPECT_EQ((*tiny.find(12, "P" + std::to_string(i)))[0].name, std::to_string(i));
    }
}

TEST(NameMap, AssignReplaceFindThroughGrowth) {
    NameMap map;
    EXPECT_EQ(map.find("x"), nullptr);  // empty, no slots yet
    for (int i = 0; i < 5000; ++i) {
        map.assign("$1I" + std::to_string(i), "U" + std::to_string(i));
    }
    map.assign("$1I42", "R42");  // replaces
    map.assign("", "empty");     // an empty name is a name
    EXPECT_EQ(map.size(), 5001u);
    for (int i = 0; i < 5000; ++i) {
        const std::string* v = map.find("$1I" + std::to_string(i));
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(*v, i == 42 ? "R42" : "U" + std::to_string(i));
    }
    EXPECT_EQ(*map.find(""), "empty");
    EXPECT_EQ(map.find("$1i1"), nullptr);
    EXPECT_EQ(map.find("$1I5000"), nullptr);
    std::string firstKey;
    map.forEach([&](const std::string& k, const std::string&) {
        if (firstKey.empty()) {
            firstKey = k;
        }
    });
    EXPECT_EQ(firstKey, "$1I0");  // entries keep the order they were made in
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find("$1I1"), nullptr);
}

// Names set in a run are put into the table later, in another order: a name set again still
// keeps the place of its first entry and takes its last value, as with assign.
TEST(NameMap, NamesSetLaterReadAsIfSetAtOnce) {
    NameMap map;
    map.assign("a", "1");
    for (int i = 0; i < 3000; ++i) {
        map.assignLater("n" + std::to_string(i % 1000), "v" + std::to_string(i));
    }
    map.assignLater("a", "2");
    map.assignLater("", "empty");
    EXPECT_EQ(map.size(), 1002u);
    EXPECT_EQ(*map.find("a"), "2");
    EXPECT_EQ(*map.find(""), "empty");
    EXPECT_EQ(*map.find("n7"), "v2007");
    map.assign("n7", "x");
    map.assignLater("n8", "y");
    EXPECT_EQ(*map.find("n7"), "x");
    EXPECT_EQ(*map.find("n8"), "y");
    std::vector<std::string> order;
    map.forEach([&](const std::string& k, const std::string&) { order.push_back(k); });
    ASSERT_EQ(order.size(), 1002u);
    EXPECT_EQ(order[0], "a");
    EXPECT_EQ(order[1], "n0");
    EXPECT_EQ(order[1000], "n999");
    EXPECT_EQ(order[1001], "");
}

}  // namespace
}  // namespace qv::crossprobe
