#include "libimport/LineScanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qv::libimport {

void upperCasePrefix(char* text, std::size_t length, std::size_t count) {
    std::size_t n = std::min(length, count);
    std::size_t i = 0;
    // Eight characters at a time: a byte below 128 whose low seven bits are at least 'a' and
    // not above 'z' loses its 0x20 bit.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text + i, sizeof word);
        const std::uint64_t low7 = word & ~kHigh;
        const std::uint64_t atLeastA = low7 + kOnes * (0x80 - 'a');
        const std::uint64_t aboveZ = low7 + kOnes * (0x7f - 'z');
        const std::uint64_t lower = atLeastA & ~aboveZ & ~word & kHigh;
        word ^= lower >> 2;
        std::memcpy(text + i, &word, sizeof word);
    }
    for (; i < n; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') {
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
        }
    }
}

}  // namespace qv::libimport
