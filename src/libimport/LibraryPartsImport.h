#pragma once
// The library parts step of forward annotation: the part types of a TROX ASCII library file
// imported into the target library chosen on the Library page, under its overwrite rule. The
// window program calls it from the forward workflow; `qvlib import` calls it from the command
// line. Telling the layout application about a library that was empty before is the caller's
// (it needs the layout client).

#include <string>

namespace qv::libimport {

// The Library page's overwrite choice ("Library_Part_Overwrite_Flag") as a store mode: 0 keep,
// 1 overwrite, 2 ask. Any other value keeps existing parts, so nothing is replaced unasked.
int storeModeFromOverwriteFlag(int flag);

struct LibraryPartsOutcome {
    int result = 0;         // 1 the step ran (also when items were rejected), 0 it failed
    int stored = 0;         // items the import stored
    bool refused = false;   // the file was refused as a whole (library error text says why)
    bool wasEmpty = false;  // the target held no part types before (or could not count them)
};

// Imports asciiPath into the library whose folder followed by name equals libraryName
// (ignoring case), storing under storeMode. Messages 123, 124 and 125 are shown as warnings
// when the name is empty, not in the list, or the library cannot be opened (result 0). The
// store mode and the current library set are as before when it returns.
LibraryPartsOutcome LoadLibraryParts(const std::string& asciiPath, const std::string& libraryName,
                                     int storeMode);

}  // namespace qv::libimport
