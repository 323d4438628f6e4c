/*
 * Examines a loaded section file and describes the first problem found, or returns an empty
 * string. The header is judged first, then the index size, then each entry in slot order. Each
 * stage relies on the ones before it, so the order of the checks matters.
 */
#include "SectionFileCheck.h"

#include <cstring>
#include <sstream>

namespace qv::tools {

std::string sectionFileProblem(const SectionFileImage& image) {
    const sectionfile::LibFileHeader& h = image.header;
    std::ostringstream p;
    if (h.version != sectionfile::kLibFileVersion) {
        p << "version is " << h.version << ", expected " << sectionfile::kLibFileVersion;
        return p.str();
    }
    if (h.capacity < 0 || h.capacity > sectionfile::kLibFileMaxCapacity) {
        p << "capacity " << h.capacity << " is outside 0.." << sectionfile::kLibFileMaxCapacity;
        return p.str();
    }
    // With count held to capacity, the slot loop below stays inside the index whose end is checked
    // next.
    if (h.count < 0 || h.count > h.capacity) {
        p << "count " << h.count << " is outside 0..capacity (" << h.capacity << ")";
        return p.str();
    }
    const std::int64_t dataStart = sectionfile::libFileDataStart(h.capacity);
    if (dataStart > image.size()) {
        p << "the index of " << h.capacity << " slots ends at " << dataStart
          << ", past the end of the file (" << image.size() << " bytes)";
        return p.str();
    }
    // This may be 0, and then only entries of length 0 at offset 0 pass the body check.
    const std::int64_t dataSize = image.size() - dataStart;
    std::string previous;
    for (std::int32_t slot = 0; slot < h.count; ++slot) {
        sectionfile::LibFileEntry e = image.entry(slot);
        // The search for the terminator stops at the field's end, so an unterminated key is not
        // read past it.
        std::size_t len = ::strnlen(e.key, sectionfile::kLibFileKeyField);
        if (len == 0) {
            p << "slot " << slot << ": empty key";
            return p.str();
        }
        if (len > static_cast<std::size_t>(sectionfile::kLibFileMaxKey)) {
            p << "slot " << slot << ": key longer than " << sectionfile::kLibFileMaxKey << " bytes";
            return p.str();
        }
        for (std::size_t i = len; i < static_cast<std::size_t>(sectionfile::kLibFileKeyField);
             ++i) {
            // A stray byte after the terminator counts as a problem. The key field starts at byte
            // 20 of the entry, so i = 5 is reported as byte 25.
            if (e.key[i] != 0) {
                p << "slot " << slot << ": key \"" << e.keyView() << "\" is not zero-padded (byte "
                  << 20 + i << " of the entry)";
                return p.str();
            }
        }
        std::string key(e.keyView());
        // Keys must rise strictly, so a duplicate fails as well as a key out of order; slot 0 has
        // no predecessor.
        if (slot > 0 && sectionfile::compareKeys(previous.c_str(), e.key) >= 0) {
            p << "slot " << slot << ": key \"" << key << "\" does not follow \"" << previous
              << "\"";
            return p.str();
        }
        // The sum is taken in 64 bits: offset 2147483647 plus length 1 gives 2147483648 instead of
        // overflowing.
        if (e.dataLength < 0 || e.dataOffset < 0 ||
            std::int64_t{e.dataOffset} + e.dataLength > dataSize) {
            p << "slot " << slot << ": body of \"" << key << "\" (" << e.dataLength
              << " bytes at data offset " << e.dataOffset << ") is not inside the file";
            return p.str();
        }
        previous = std::move(key);
    }
    return {};
}

}  // namespace qv::tools
