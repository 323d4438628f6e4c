#pragma once
// A library section file read whole into memory, for the inspecting commands. It is read
// under a read lock on the header, so a program that is changing the index at that moment is
// waited for and the image is consistent.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "sectionfile/LibFileFormat.h"

namespace qv::tools {

struct SectionFileImage {
    std::string bytes;
    sectionfile::LibFileHeader header;

    std::int64_t size() const { return static_cast<std::int64_t>(bytes.size()); }
    const unsigned char* at(std::int64_t offset) const {
        return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    }
    // Whether the header describes an index that lies inside the file.
    bool indexFits() const;
    sectionfile::LibFileEntry entry(std::int32_t slot) const;  // slot must lie inside the file
};

// Loads `path`. On failure writes "qvlib: ..." to `err` and returns false: the file cannot be
// opened or read, or is shorter than a header.
bool loadSectionFile(const std::string& path, SectionFileImage& image, std::ostream& err);

}  // namespace qv::tools
