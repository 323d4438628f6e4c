#pragma once
// The word rules of the cross reference file. On a line a word is a run of ASCII letters and
// digits, or the text between a pair of double quotes (an unclosed quote runs to the end of
// the line); every other character separates words. Readers only take the first two words.

#include <cstdint>
#include <string_view>

namespace qv::crossprobe {

struct Words {
    std::string_view first;   // empty when the line has no word
    std::string_view second;  // empty when it has fewer than two
};

// Views into `line`.
Words firstTwoWords(std::string_view line);

// The sheet of a schematic instance identifier: the integer that begins at its second
// character ("$1I12" lies on sheet 1), read as a C integer (leading blanks, a sign, digits;
// beyond the 32-bit range it stops at the limit); 0 when there is none.
int32_t sheetOf(std::string_view identifier);

}  // namespace qv::crossprobe
