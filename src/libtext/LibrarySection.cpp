/*
 * Holds the fixed texts of each library section and splits full item names of the form
 * library:item. Both parts are cut at the first colon, so "lib:r1:a" gives library "lib" and item
 * "R1:A".
 */
#include "libtext/LibrarySection.h"

#include <algorithm>

namespace qv::libtext {

namespace {

// Indexed by the section value, so the rows must keep the order of LibrarySection.
constexpr SectionInfo kSections[kSectionCount] = {
    {"PART-TYPES", ".pt3", "*TROX-LIBRARY-PART-TYPES-V"},
    {"PCB DECALS", ".pd3", "*TROX-LIBRARY-PCB-DECALS-V"},
    {"CAE DECALS", ".ld3", "*TROX-LIBRARY-SCH-DECALS-V"},
    {"LINE ITEMS", ".ln3", "*TROX-LIBRARY-LINE-ITEMS-V"},
};

constexpr SectionInfo kNoSection = {"", "", ""};

}  // namespace

bool isValidSection(LibrarySection section) {
    return section >= 0 && section < kSectionCount;
}

const SectionInfo& sectionInfo(LibrarySection section) {
    // An invalid section gets empty texts, so the returned reference can be used without a check.
    return isValidSection(section) ? kSections[section] : kNoSection;
}

std::string itemPart(std::string_view fullName) {
    std::size_t colon = fullName.find(':');
    std::string_view item = colon == std::string_view::npos ? fullName : fullName.substr(colon + 1);
    std::string out(item.substr(0, kMaxItemName));
    // ASCII only: bytes above 127 stay as they are, whatever the locale says.
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string libraryPart(std::string_view fullName) {
    std::size_t colon = fullName.find(':');
    // Without a colon the whole text is the item, and the library part is empty.
    if (colon == std::string_view::npos) {
        return {};
    }
    return std::string(fullName.substr(0, std::min(colon, kMaxLibraryPart)));
}

}  // namespace qv::libtext
