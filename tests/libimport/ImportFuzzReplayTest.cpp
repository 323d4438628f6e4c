// Replays the import fuzzer's kept inputs through the same runner the fuzzer uses, so that
// they stay fixed in every build (and under the sanitizers).

#include <gtest/gtest.h>

#include "ImportInput.h"
#include "support/FuzzInputs.h"

namespace qv::fuzz {
namespace {

TEST(ImportFuzzReplay, EveryKeptInputImportsSafely) {
    ASSERT_TRUE(prepareImportFuzz(QV_BOARDWRIGHT_MDB));
    std::vector<test::FuzzInput> inputs = test::fuzzInputs("import");
    ASSERT_GE(inputs.size(), 7u);  // the seed corpus at least
    int storedInAll = 0;
    for (const test::FuzzInput& input : inputs) {
        ImportRun run = importFuzzInput(input.data(), input.size());
        EXPECT_EQ(run.result, 1) << input.name;
        EXPECT_LE(run.stored, run.headerLines) << input.name;
        storedInAll += run.stored;
    }
    // The corpus is made of importable items too, not only of broken ones.
    EXPECT_GT(storedInAll, 5);
    finishImportFuzz();
}

}  // namespace
}  // namespace qv::fuzz
