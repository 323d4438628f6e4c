// Replays the message catalogue fuzzer's kept inputs through the runner the fuzzer uses, so
// that they stay fixed in every build (and under the sanitizers).

#include <gtest/gtest.h>

#include "CatalogueInput.h"
#include "support/FuzzInputs.h"

namespace qv::fuzz {
namespace {

TEST(CatalogueFuzzReplay, EveryKeptInputReadsAsTheFileSays) {
    std::vector<test::FuzzInput> inputs = test::fuzzInputs("catalogue");
    ASSERT_GE(inputs.size(), 6u);  // the seed corpus at least
    int loaded = 0, compared = 0;
    for (const test::FuzzInput& input : inputs) {
        CatalogueRun run = catalogueFuzzInput(input.data(), input.size());
        EXPECT_EQ(run.problem, "") << input.name;
        loaded += run.loaded ? 1 : 0;
        compared += run.textsCompared;
    }
    // Sound catalogues whose texts were checked, and broken ones that were refused.
    EXPECT_GT(compared, 15);
    EXPECT_GT(loaded, 2);
    EXPECT_LT(loaded, static_cast<int>(inputs.size()));
    finishCatalogueFuzz();
}

}  // namespace
}  // namespace qv::fuzz
