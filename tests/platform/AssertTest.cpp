/*
 * Checks that a failed QV_REQUIRE yields false and sends one line to the installed hook, while a
 * passing one yields true and adds nothing.
 */
#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::platform {
namespace {

TEST(Assert, ReportsThroughTheHookAndGoesOn) {
    std::vector<std::string> lines;
    AssertHook old = setAssertHook([&](const std::string& l) { lines.push_back(l); });
    int index = -1;
    bool ok = QV_REQUIRE(index >= 0);
    bool fine = QV_REQUIRE(index < 0);
    // The old hook goes back as soon as both checks have run, since the lambda refers to a local
    // of this test.
    setAssertHook(old);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("AssertTest.cpp:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Assertion failed"), std::string::npos);
}

}  // namespace
}  // namespace qv::platform
