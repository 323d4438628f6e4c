/*
 * Imports the part types of an ASCII library file into one library of the library list, found by
 * its folder and name. LoadLibraryParts and CheckLibraryTarget each make a library set of their
 * own and pass it to OpenTargetLibrary, which finds the library, opens it and tests that its part
 * types can be written, with a warning for each failure. The file is read only after all of that
 * has succeeded. The store mode lives outside the set, so it is changed just before the import and
 * put back after it.
 */
#include "libimport/LibraryPartsImport.h"

#include <strings.h>

#include "catalogue/MessageCatalogue.h"
#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libimport/ImportDriver.h"
#include "libtext/MessageText.h"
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

namespace {

void warn(const std::string& text) {
    shell::StdDialog dialog;
    dialog.DisplayMessage(text, shell::kMsgWarning);
}

}  // namespace

int OpenTargetLibrary(libdb::LibrarySet& set, const std::string& libraryName) {
    if (libraryName.empty()) {
        shell::ShowMessage(shell::kStrLibraryPathUndefined, shell::kMsgWarning);
        return -1;
    }
    set.LoadLibraryList();
    int target = -1;
    for (int place = 0; place < set.LibraryCount(); ++place) {
        libdb::LibraryRecord record;
        // An entry that cannot be read is passed over, so it does not hide the entries after it.
        if (set.GetLibrary(place, record) != 0) {
            continue;
        }
        // Folder and name are joined without a separator, so the folder has to end in its own:
        // "/lib/" and "ttl" match "/LIB/TTL". The first match wins.
        std::string full = record.folder + record.name;
        if (::strcasecmp(full.c_str(), libraryName.c_str()) == 0) {
            target = place;
            break;
        }
    }
    if (target < 0) {
        shell::ShowMessage(shell::kStrLibraryNotInList, shell::kMsgWarning, libraryName.c_str());
        return -1;
    }
    if (set.OpenLibrary(target) != 0) {
        // Message 125, and on a line of its own what the library set found (the section file
        // that cannot be opened, or what is wrong with it).
        std::string why = libtext::libraryErrorText();
        std::string text =
            shell::FormatAppString(shell::kStrCannotOpenLibrary, libraryName.c_str());
        warn(why.empty() ? text : text + "\n" + why);
        set.CloseAllLibraries();
        return -1;
    }
    if (set.SectionReadOnly(target, libtext::kPartTypes)) {
        // Refused before anything is stored: an import would only collect one read-only
        // failure per part type and change nothing.
        warn("Could not store part types into PCB Library " + libraryName + "\n" +
             catalogue::GetMessageText(kMsgLibraryReadOnly) + ": " +
             set.sectionPath(target, libtext::kPartTypes) + " cannot be written");
        set.CloseAllLibraries();
        return -1;
    }
    return target;
}

int CheckLibraryTarget(const std::string& libraryName) {
    libdb::LibrarySet set;
    const int target = OpenTargetLibrary(set, libraryName);
    set.CloseAllLibraries();
    // Place 0 is a valid library, so only a negative place means failure.
    return target < 0 ? 0 : 1;
}

LibraryPartsOutcome LoadLibraryParts(const std::string& asciiPath, const std::string& libraryName,
                                     int storeMode) {
    LibraryPartsOutcome outcome;
    // The set is current while the step runs; the one before is current again afterwards.
    libdb::LibrarySet set;
    const int target = OpenTargetLibrary(set, libraryName);
    // The store mode has not been touched yet, so this early return has nothing to put back.
    if (target < 0) {
        return outcome;
    }
    const int savedMode = libdb::libraryStoreMode();
    libdb::setLibraryStoreMode(storeMode);
    // Counted before the import, because afterwards the new items would be in the count and
    // wasEmpty could no longer be told.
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
