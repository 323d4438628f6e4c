/*
 * Passes look-ups and stores of an item to the library store through two bound function pointers,
 * so this layer needs no link to the database above it. Until bindLibraryStore has run, both
 * operations fail with kItemNoStore.
 */
#include "libtext/LibraryItem.h"

#include "platform/Assert.h"

namespace qv::libtext {

namespace {

LibraryStoreBinding& binding() {
    static LibraryStoreBinding b;
    return b;
}

}  // namespace

void bindLibraryStore(const LibraryStoreBinding& b) {
    binding() = b;
}

const LibraryStoreBinding& libraryStoreBinding() {
    return binding();
}

LibraryItem::LibraryItem() : record_(std::make_unique<PartTypeRecord>()) {}

LibraryItem::LibraryItem(std::unique_ptr<PartTypeRecord> record) : record_(std::move(record)) {
    // A null record is replaced by a new one, because record() dereferences it unchecked.
    if (!record_) {
        record_ = std::make_unique<PartTypeRecord>();
    }
}

bool LibraryItem::find(std::string_view fullName, std::string* libraryOut) {
    if (!QV_REQUIRE(binding().locate != nullptr)) {
        status_ = kItemNoStore;
        return false;
    }
    status_ = binding().locate(libraryPart(fullName), itemPart(fullName), section_, libraryOut);
    return status_ == 0;
}

bool LibraryItem::store(std::string_view fullName, int mode) {
    if (!QV_REQUIRE(binding().store != nullptr)) {
        status_ = kItemNoStore;
        return false;
    }
    std::string library = libraryPart(fullName);
    if (library.empty()) {
        library = libraryName_;
    }
    // The record is dereferenced here, so an item must not be stored after releaseRecord. The
    // library name is remembered only on success, leaving a failed store without effect on later
    // ones.
    status_ = binding().store(library, itemPart(fullName), section_, *record_, mode);
    if (status_ == 0) {
        libraryName_ = library;
    }
    return status_ == 0;
}

}  // namespace qv::libtext
