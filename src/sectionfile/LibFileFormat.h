#pragma once
// On-disk layout of a library section file. The layout application reads and writes the same
// files, so every field is placed byte by byte, little-endian, never by casting a struct over
// file bytes.
//
//   offset 0                      header, 24 bytes
//   offset 24                     index: capacity slots of 64 bytes; slots 0..count-1 in use,
//                                 in ascending key order
//   offset 24 + 64 * capacity     data area: one contiguous body per entry, appended at the end
//
// Header:  u16 version | u16 reserved | i32 capacity | i32 count | i32 deadBytes |
//          i32 generation | u32 reserved
// Entry:   i32 position | i32 dataOffset | i32 dataLength | i32 stamp | u32 reserved |
//          41 bytes key (NUL-terminated, zero after the NUL) | 3 caller bytes (61, 62, 63)

#include <cstdint>
#include <string_view>

namespace qv::sectionfile {

inline constexpr int kLibFileHeaderSize = 24;
inline constexpr int kLibFileEntrySize = 64;
inline constexpr int kLibFileKeyField = 41;  // key bytes with their terminator
inline constexpr int kLibFileMaxKey = 40;
inline constexpr int kLibFileMaxCapacity = 32767;
inline constexpr std::uint16_t kLibFileVersion = 3;

struct LibFileHeader {
    std::uint16_t version = 0;
    std::uint16_t reserved1 = 0;
    std::int32_t capacity = 0;
    std::int32_t count = 0;
    std::int32_t deadBytes = 0;
    std::int32_t generation = 0;
    std::uint32_t reserved2 = 0;
};

struct LibFileEntry {
    std::int32_t position = 0;    // slot of the entry
    std::int32_t dataOffset = 0;  // relative to the data area in the file; absolute for callers
    std::int32_t dataLength = 0;
    std::int32_t stamp = 0;
    std::uint32_t reserved = 0;
    char key[kLibFileKeyField] = {};
    std::uint8_t byte61 = 0;  // caller bytes, stored and returned unchanged
    std::uint8_t flags = 0;
    std::uint8_t byte63 = 0;

    // The key up to its terminator (at most 41 bytes when the field holds none).
    std::string_view keyView() const;
    // Sets the key and zeroes the rest of the field; false (and nothing changed) for a key
    // longer than 40 bytes or holding a NUL.
    bool setKey(std::string_view k);
};

// Start of the data area for an index of `capacity` slots.
inline std::int64_t libFileDataStart(std::int64_t capacity) {
    return kLibFileHeaderSize + std::int64_t{kLibFileEntrySize} * capacity;
}
inline std::int64_t libFileSlotOffset(std::int64_t slot) {
    return kLibFileHeaderSize + std::int64_t{kLibFileEntrySize} * slot;
}

void encodeHeader(const LibFileHeader& h, unsigned char* out);  // 24 bytes
LibFileHeader decodeHeader(const unsigned char* in);
void encodeEntry(const LibFileEntry& e, unsigned char* out);  // 64 bytes
LibFileEntry decodeEntry(const unsigned char* in);

// Plain string order of two key fields: unsigned bytes up to the first NUL (or 41 bytes).
int compareKeys(const char* a, const char* b);

}  // namespace qv::sectionfile
