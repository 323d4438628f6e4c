#include "libimport/LibraryPartsImport.h"

#include <strings.h>

#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libimport/ImportDriver.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::libimport {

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
        shell::ShowMessage(shell::kStrLibraryPathUndefined, shell::kMsgWarning);
        return outcome;
    }
    set.LoadLibraryList();
    int target = -1;
    for (int place = 0; place < set.LibraryCount(); ++place) {
        libdb::LibraryRecord record;
        if (set.GetLibrary(place, record) != 0) {
            continue;
        }
        std::string full = record.folder + record.name;
        if (::strcasecmp(full.c_str(), libraryName.c_str()) == 0) {
            target = place;
            break;
        }
    }
    if (target < 0) {
        shell::ShowMessage(shell::kStrLibraryNotInList, shell::kMsgWarning, libraryName.c_str());
        return outcome;
    }
    if (set.OpenLibrary(target) != 0) {
        shell::ShowMessage(shell::kStrCannotOpenLibrary, shell::kMsgWarning, libraryName.c_str());
        return outcome;
    }
    const int savedMode = libdb::libraryStoreMode();
    libdb::setLibraryStoreMode(storeMode);
    const int before = set.CountItems(target, libtext::kPartTypes);
    outcome.stored =
        importLibraryFile(set, asciiPath, target, libtext::kPartTypes, &outcome.refused);
    libdb::setLibraryStoreMode(savedMode);
    set.CloseAllLibraries();
    outcome.wasEmpty = before <= 0;
    outcome.result = 1;
    return outcome;
}

}  // namespace qv::libimport
