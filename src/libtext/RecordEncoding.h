#pragma once
// The stored form of a part type: the fixed header, then only the used part of each table,
// packed, little-endian.
//
//   offset  size  field
//        0    41  name (the entry's key)
//       41     1  unit letter
//       42     2  headerField10        44  2  alphaPinCount     46  2  signalPinCount
//       48     2  gateCount            50  2  attributeCount    52  1  decalCount (signed)
//       53     1  headerField9         54  4  logic family      58 128 "@" text
//      186        attributes (name 0x01 value NUL, each), gates (4 bytes each: pinCount,
//                 swapType, nameCount), pins (6: number, nameOffset, pinSwap, type),
//                 signal pins (56: number, 2 zero bytes, dimension, name[48]),
//                 alphanumeric pin names (5 each), pin names (packed, NUL each),
//                 decal names (41 each), then each gate's names (41 each).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "libtext/PartTypeRecord.h"

namespace qv::libtext {

inline constexpr std::size_t kEncodedHeaderSize = 186;

std::size_t encodedSize(const PartTypeRecord& record);

// Sets the record's name to the entry's key, then writes the encoding into buffer, which must
// hold encodedSize(record) bytes; `written`, when given, receives that size. Returns 0, or -2
// when the buffer is too small (nothing is written then).
int encode(PartTypeRecord& record, std::string_view entryKey, std::span<std::uint8_t> buffer,
           std::size_t* written = nullptr);

// Reads an encoding back into record (which is reset first). 0, or -1 when the bytes are not a
// whole encoding: too short for what their counts say, counts beyond the tables, or bytes
// left over. Used to show what a library holds.
int decode(std::span<const std::uint8_t> bytes, PartTypeRecord& record);

}  // namespace qv::libtext
