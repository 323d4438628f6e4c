#pragma once
// The import of a TROX ASCII library file: the header line checked against the section, then
// item after item handed to the section's reader, every valid item stored into one library of
// a library set, and every problem collected in the import log, which is shown when it holds
// any.
//
// A version 3 file starts with the section's magic followed by the version number
//     *TROX-LIBRARY-PART-TYPES-V3
// a file whose first line does not start with "*" is read as version 2 from that line on.
// Items follow one after another, separated by at least one blank line (after a rejected item
// the import goes on after the next blank line); a line starting with "*END*" ends the file.

#include <string>

#include "libimport/LineReader.h"
#include "libtext/LibrarySection.h"

namespace qv::libdb {
class LibrarySet;
}

namespace qv::libimport {

// Catalogue messages the driver puts in the library error text.
inline constexpr int kMsgCannotOpenFile = 26015;
inline constexpr int kMsgWrongMagic = 26016;
inline constexpr int kMsgWrongVersion = 26017;

inline constexpr int kFileVersionUnknown = -1;
inline constexpr int kFileVersionNoHeader = 2;
inline constexpr int kFileVersionCurrent = 3;

// The version of the file being (or last) imported: -1 before a file was read, 3 for a file
// with a valid header line, 2 for a file without one.
int asciiFileVersion();
void setAsciiFileVersion(int version);

// Reads one item whose first line is lines.current(); a reader result code (ReaderResult).
using ItemReader = int (*)(int libraryIndex, LineReader& lines, libdb::LibrarySet& set);

// The item reader of a section; nullptr for sections this system does not read.
ItemReader itemReaderOf(libtext::LibrarySection section);

// Imports the items of section from the file at path into the library at libraryIndex of set.
// Returns the number of items stored. 0 also when the file cannot be opened, is empty or has
// a wrong header line; the library error text then says why (and nothing is logged), and
// refused, when given, is set for the three reasons that refuse the file as a whole.
int importLibraryFile(libdb::LibrarySet& set, const std::string& path, int libraryIndex,
                      libtext::LibrarySection section, bool* refused = nullptr);

}  // namespace qv::libimport
