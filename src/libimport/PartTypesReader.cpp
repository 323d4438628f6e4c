#include "libimport/PartTypesReader.h"

#include <memory>

#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libimport/ImportDriver.h"
#include "libtext/LibraryItem.h"
#include "libtext/LogLines.h"
#include "libtext/MessageText.h"

namespace qv::libimport {

void logItemProblem(const ItemProblem& problem) {
    if (problem.message == 0) {
        return;
    }
    libtext::composeMessage(problem.message);
    for (const ProblemValue& value : problem.values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            libtext::appendText(*text);
        } else if (const auto* number = std::get_if<long>(&value)) {
            libtext::appendNumber(*number);
        } else {
            libtext::appendLetter(std::get<ProblemLetter>(value).letter);
        }
    }
    libtext::appendName(problem.itemName);
    libtext::logText(libtext::libraryErrorText());
    if (problem.withLine) {
        libtext::logText(problem.line);
    }
    libtext::endEntry();
}

namespace {

// The record of the last item, cleared, for the next: a new record is over 100 KB zeroed whole,
// which cost more than reading most part types.
std::unique_ptr<libtext::PartTypeRecord>& spareRecord() {
    static std::unique_ptr<libtext::PartTypeRecord> spare;
    return spare;
}

// An item on the spare record, which gets it back cleared when the item is done with.
class ReusedItem {
  public:
    ReusedItem() : item_(std::move(spareRecord())) {}
    ~ReusedItem() {
        std::unique_ptr<libtext::PartTypeRecord> record = item_.releaseRecord();
        record->clearFilled();
        spareRecord() = std::move(record);
    }
    ReusedItem(const ReusedItem&) = delete;
    ReusedItem& operator=(const ReusedItem&) = delete;
    libtext::LibraryItem& item() { return item_; }

  private:
    libtext::LibraryItem item_;
};

}  // namespace

int readPartType(int libraryIndex, LineReader& lines, libdb::LibrarySet& set) {
    ReusedItem reused;
    libtext::LibraryItem& item = reused.item();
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
    return libdb::StoreLibraryItem(item, libtext::kPartTypes, fullName);
}

}  // namespace qv::libimport
