#pragma once
// Stores library items into the libraries of the current set: keys, alias entries, the
// overwrite rule of the store mode (asking the user when it says so), and the look-up of an
// item across the open libraries.
//
// Caller bytes of the index entries the store writes:
//   byte 61: 0
//   byte 62: main entry 0x40 when the item has alias names, else 0; alias entry 0x80
//   byte 63: main entry 0; alias entry the length of the alias's prefix
// An alias entry has the alias as key and no body.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libtext/LibraryItem.h"
#include "libtext/LibrarySection.h"
#include "libtext/PartTypeRecord.h"

namespace qv::libdb {

class LibrarySet;

enum StoreMode : int {
    STORE_OVERWRITE = 1,  // an existing item of the target library is replaced
    STORE_KEEP = 3,       // an item that exists in any open library is not stored
    STORE_ASK = 5,        // as STORE_KEEP, then the user is asked whether to replace it
};

inline constexpr std::uint8_t kItemHasAliases = 0x40;
inline constexpr std::uint8_t kItemIsAlias = 0x80;

// Our own catalogue message: an alias name that cannot be a key.
inline constexpr int kMsgAliasTooLong = 900001;

// The process-wide store mode (STORE_KEEP until set).
int libraryStoreMode();
void setLibraryStoreMode(int mode);

// Makes LibraryItem's find and store reach this store. Done by every LibrarySet and by
// StoreLibraryItem; a program may call it at start-up.
void InstallLibraryStore();

// Results of StoreLibraryItem.
enum StoreItemResult : int {
    kItemStored = 0,
    kItemKept = -3,  // exists: kept by the mode or by the user
    kItemStoreFailed = -4,
    kItemCancelled = -5,  // the user cancelled the question
};

// Results of StoreInLibrary and LocateItem.
enum LibraryStoreResult : int {
    kStoreOk = 0,
    kStoreFailed = 1,  // no library list, or the insert or replace failed
    kStoreNoLibraries = 2,
    kStoreNoLibraryNamed = 3,
    kStoreNotInList = 4,
    kLocateNotFound = 5,
    kStoreExists = 6,
};

// The key of an item name: leading white space dropped; trailing white space dropped, passing
// over (and keeping) bytes of 128 and above; at most 40 characters.
std::string MakeItemKey(std::string_view name);

struct AliasName {
    std::string name;
    std::uint8_t prefixLength = 0;  // the part in front of the item name
};

// Alias names of a part type whose name begins with a backslash, one per token of its "@"
// text: the token (a "?" token gives two, with "5" and with "7" in place of the "?") followed
// by the name without its backslash. Other sections and names get none. False (with the
// library error text set to our message) when an alias would be longer than a key.
bool BuildAliasList(libtext::LibrarySection section, std::string_view itemName,
                    std::string_view atLineText, std::vector<AliasName>& aliases);

// Stores item under fullName ("library:item") by the store mode; kItem* results.
int StoreLibraryItem(libtext::LibraryItem& item, libtext::LibrarySection section,
                     std::string_view fullName);
// Stores record into the named library of the current set; kStore* results.
int StoreInLibrary(const std::string& libraryName, const std::string& itemName,
                   libtext::LibrarySection section, libtext::PartTypeRecord& record, int mode);
// Finds the item in the named library, or in every open one when libraryName is empty;
// kStoreOk or kLocateNotFound (or 1, 2, 4 as for StoreInLibrary).
int LocateItem(const std::string& libraryName, const std::string& itemName,
               libtext::LibrarySection section, std::string* libraryOut = nullptr);
// The place of the first searchable library (library, or all when -1) whose open section
// file holds the item; -1 when none does.
int FindItemInLibraries(LibrarySet& set, int library, libtext::LibrarySection section,
                        std::string_view itemName);
// 0 stored; -1 the key exists; -2 failure (library error text set).
int InsertItem(LibrarySet& set, int library, libtext::LibrarySection section,
               libtext::PartTypeRecord& record);
// 0 stored; -1 the key does not exist; -2 failure (library error text set).
int ReplaceItem(LibrarySet& set, int library, libtext::LibrarySection section,
                libtext::PartTypeRecord& record);

// Stores in batches, for an import. While a StoreBatch is open, InsertItem puts the index
// entries of a new item into a batch of the section file engine, which writes them into the
// index in one pass when the batch is committed; every look-up of the store sees them at once.
// A batch is committed before a replace, before the user is asked whether to replace an item,
// when it has held a shared file's header lock for its time (CommitDue), and at Finish.
// A commit that fails takes the items of its batch out again (or may have): they are counted
// in LostItems, and a warning names the reason.
class StoreBatch {
  public:
    StoreBatch();   // a StoreBatch opened while another is open leaves it in charge
    ~StoreBatch();  // Finish
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

    // Commits the batches whose time is up; false when a commit failed.
    bool CommitDue();
    // Commits every batch and ends batching; false when a commit failed.
    bool Finish();
    // Items whose store succeeded but whose batch a failed commit did not keep.
    int LostItems() const;

  private:
    bool owner_ = false;
};

}  // namespace qv::libdb
