// Replays the kept inputs of the design data fuzz targets (sheet, part type definitions, board,
// ASCII design, ECO, and the ECO generator on two designs) through the runners the targets
// use, so that every promise they check holds in every build.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DesignInputs.h"
#include "platform/Paths.h"
#include "support/FuzzInputs.h"

namespace qv::fuzz {
namespace {

struct Target {
    const char* name;
    std::function<DesignRun(const std::uint8_t*, std::size_t)> run;
};

std::string catalogueFolder() {
    platform::PathParts mdb = platform::splitPath(QV_BOARDWRIGHT_MDB);
    return mdb.drive + mdb.dir;
}

TEST(DesignFuzzReplay, EveryKeptInputKeepsTheReadersPromises) {
    const Target targets[] = {
        {"sheet", sheetFuzzInput},
        {"parttypes", partTypesFuzzInput},
        {"board", boardFuzzInput},
        {"ascii", asciiFuzzInput},
        {"eco", ecoFuzzInput},
        {"deltanet",
         [](const std::uint8_t* data, std::size_t size) {
             return deltaNetFuzzInput(data, size, catalogueFolder());
         }},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        std::vector<test::FuzzInput> inputs = test::fuzzInputs(target.name);
        ASSERT_GE(inputs.size(), 3u);  // the seeds at least
        int accepted = 0, refused = 0, differ = 0;
        for (const test::FuzzInput& input : inputs) {
            DesignRun run = target.run(input.data(), input.size());
            EXPECT_EQ(run.problem, "") << input.name;
            (run.accepted ? accepted : refused) += 1;
            differ += run.differ ? 1 : 0;
        }
        // The seeds hold files the reader takes as well as files it refuses; the comparison's
        // hold designs that differ.
        EXPECT_GT(accepted, 0);
        if (std::string(target.name) == "deltanet") {
            EXPECT_GT(differ, 0);
        } else {
            EXPECT_GT(refused, 0);
        }
    }
    finishDeltaNetFuzz();
}

}  // namespace
}  // namespace qv::fuzz
