#pragma once
// Numbers as the formats write them: integers in a range, and decimals (coordinates, rotations,
// dimensions) written in their shortest form without an exponent.

#include <optional>
#include <string>
#include <string_view>

namespace qv::designdata {

// Largest magnitude of a decimal: far beyond any board, and small enough that every value
// prints without an exponent.
inline constexpr double kMaxDecimal = 1e9;

// Decimal digits with an optional leading "-", within [min, max].
std::optional<int> parseInteger(std::string_view text, int min, int max);

// "-"? digits ("." digits)?, at most kMaxDecimal in magnitude. "-0" reads as 0.
std::optional<double> parseDecimal(std::string_view text);

// The shortest text that parseDecimal reads back as the same value: "1200", "0.5", "-12.75".
std::string formatDecimal(double value);

}  // namespace qv::designdata
