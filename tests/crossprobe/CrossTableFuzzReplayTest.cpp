// Replays the cross reference fuzzer's kept inputs through the runner the fuzzer uses, so that
// they stay fixed in every build (and under the sanitizers).

#include <gtest/gtest.h>

#include "CrossTableInput.h"
#include "support/FuzzInputs.h"

namespace qv::fuzz {
namespace {

TEST(CrossTableFuzzReplay, EveryKeptInputLoadsAsPromised) {
    std::vector<test::FuzzInput> inputs = test::fuzzInputs("crosstable");
    ASSERT_GE(inputs.size(), 6u);  // the seed corpus at least
    std::size_t layoutInAll = 0, schematicInAll = 0;
    for (const test::FuzzInput& input : inputs) {
        CrossTableRun run = crossTableFuzzInput(input.data(), input.size());
        EXPECT_EQ(run.problem, "") << input.name;
        layoutInAll += run.layoutEntries;
        schematicInAll += run.schematicEntries;
    }
    // The corpus holds real tables, not only broken files.
    EXPECT_GT(layoutInAll, 20u);
    EXPECT_GT(schematicInAll, 20u);
    finishCrossTableFuzz();
}

}  // namespace
}  // namespace qv::fuzz
