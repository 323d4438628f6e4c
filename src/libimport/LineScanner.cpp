#include "libimport/LineScanner.h"

#include <algorithm>

namespace qv::libimport {

bool isFieldSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void upperCasePrefix(char* text, std::size_t length, std::size_t count) {
    std::size_t n = std::min(length, count);
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') {
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
        }
    }
}

void LineScanner::skipSpace() {
    while (pos_ < text_.size() && isFieldSpace(text_[pos_])) {
        ++pos_;
    }
}

std::optional<std::string_view> LineScanner::word(std::size_t maxWidth) {
    std::size_t saved = pos_;
    skipSpace();
    std::size_t start = pos_;
    while (pos_ < text_.size() && pos_ - start < maxWidth && !isFieldSpace(text_[pos_])) {
        ++pos_;
    }
    if (pos_ == start) {
        pos_ = saved;
        return std::nullopt;
    }
    return text_.substr(start, pos_ - start);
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

bool LineScanner::literal(std::string_view expected) {
    if (text_.substr(pos_, expected.size()) != expected) {
        return false;
    }
    pos_ += expected.size();
    return true;
}

std::optional<char> LineScanner::character() {
    if (pos_ >= text_.size()) {
        return std::nullopt;
    }
    return text_[pos_++];
}

}  // namespace qv::libimport
