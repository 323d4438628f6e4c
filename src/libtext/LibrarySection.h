#pragma once
// The four sections of a layout library and the names that address an item in one of them.

#include <string>
#include <string_view>

namespace qv::libtext {

// A section of a library; each lives in a binary file of its own.
using LibrarySection = int;
inline constexpr LibrarySection kPartTypes = 0;
inline constexpr LibrarySection kPcbDecals = 1;
inline constexpr LibrarySection kCaeDecals = 2;
inline constexpr LibrarySection kLineItems = 3;
inline constexpr int kSectionCount = 4;

struct SectionInfo {
    const char* name;       // used in the library functions' messages
    const char* extension;  // of the section's binary file, with its "."
    const char* magic;      // heads an ASCII file of the section
};

bool isValidSection(LibrarySection section);

// The fixed properties of a section; an empty entry (all texts "") outside 0..3.
const SectionInfo& sectionInfo(LibrarySection section);

// Longest item name, and longest library part of a full name.
inline constexpr std::size_t kMaxItemName = 40;
inline constexpr std::size_t kMaxLibraryPart = 256;

// Full names read "library:item". The item part is what follows the first ":" (the whole text
// without one), cut to 40 characters and upper-cased: item names are upper case everywhere.
std::string itemPart(std::string_view fullName);

// What precedes the first ":" (at most 256 characters); empty without a ":".
std::string libraryPart(std::string_view fullName);

}  // namespace qv::libtext
