// Replays the section file fuzzer's kept inputs through the runner the fuzzer uses, so that
// they stay fixed in every build (and under the sanitizers).

#include <gtest/gtest.h>

#include "SectionFileInput.h"
#include "support/FuzzInputs.h"

namespace qv::fuzz {
namespace {

TEST(SectionFileFuzzReplay, EveryKeptInputOpensAndChecksAsPromised) {
    std::vector<test::FuzzInput> inputs = test::fuzzInputs("sectionfile");
    ASSERT_GE(inputs.size(), 8u);  // the seed corpus at least
    int valid = 0, found = 0, changed = 0;
    for (const test::FuzzInput& input : inputs) {
        SectionFileRun run = sectionFileFuzzInput(input.data(), input.size());
        EXPECT_EQ(run.problem, "") << input.name;
        valid += run.valid ? 1 : 0;
        found += run.found;
        changed += run.changed ? 1 : 0;
    }
    // Sound files that the engine searched and changed, and broken ones.
    EXPECT_GE(valid, 4);
    EXPECT_LT(valid, static_cast<int>(inputs.size()));
    EXPECT_GT(found, 100);
    EXPECT_GE(changed, 3);
    finishSectionFileFuzz();
}

}  // namespace
}  // namespace qv::fuzz
