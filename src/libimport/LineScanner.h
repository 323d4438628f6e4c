#pragma once
// Field-by-field scanning of a line the way the file's grammar is written: blank-separated
// words with an optional width, signed 16-bit numbers, single characters and literal text.
// Each call either takes its field and moves on, or fails and leaves the position alone; a
// grammar line is "matched up to" the first field that fails.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::libimport {

// The blanks that separate fields (the C locale's white space).
inline bool isFieldSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Upper-cases the first `count` characters of text (a to z only), in place.
void upperCasePrefix(char* text, std::size_t length, std::size_t count);

class LineScanner {
  public:
    explicit LineScanner(std::string_view text) : text_(text) {}

    // A word: blanks skipped, then up to maxWidth characters that are not blanks.
    std::optional<std::string_view> word(std::size_t maxWidth = std::string_view::npos) {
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
    // A decimal number, blanks skipped, with an optional sign. Digits beyond the 32-bit range
    // saturate, and the value keeps its low 16 bits as a 16-bit field does.
    std::optional<std::int16_t> shortNumber() {
        std::size_t saved = pos_;
        skipSpace();
        bool negative = false;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
            negative = text_[pos_] == '-';
            ++pos_;
        }
        std::size_t digitsStart = pos_;
        // Past 2^40 the value is beyond the 32-bit range whatever follows: it stops growing.
        constexpr std::int64_t kBeyond = std::int64_t{1} << 40;
        std::int64_t value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            if (value < kBeyond) {
                value = value * 10 + (text_[pos_] - '0');
            }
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
    // Exactly this text at the current position (no blanks skipped).
    bool literal(std::string_view expected) {
        if (text_.size() - pos_ < expected.size() ||
            text_.compare(pos_, expected.size(), expected) != 0) {
            return false;
        }
        pos_ += expected.size();
        return true;
    }
    // Exactly this character at the current position.
    bool literal(char expected) {
        if (pos_ >= text_.size() || text_[pos_] != expected) {
            return false;
        }
        ++pos_;
        return true;
    }
    // One character, whatever it is (no blanks skipped).
    std::optional<char> character() {
        if (pos_ >= text_.size()) {
            return std::nullopt;
        }
        return text_[pos_++];
    }

    std::string_view rest() const { return text_.substr(pos_); }
    bool atEnd() const { return pos_ >= text_.size(); }

  private:
    void skipSpace() {
        while (pos_ < text_.size() && isFieldSpace(text_[pos_])) {
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace qv::libimport
