// The lookups the simulated tools keep beside their vectors: they must answer as a walk of the
// vector would, whatever was done to the vector since the last question.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "designdata/Lookup.h"

namespace qv::designdata {
namespace {

struct Named {
    std::string name;
    int tag = 0;
};

// The first item called `name`, by walking.
const Named* walk(const std::vector<Named>& items, const std::string& name) {
    for (const Named& item : items) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

TEST(NameIndexTest, AnswersAsAWalkAfterEveryKindOfChange) {
    struct Case {
        const char* change;
        std::function<void(std::vector<Named>&)> apply;
        bool renamedInPlace = false;  // the owner then says so
    };
    const Case cases[] = {
        {"nothing", [](std::vector<Named>&) {}},
        {"renamed in place", [](std::vector<Named>& v) { v[1].name = "R9"; }, true},
        {"two swapped in place", [](std::vector<Named>& v) { std::swap(v[0], v[2]); }},
        {"one appended", [](std::vector<Named>& v) { v.push_back({"C1", 7}); }},
        {"the first erased", [](std::vector<Named>& v) { v.erase(v.begin()); }},
        {"replaced by another of the same size",
         [](std::vector<Named>& v) { v = {{"X1"}, {"R1", 5}, {"X3"}, {"R2"}}; }},
        {"emptied", [](std::vector<Named>& v) { v.clear(); }},
        {"a second R1 put before the first",
         [](std::vector<Named>& v) { v.insert(v.begin(), {"R1", 3}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        std::vector<Named> items = {{"U1", 1}, {"R1", 2}, {"R2", 0}, {"U2", 4}};
        NameIndex<Named> index{&Named::name};
        ASSERT_EQ(index.find(items, "R1"), &items[1]);  // the index is made
        c.apply(items);
        if (c.renamedInPlace) {
            index.forget();
        }
        for (const char* name : {"U1", "R1", "R2", "U2", "R9", "C1", "X1", "X3", "none"}) {
            EXPECT_EQ(index.find(items, name), walk(items, name)) << name;
        }
    }
}

TEST(MemberIndexTest, FollowsAppendsErasesAndChangesItIsToldOf) {
    std::vector<std::string> values = {"a", "b"};
    MemberIndex<std::string> index;
    EXPECT_TRUE(index.contains(values, "a"));
    EXPECT_FALSE(index.contains(values, "c"));
    // Appended one at a time, past several reallocations.
    for (int i = 0; i < 100; ++i) {
        std::string value = "v" + std::to_string(i);
        ASSERT_FALSE(index.contains(values, value));
        values.push_back(value);
        index.appended(values);
        ASSERT_TRUE(index.contains(values, value));
    }
    values.erase(values.begin());
    EXPECT_FALSE(index.contains(values, "a"));
    EXPECT_TRUE(index.contains(values, "v99"));
    values = {"x"};
    EXPECT_TRUE(index.contains(values, "x"));
    EXPECT_FALSE(index.contains(values, "b"));
    // Changed in place: the owner says so.
    values[0] = "y";
    index.forget();
    EXPECT_TRUE(index.contains(values, "y"));
    EXPECT_FALSE(index.contains(values, "x"));
}

}  // namespace
}  // namespace qv::designdata
