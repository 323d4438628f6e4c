// Replays the import fuzzer's seed corpus and every input that once failed through the same
// runner the fuzzer uses, so that they stay fixed in every build (and under the sanitizers).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ImportInput.h"
#include "TestSupport.h"

namespace qv::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs() {
    std::vector<fs::path> files;
    for (const char* folder : {"import", "import-regressions"}) {
        fs::path dir = fs::path(QV_TEST_DATA_DIR) / "fuzz" / folder;
        if (!fs::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ImportFuzzReplay, EveryKeptInputImportsSafely) {
    ASSERT_TRUE(prepareImportFuzz(QV_BOARDWRIGHT_MDB));
    std::vector<fs::path> files = inputs();
    ASSERT_GE(files.size(), 7u);  // the seed corpus at least
    int storedInAll = 0;
    for (const fs::path& file : files) {
        std::string bytes = test::readFile(file.string());
        ImportRun run =
            importFuzzInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(run.result, 1) << file;
        EXPECT_LE(run.stored, run.headerLines) << file;
        storedInAll += run.stored;
    }
    // The corpus is made of importable items too, not only of broken ones.
    EXPECT_GT(storedInAll, 5);
    finishImportFuzz();
}

}  // namespace
}  // namespace qv::fuzz
