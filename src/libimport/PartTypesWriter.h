#pragma once
// Part types written back as the items of a version 3 TROX ASCII library file, in the form the
// part types reader reads into the same record. Some stored records have no such form (more
// attributes than an attribute count can say, texts that reading would change); readsBackAs
// finds those, so that an export never writes an item that would come back different.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "libtext/PartTypeRecord.h"

namespace qv::libimport {

// The header line of a version 3 part types file.
inline constexpr std::string_view kPartTypesHeaderLine = "*TROX-LIBRARY-PART-TYPES-V3";

// The item's lines, each ending in a line feed; no blank line after them.
std::string formatPartType(const libtext::PartTypeRecord& record);

// True when itemText, read as the only item of a version 3 file, gives a record whose encoding
// under key is exactly `encoded`. Leaves the unit mode as it found it.
bool readsBackAs(const std::string& itemText, std::string_view key,
                 std::span<const std::uint8_t> encoded);

}  // namespace qv::libimport
