/*
 * Imports an ASCII part types file into one library of the library list, found by its full name.
 * Each early return comes after a message and leaves the outcome at its initial values; result 1
 * means that the import ran, not that every item was stored.
 */
#include "libtext/LibraryPartsImport.h"

#include <strings.h>

#include "app/ShowMessage.h"
#include "app/StdDialog.h"
#include "app/StringTable.h"
#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libtext/ImportDriver.h"

namespace qv::libtext {

int storeModeFromOverwriteFlag(int flag) {
    switch (flag) {
        case 1:
            return libdb::STORE_OVERWRITE;
        case 2:
            return libdb::STORE_ASK;
        default:
            return libdb::STORE_KEEP;
    }
}

LibraryPartsOutcome LoadLibraryParts(const std::string& asciiPath, const std::string& libraryName,
                                     int storeMode) {
    LibraryPartsOutcome outcome;
    // The set is current while the step runs; the one before is current again afterwards.
    libdb::LibrarySet set;
    if (libraryName.empty()) {
        app::ShowMessage(app::kStrLibraryPathUndefined, app::kMsgWarning);
        return outcome;
    }
    set.LoadLibraryList();
    int target = -1;
    for (int place = 0; place < set.LibraryCount(); ++place) {
        libdb::LibraryRecord record;
        if (set.GetLibrary(place, record) != 0) {
            continue;
        }
        // Folder and name are joined as they are, so the folder must bring its own separator. Case
        // is ignored and the first match wins.
        std::string full = record.folder + record.name;
        if (::strcasecmp(full.c_str(), libraryName.c_str()) == 0) {
            target = place;
            break;
        }
    }
    if (target < 0) {
        app::ShowMessage(app::kStrLibraryNotInList, app::kMsgWarning, libraryName.c_str());
        return outcome;
    }
    if (set.OpenLibrary(target) != 0) {
        app::ShowMessage(app::kStrCannotOpenLibrary, app::kMsgWarning, libraryName.c_str());
        return outcome;
    }
    // The store mode is process-wide, so it is changed only around the import and then restored.
    const int savedMode = libdb::libraryStoreMode();
    libdb::setLibraryStoreMode(storeMode);
    // Counted before the import, as wasEmpty describes the library beforehand; a negative count is
    // treated as empty too.
    const int before = set.CountItems(target, kPartTypes);
    outcome.stored = importLibraryFile(set, asciiPath, target, kPartTypes, &outcome.refused);
    libdb::setLibraryStoreMode(savedMode);
    set.CloseAllLibraries();
    outcome.wasEmpty = before <= 0;
    outcome.result = 1;
    return outcome;
}

}  // namespace qv::libtext
