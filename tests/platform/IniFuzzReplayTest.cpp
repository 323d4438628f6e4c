// Replays the kept inputs of the profile and registry fuzzers through the runners the fuzzers
// use, so that they stay fixed in every build (and under the sanitizers).

#include <gtest/gtest.h>

#include "ProfileInput.h"
#include "RegistryInput.h"
#include "support/FuzzInputs.h"

namespace qv::fuzz {
namespace {

TEST(ProfileFuzzReplay, EveryKeptInputReadsAndWritesAsPromised) {
    std::vector<test::FuzzInput> inputs = test::fuzzInputs("profile");
    ASSERT_GE(inputs.size(), 4u);  // the seed corpus at least
    int values = 0;
    for (const test::FuzzInput& input : inputs) {
        ProfileRun run = profileFuzzInput(input.data(), input.size());
        EXPECT_EQ(run.problem, "") << input.name;
        values += run.values;
    }
    EXPECT_GT(values, 20);  // the corpus holds real settings
    finishProfileFuzz();
}

TEST(RegistryFuzzReplay, EveryKeptInputReadsAndWritesAsPromised) {
    std::vector<test::FuzzInput> inputs = test::fuzzInputs("registry");
    ASSERT_GE(inputs.size(), 3u);  // the seed corpus at least
    int values = 0;
    for (const test::FuzzInput& input : inputs) {
        RegistryRun run = registryFuzzInput(input.data(), input.size());
        EXPECT_EQ(run.problem, "") << input.name;
        values += run.values;
    }
    EXPECT_GT(values, 5);  // the corpus holds real registrations
    finishRegistryFuzz();
}

}  // namespace
}  // namespace qv::fuzz
