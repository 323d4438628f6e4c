/*
 * Cuts words out of a line and reads a sheet number from an identifier, without allocating. The
 * words are views into the caller's line, so they last only as long as its text. A single position
 * runs through the line, and each word search resumes where the last one stopped.
 */
#include "crossprobe/CrossWords.h"

#include <limits>

namespace qv::crossprobe {
namespace {

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The word that starts at or after `pos`; pos moves past it. False when none is left.
bool nextWord(std::string_view line, size_t& pos, std::string_view& word) {
    while (pos < line.size() && line[pos] != '"' && !isWordChar(line[pos])) {
        ++pos;
    }
    if (pos >= line.size()) {
        return false;
    }
    if (line[pos] == '"') {
        size_t start = pos + 1;
        size_t close = line.find('"', start);
        if (close == std::string_view::npos) {
            word = line.substr(start);
            pos = line.size();
        } else {
            // An empty pair of quotes still counts as a word, so the word behind it becomes the
            // second, not the first.
            word = line.substr(start, close - start);
            pos = close + 1;
        }
        return true;
    }
    size_t start = pos;
    while (pos < line.size() && isWordChar(line[pos])) {
        ++pos;
    }
    word = line.substr(start, pos - start);
    return true;
}

}  // namespace

Words firstTwoWords(std::string_view line) {
    Words w;
    size_t pos = 0;
    if (nextWord(line, pos, w.first)) {
        nextWord(line, pos, w.second);
    }
    return w;
}

int32_t sheetOf(std::string_view identifier) {
    if (identifier.size() < 2) {
        return 0;
    }
    std::string_view s = identifier.substr(1);
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // One past the largest int32_t, so that -2147483648 stays reachable. Holding the value here
    // after each digit keeps the next multiplication by 10 well inside 64 bits, however many
    // digits follow.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > kLimit) {
            value = kLimit;
        }
    }
    if (negative) {
        return static_cast<int32_t>(-value);
    }
    return static_cast<int32_t>(value >= kLimit ? kLimit - 1 : value);
}

}  // namespace qv::crossprobe
