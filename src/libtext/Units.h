#pragma once
// Lengths: the process-wide unit mode of the item being read, and the conversion of length
// text to whole internal units (1/38100 of a mil) and back.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::libtext {

inline constexpr int kUnitNotSet = -1;  // behaves as mils
inline constexpr int kMils = 0;
inline constexpr int kMetric = 1;  // millimetres

inline constexpr std::int32_t kUnitsPerMil = 38100;
inline constexpr std::int32_t kUnitsPerMillimetre = 1500000;
// A length that does not fit 32 bits.
inline constexpr std::int32_t kOutOfRange = INT32_MIN;

void setUnitFromLetter(char letter);  // "M" metric, anything else mils
int getUnitMode();
void setUnitMode(int mode);

// Internal units per unit of the current mode.
double unitFactor();

// value in the current unit, rounded half away from zero; kOutOfRange when it does not fit.
std::int32_t toInternal(double value);

enum DimensionCode {
    kDimensionValid = 0,
    kDimensionEmpty = 1,
    kDimensionNotNumber = 2,  // no number, or characters after it
    kDimensionOutOfRange = 3,
};

// A decimal number in the current unit (the locale's decimal point, optional exponent,
// blanks around it) as internal units in out.
int parseDimension(std::string_view text, std::int32_t& out);

// The length in the current unit, without trailing zeros after the decimal point (and
// without the point when nothing is left after it): 38100 in mils is "1".
std::string formatDimension(std::int32_t value);

}  // namespace qv::libtext
