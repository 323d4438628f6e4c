#pragma once
// The kept inputs of a fuzz target, for the tests that replay them in every build: the seed
// corpus under tests/data/fuzz/<target>/, which also holds every input that once found a
// fault.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qv::test {

struct FuzzInput {
    std::string name;
    std::string bytes;

    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(bytes.data()); }
    std::size_t size() const { return bytes.size(); }
};

// In name order; empty when the folder is missing.
inline std::vector<FuzzInput> fuzzInputs(const std::string& target) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(QV_TEST_DATA_DIR) / "fuzz" / target;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<FuzzInput> inputs;
    for (const auto& file : files) {
        inputs.push_back({file.filename().string(), readFile(file.string())});
    }
    return inputs;
}

}  // namespace qv::test
