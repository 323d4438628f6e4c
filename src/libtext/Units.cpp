/*
 * Converts length text to whole internal units and back, under one process-wide unit mode that has
 * to be set before either direction is used. Parsing first measures how much of the text is a
 * number, then converts exactly that part, scales it by the mode's factor and rounds it.
 * Formatting divides by the same factor and trims the result. Both follow the decimal point of the
 * current C locale.
 */
#include "libtext/Units.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace qv::libtext {

namespace {

// The mode of the item being read; each part type header sets it.
int gUnitMode = kUnitNotSet;

// Decimals printed: the last one is worth 15 internal units in metric and 381 in mils, so text
// made from a length can lose its finest units.
int precision() {
    return gUnitMode == kMetric ? 5 : 2;
}

char localeDecimalPoint() {
    const std::lconv* conv = std::localeconv();
    if (conv == nullptr || conv->decimal_point == nullptr || conv->decimal_point[0] == 0) {
        return '.';
    }
    return conv->decimal_point[0];
}

// The cast matters: isspace is undefined for negative values, which a plain char above 127 can be.
bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The extent of a decimal number at the start of text: sign, digits with one decimal point,
// then an exponent if it has digits. Zero when there are no mantissa digits.
struct NumberScan {
    std::size_t length = 0;
    int integerDigits = 0;  // significant digits before the point
    long exponent = 0;
};

// Measures without converting: "-012.5e3x" gives length 8, two integer digits (the leading zero is
// not counted) and exponent 3.
NumberScan scanNumber(std::string_view text, char point) {
    NumberScan scan;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = false;
    bool leading = true;
    while (i < text.size() && isDigit(text[i])) {
        digits = true;
        if (text[i] != '0' || !leading) {
            leading = false;
            ++scan.integerDigits;
        }
        ++i;
    }
    if (i < text.size() && text[i] == point) {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            digits = true;
            ++i;
        }
    }
    if (!digits) {
        return {};
    }
    scan.length = i;
    // An exponent without digits is left outside the number: "5e+" has length 1, and the caller
    // then sees "e+" as trailing text.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            long e = 0;
            while (j < text.size() && isDigit(text[j])) {
                // The cap keeps a long run of exponent digits from overflowing, while staying far
                // beyond what a double can hold.
                e = std::min(e * 10 + (text[j] - '0'), 100000L);
                ++j;
            }
            scan.exponent = negative ? -e : e;
            scan.length = j;
        }
    }
    return scan;
}

}  // namespace

void setUnitFromLetter(char letter) {
    gUnitMode = letter == 'M' ? kMetric : kMils;
}

int getUnitMode() {
    return gUnitMode;
}

void setUnitMode(int mode) {
    gUnitMode = mode;
}

double unitFactor() {
    return gUnitMode == kMetric ? kUnitsPerMillimetre : kUnitsPerMil;
}

std::int32_t toInternal(double value) {
    double scaled = value * unitFactor();
    // Adding or subtracting a half before truncating sends 2.5 to 3 and -2.5 to -3. The lower
    // bound below is strict because INT32_MIN is the marker and must not also be a length.
    double rounded = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    // Beyond 32 bits (or not a number at all): the marker, never an undefined conversion.
    if (!(rounded > static_cast<double>(INT32_MIN) && rounded <= static_cast<double>(INT32_MAX))) {
        return kOutOfRange;
    }
    return static_cast<std::int32_t>(rounded);
}

// Sets out on every path, even when the text is refused: "12abc" in mils stores 457200 and returns
// kDimensionNotNumber, and text with no number stores 0. Range is checked before trailing
// characters, so an oversized number followed by junk reports out of range.
int parseDimension(std::string_view text, std::int32_t& out) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    if (i == text.size()) {
        out = 0;
        return kDimensionEmpty;
    }
    char point = localeDecimalPoint();
    std::string_view rest = text.substr(i);
    NumberScan scan = scanNumber(rest, point);

    double value = 0;
    if (scan.length > 0) {
        // from_chars wants "."; it never looks at the locale.
        std::string number(rest.substr(0, scan.length));
        if (point != '.') {
            for (char& c : number) {
                if (c == point) {
                    c = '.';
                }
            }
        }
        const char* first = number.data();
        // from_chars accepts a minus sign but not a plus.
        if (*first == '+') {
            ++first;
        }
        auto [end, ec] = std::from_chars(first, number.data() + number.size(), value);
        (void)end;
        if (ec == std::errc::result_out_of_range) {
            // Too large is out of range; too small to represent is simply zero.
            if (scan.integerDigits + scan.exponent > 0) {
                out = kOutOfRange;
                return kDimensionOutOfRange;
            }
            value = 0;
        }
    }
    out = toInternal(value);
    if (out == kOutOfRange) {
        return kDimensionOutOfRange;
    }
    std::size_t j = scan.length;
    while (j < rest.size() && isBlank(rest[j])) {
        ++j;
    }
    if (scan.length == 0 || j < rest.size()) {
        return kDimensionNotNumber;
    }
    return kDimensionValid;
}

std::string formatDimension(std::int32_t value) {
    char buffer[64];
    // snprintf writes the locale's decimal point, so the trimming below looks for that one. In
    // mils, 57150 prints as "1.50" and ends as "1.5".
    std::snprintf(buffer, sizeof buffer, "%.*f", precision(), value / unitFactor());
    std::string text(buffer);
    if (text.find(localeDecimalPoint()) != std::string::npos) {
        // Stripping zeros stops at the point, so "100.00" becomes "100" and not "1".
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == localeDecimalPoint()) {
            text.pop_back();
        }
    }
    return text;
}

}  // namespace qv::libtext
