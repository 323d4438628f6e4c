/*
 * Reads one part type from the ASCII lines into the record of a new item and stores that item
 * under its full name. If parsing ends with anything but kReaderStored, the problem goes to the
 * log and the result back to the caller without a call to the store.
 */
#include "libtext/PartTypesReader.h"

#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libtext/ImportDriver.h"
#include "libtext/LibraryItem.h"
#include "libtext/LogLines.h"
#include "libtext/MessageText.h"

namespace qv::libtext {

void logItemProblem(const ItemProblem& problem) {
    // Message number 0 means there is nothing to report, so neither the error text nor the log
    // changes.
    if (problem.message == 0) {
        return;
    }
    composeMessage(problem.message);
    for (const ProblemValue& value : problem.values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            appendText(*text);
        } else if (const auto* number = std::get_if<long>(&value)) {
            appendNumber(*number);
        } else {
            appendLetter(std::get<ProblemLetter>(value).letter);
        }
    }
    // Comes after the values because appendText cuts the whole text to 79 characters, which could
    // take the name away.
    appendName(problem.itemName);
    logText(libraryErrorText());
    if (problem.withLine) {
        logText(problem.line);
    }
    endEntry();
}

int readPartType(int libraryIndex, LineReader& lines, libdb::LibrarySet& set) {
    LibraryItem item;
    ItemProblem problem;
    int result = parsePartType(lines, asciiFileVersion(), item.record(), problem);
    if (result != kReaderStored) {
        logItemProblem(problem);
        return result;
    }
    // An index that names no library leaves the library part empty; the store then refuses
    // the item with its own message.
    std::string library;
    if (set.GetLibraryName(libraryIndex, library) != 0) {
        library.clear();
    }
    std::string fullName = library + ":" + item.record().name.data();
    return libdb::StoreLibraryItem(item, kPartTypes, fullName);
}

}  // namespace qv::libtext
