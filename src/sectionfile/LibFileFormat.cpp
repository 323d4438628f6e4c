/*
 * Converts headers and index entries between structs and their file bytes, and defines the key
 * rules the sorted index depends on. Each encode function and its decode twin use the same
 * offsets, so a layout change must be made in both. Decoding copies values without checking them,
 * so counts, offsets and unterminated keys from a damaged file reach the caller as they are.
 */
#include "sectionfile/LibFileFormat.h"

#include <cstring>

namespace qv::sectionfile {
namespace {

void put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}
std::uint16_t get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would shift into the sign bit.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
std::int32_t getI32(const unsigned char* p) {
    return static_cast<std::int32_t>(get32(p));
}

// Bounded by the field, so a key read without a terminator gives 41 instead of running into the
// bytes behind it.
std::size_t keyLength(const char* k) {
    return ::strnlen(k, kLibFileKeyField);
}

}  // namespace

std::string_view LibFileEntry::keyView() const {
    return {key, keyLength(key)};
}

// An empty key is accepted. `k` must not view this entry's own key, which is cleared before the
// copy.
bool LibFileEntry::setKey(std::string_view k) {
    if (k.size() > static_cast<std::size_t>(kLibFileMaxKey) ||
        k.find('\0') != std::string_view::npos) {
        return false;
    }
    // Clearing all 41 bytes supplies the terminator even for a 40-byte key and keeps remains of a
    // longer old key out of the file.
    std::memset(key, 0, sizeof key);
    std::memcpy(key, k.data(), k.size());
    return true;
}

void encodeHeader(const LibFileHeader& h, unsigned char* out) {
    put16(out + 0, h.version);
    put16(out + 2, h.reserved1);
    put32(out + 4, static_cast<std::uint32_t>(h.capacity));
    put32(out + 8, static_cast<std::uint32_t>(h.count));
    put32(out + 12, static_cast<std::uint32_t>(h.deadBytes));
    put32(out + 16, static_cast<std::uint32_t>(h.generation));
    put32(out + 20, h.reserved2);
}

LibFileHeader decodeHeader(const unsigned char* in) {
    LibFileHeader h;
    h.version = get16(in + 0);
    h.reserved1 = get16(in + 2);
    h.capacity = getI32(in + 4);
    h.count = getI32(in + 8);
    h.deadBytes = getI32(in + 12);
    h.generation = getI32(in + 16);
    h.reserved2 = get32(in + 20);
    return h;
}

void encodeEntry(const LibFileEntry& e, unsigned char* out) {
    put32(out + 0, static_cast<std::uint32_t>(e.position));
    put32(out + 4, static_cast<std::uint32_t>(e.dataOffset));
    put32(out + 8, static_cast<std::uint32_t>(e.dataLength));
    put32(out + 12, static_cast<std::uint32_t>(e.stamp));
    put32(out + 16, e.reserved);
    // The key fills bytes 20 to 60 (20 + 41 = 61), so the caller bytes follow without a gap.
    std::memcpy(out + 20, e.key, kLibFileKeyField);
    out[61] = e.byte61;
    out[62] = e.flags;
    out[63] = e.byte63;
}

LibFileEntry decodeEntry(const unsigned char* in) {
    LibFileEntry e;
    e.position = getI32(in + 0);
    e.dataOffset = getI32(in + 4);
    e.dataLength = getI32(in + 8);
    e.stamp = getI32(in + 12);
    e.reserved = get32(in + 16);
    std::memcpy(e.key, in + 20, kLibFileKeyField);
    e.byte61 = in[61];
    e.flags = in[62];
    e.byte63 = in[63];
    return e;
}

int compareKeys(const char* a, const char* b) {
    // Byte by byte: keys usually differ early, so this stops long before the terminator.
    for (int i = 0; i < kLibFileKeyField; ++i) {
        // Unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is signed; the
        // index order must not depend on the platform.
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        // Both keys end here. A prefix was settled above: for "A" and "AB" the second bytes are 0
        // and 'B', giving -1.
        if (ca == 0) {
            return 0;
        }
    }
    return 0;
}

}  // namespace qv::sectionfile
