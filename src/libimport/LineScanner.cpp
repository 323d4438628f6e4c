#include "libimport/LineScanner.h"

#include <algorithm>

namespace qv::libimport {

void upperCasePrefix(char* text, std::size_t length, std::size_t count) {
    std::size_t n = std::min(length, count);
    for (std::size_t i = 0; i < n; ++i) {
        // Without a branch, so that the compiler can do many characters at once.
        const char c = text[i];
        text[i] = static_cast<char>(c - ((c >= 'a' && c <= 'z') ? 'a' - 'A' : 0));
    }
}

std::optional<std::int16_t> LineScanner::shortNumber() {
    std::size_t saved = pos_;
    skipSpace();
    bool negative = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
        negative = text_[pos_] == '-';
        ++pos_;
    }
    std::size_t digitsStart = pos_;
    std::int64_t value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        value = std::min<std::int64_t>(value * 10 + (text_[pos_] - '0'), INT64_C(1) << 40);
        ++pos_;
    }
    if (pos_ == digitsStart) {
        pos_ = saved;
        return std::nullopt;
    }
    if (negative) {
        value = -value;
    }
    value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xffff));
}

}  // namespace qv::libimport
