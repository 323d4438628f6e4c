#pragma once
// One library item while it is read: it owns its record, remembers the library it was last
// stored in and the result of its last library operation.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "libtext/LibrarySection.h"
#include "libtext/PartTypeRecord.h"

namespace qv::libtext {

// The binary library store the item hands itself to. The library database sits on top of
// this layer, so it installs itself here (bindLibraryStore) when it is first used.
struct LibraryStoreBinding {
    // Stores record under item in library; modeOverride 0 keeps the process-wide store mode,
    // any other value replaces it for the duration of the call. Returns the store's result.
    int (*store)(const std::string& library, const std::string& item, LibrarySection section,
                 PartTypeRecord& record, int modeOverride) = nullptr;
    // Looks item up (in library, or in every open library when it is empty); libraryOut, when
    // given, receives the library that holds it. Returns the look-up's result.
    int (*locate)(const std::string& library, const std::string& item, LibrarySection section,
                  std::string* libraryOut) = nullptr;
};

void bindLibraryStore(const LibraryStoreBinding& binding);
const LibraryStoreBinding& libraryStoreBinding();

// Status of an item whose store could not be reached at all (no store bound).
inline constexpr std::int32_t kItemNoStore = 1;

class LibraryItem {
  public:
    // A part types item with a record in its initial state.
    LibraryItem();
    // A part types item working on `record`, which the caller has put in its initial state.
    explicit LibraryItem(std::unique_ptr<PartTypeRecord> record);
    LibraryItem(const LibraryItem&) = delete;
    LibraryItem& operator=(const LibraryItem&) = delete;

    PartTypeRecord& record() { return *record_; }
    // Hands the record over (to be used again); the item has none afterwards.
    std::unique_ptr<PartTypeRecord> releaseRecord() { return std::move(record_); }
    const PartTypeRecord& record() const { return *record_; }
    LibrarySection section() const { return section_; }
    const std::string& libraryName() const { return libraryName_; }
    std::int32_t status() const { return status_; }

    // Looks the item up by its full name; true when found (status 0). libraryOut receives
    // the library that holds it.
    bool find(std::string_view fullName, std::string* libraryOut = nullptr);

    // Stores the item under its full name, in the library it names or else in the library the
    // item was last stored in. A nonzero mode replaces the store mode for this call only.
    // True when stored (status 0); the item then remembers the library.
    bool store(std::string_view fullName, int mode);

  private:
    std::unique_ptr<PartTypeRecord> record_;
    LibrarySection section_ = kPartTypes;
    std::string libraryName_;
    std::int32_t status_ = 0;
};

}  // namespace qv::libtext
