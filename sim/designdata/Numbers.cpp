/*
 * Converts between text and numbers for the formats. Each reader takes the whole text or refuses
 * it with nullopt, so "12x" is no number.
 */
#include "designdata/Numbers.h"

#include <charconv>
#include <cmath>

namespace qv::designdata {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the run of digits at text[pos].
size_t digitRun(std::string_view text, size_t pos) {
    size_t n = 0;
    while (pos + n < text.size() && isDigit(text[pos + n])) {
        ++n;
    }
    return n;
}

}  // namespace

std::optional<int> parseInteger(std::string_view text, int min, int max) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading "-" but no "+" and no space, and stops at the first other
    // character, which leaves ptr short of end.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDecimal(std::string_view text) {
    size_t pos = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t whole = digitRun(text, pos);
    if (whole == 0) {
        return std::nullopt;
    }
    pos += whole;
    if (pos < text.size() && text[pos] == '.') {
        // A point needs digits on both sides: "5." and ".5" are refused.
        size_t fraction = digitRun(text, pos + 1);
        if (fraction == 0) {
            return std::nullopt;
        }
        pos += 1 + fraction;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // A long run of digits can overflow a double, which ec reports; "1000000001" converts but is
    // above kMaxDecimal.
    if (ec != std::errc() || ptr != end || !(std::fabs(value) <= kMaxDecimal)) {
        return std::nullopt;
    }
    // -0.0 equals 0, so this return drops its sign.
    return value == 0 ? 0.0 : value;
}

std::string formatDecimal(double value) {
    if (value == 0 || !std::isfinite(value)) {
        return "0";
    }
    // Fixed form can be long: the largest double has 309 digits before the point.
    char buffer[400];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

}  // namespace qv::designdata
