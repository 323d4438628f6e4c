#pragma once
// The library parts step of forward annotation: the part types of a TROX ASCII library file
// imported into the target library chosen on the Library page, under its overwrite rule. The
// window program calls it from the forward workflow; `qvlib import` calls it from the command
// line. Telling the layout application about a library that was empty before is the caller's
// (it needs the layout client).

#include <string>

namespace qv::libdb {
class LibrarySet;
}

namespace qv::libimport {

// The Library page's overwrite choice ("Library_Part_Overwrite_Flag") as a store mode: 0 keep,
// 1 overwrite, 2 ask. Any other value keeps existing parts, so nothing is replaced unasked.
int storeModeFromOverwriteFlag(int flag);

// Catalogue message: "Library is read-only".
inline constexpr int kMsgLibraryReadOnly = 1512;

struct LibraryPartsOutcome {
    int result = 0;         // 1 the step ran (also when items were rejected), 0 it failed
    int stored = 0;         // items the import stored
    bool refused = false;   // the file was refused as a whole (library error text says why)
    bool wasEmpty = false;  // the target held no part types before (or could not count them)
};

// Finds the library whose folder followed by name equals libraryName (ignoring case) in the
// list and opens it in `set`: its place, or -1 after a warning: message 123 for an empty
// name, 124 for one not in the list, 125 with the reason for a library that cannot be opened
// (a section file missing, cut short or written over), and a warning naming the file for a
// library whose part types cannot be written (its file protected).
int OpenTargetLibrary(libdb::LibrarySet& set, const std::string& libraryName);

// The checks of OpenTargetLibrary alone, in a set of their own, so that a command can refuse
// an unusable library before it changes anything: 1 part types can be stored, 0 not (the
// user was told why).
int CheckLibraryTarget(const std::string& libraryName);

// Imports asciiPath into the target library (OpenTargetLibrary), storing under storeMode.
// Result 0 when the library cannot be used; the file's own problems do not fail the step. The
// store mode and the current library set are as before when it returns.
LibraryPartsOutcome LoadLibraryParts(const std::string& asciiPath, const std::string& libraryName,
                                     int storeMode);

}  // namespace qv::libimport
