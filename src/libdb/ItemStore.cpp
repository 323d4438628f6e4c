/*
 * Writes library items into the section files of the current LibrarySet and finds them there.
 * StoreInLibrary applies the store mode, tries InsertItem and, when the key exists, ReplaceItem;
 * both take the key from MakeItemKey and the alias names from BuildAliasList, and put the index
 * entries in before the body. StoreLibraryItem sits above this and adds the question to the user.
 * The store mode and the batching state are process-wide. While a StoreBatch is open, InsertItem
 * gathers index entries in one batch per file, and that batch must be committed before ReplaceItem
 * works on the same index.
 */
#include "libdb/ItemStore.h"

#include <algorithm>
#include <cstring>

#include "catalogue/MessageCatalogue.h"
#include "libdb/LibrarySet.h"
#include "libtext/LibraryError.h"
#include "libtext/MessageText.h"
#include "libtext/RecordEncoding.h"
#include "libtext/RecordWriter.h"
#include "platform/Profile.h"
#include "sectionfile/LibFile.h"
#include "shell/StdDialog.h"

namespace qv::libdb {

using libtext::LibrarySection;
using libtext::PartTypeRecord;

namespace {

// The store mode of the process.
int gStoreMode = STORE_KEEP;

// Stores in batches (StoreBatch): the section files with a batch, and what it holds.
struct BatchedFile {
    int handle = -1;
    LibrarySection section = libtext::kPartTypes;
    int items = 0;         // items stored into the batch in progress
    std::string firstKey;  // the first of them, to name a batch that was lost
};

struct Batching {
    // Decides in insertEntry whether an index entry goes into a batch or straight into the index.
    bool on = false;
    // A file's record stays here after a commit, with its item count back at 0, and serves the
    // file's next batch.
    std::vector<BatchedFile> files;
    // Outlives Finish, so the owner can still ask for it through LostItems; the next owning
    // StoreBatch sets it back to 0.
    int lostItems = 0;
};

Batching gBatching;

constexpr int kMsgReplaceQuestion = 26001;  // + section
constexpr int kMsgReplaceFoundElsewhere = 26025;
constexpr int kMsgNoTargetLibrary = 1377;
constexpr int kMsgNotInList = 1378;
constexpr int kMsgCannotOpenLibrarySection = 1499;
constexpr const char* kNoLibraryList = "No Library List";
constexpr const char* kNoLibraries = "No Libraries Available";

void warn(const std::string& text) {
    shell::StdDialog dialog;
    dialog.DisplayMessage(text, shell::kMsgWarning);
}

// Compares with the six characters directly, so the answer does not depend on the locale, and a
// negative char is no problem as it would be for std::isspace.
bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The cast matters where char is signed: byte 0xE4 would be -28 there and would not count as high.
bool isHigh(char c) {
    return static_cast<unsigned char>(c) >= 128;
}

// Reads a fixed-size field that may be full to its last byte with no terminating zero. strnlen
// stops at the first zero or at size, so the read stays inside the field.
std::string fieldText(const char* field, std::size_t size) {
    return std::string(field, ::strnlen(field, size));
}

// The section file of a library, opened with a cache when it is not open yet (open == true)
// or only looked up; -1 with the library error text set when there is none.
int sectionHandle(LibrarySet& set, int library, LibrarySection section, bool open) {
    int h = set.handle(library, section);
    // OpenSection returns the item count, so 0 is a success as well. The cache is forced because
    // OpenSection would otherwise close an empty file again, leaving no handle through which to
    // store its first item.
    if (h == -1 && open && set.OpenSection(library, section, true) >= 0) {
        h = set.handle(library, section);
    }
    if (h == -1) {
        std::string name;
        set.GetLibraryName(library, name);
        libtext::composeFormatted(kMsgCannotOpenLibrarySection,
                                  {libtext::sectionInfo(section).name, name});
    }
    return h;
}

// The batch record of a section file, made when the file gets its first batched store.
BatchedFile& batchedFile(int h, LibrarySection section) {
    for (BatchedFile& f : gBatching.files) {
        if (f.handle == h) {
            return f;
        }
    }
    gBatching.files.push_back({h, section, 0, {}});
    // The reference points into the vector and holds only until the next push_back, so it must be
    // used at once, as InsertItem does.
    return gBatching.files.back();
}

// Commits the batch of one file; 0, or -2 with the library error text set. Items of a batch
// the index did not keep are counted as lost.
int commitBatchOf(BatchedFile& f) {
    // A negative size is taken as no batch in progress: there is nothing to commit, and the count
    // starts again from 0.
    if (sectionfile::LibFileBatchSize(f.handle) < 0) {
        f.items = 0;
        return 0;
    }
    sectionfile::LibFileBatchOutcome outcome;
    int rc = sectionfile::LibFileCommitBatch(f.handle, &outcome);
    // Count and first key are taken out before the result is judged, so the record is ready for
    // the next batch whether the commit worked or not.
    const int items = f.items;
    const std::string key = std::move(f.firstKey);
    f.items = 0;
    f.firstKey.clear();
    if (rc == sectionfile::LF_OK) {
        return 0;
    }
    // A commit can report an error although the batch was stored; its items are then not lost, but
    // the error is still reported below.
    if (outcome != sectionfile::LibFileBatchOutcome::Stored) {
        gBatching.lostItems += items;
    }
    libtext::ReportLibraryError(rc, f.section, key);
    return -2;
}

// Commits the batch of handle h, if it has one.
int commitBatchOfHandle(int h) {
    for (BatchedFile& f : gBatching.files) {
        if (f.handle == h) {
            return commitBatchOf(f);
        }
    }
    return 0;
}

// Commits every batch (also after a failure); 0, or -2 for the first failure.
int commitAllBatches() {
    int result = 0;
    for (BatchedFile& f : gBatching.files) {
        if (commitBatchOf(f) != 0 && result == 0) {
            result = -2;
        }
    }
    return result;
}

// Inserts an entry, into the file's batch while stores are batched.
int insertEntry(int h, sectionfile::LibFileEntry& entry) {
    return gBatching.on ? sectionfile::LibFileBatchInsert(h, entry)
                        : sectionfile::LibFileInsert(h, entry);
}

// Inserts the alias entries; one whose key exists already is left as it is.
int insertAliases(int h, LibrarySection section, const std::vector<AliasName>& aliases) {
    for (const AliasName& alias : aliases) {
        sectionfile::LibFileEntry entry;
        entry.setKey(alias.name);
        entry.dataLength = 0;
        entry.byte61 = 0;
        entry.flags = kItemIsAlias;
        entry.byte63 = alias.prefixLength;
        int rc = insertEntry(h, entry);
        // The name can belong to another item, or the same "@" text can give it twice: "74 ?4"
        // yields the prefix 74 two times. The entry that came first stands.
        if (rc == sectionfile::LF_DUPLICATE) {
            continue;
        }
        if (rc != sectionfile::LF_OK) {
            libtext::ReportLibraryError(rc, section, alias.name);
            return -2;
        }
    }
    return 0;
}

// Runs a single store under a mode of the caller's choice. A non-zero modeOverride replaces the
// process-wide mode for the length of the call and the former mode is put back afterwards; 0
// leaves the process-wide mode in force.
int bindingStore(const std::string& library, const std::string& item, LibrarySection section,
                 PartTypeRecord& record, int modeOverride) {
    int saved = gStoreMode;
    if (modeOverride != 0) {
        gStoreMode = modeOverride;
    }
    int result = StoreInLibrary(library, item, section, record, gStoreMode);
    gStoreMode = saved;
    return result;
}

int bindingLocate(const std::string& library, const std::string& item, LibrarySection section,
                  std::string* libraryOut) {
    return LocateItem(library, item, section, libraryOut);
}

// The current library set when it holds libraries; otherwise null, with the warning shown and
// the result to give in `failure`.
LibrarySet* usableLibrarySet(int& failure) {
    // When no set is current, GetLibrarySet makes one, reads its list and opens its libraries, so
    // the first store or look-up of a program may open files and show warnings of its own.
    LibrarySet* set = GetLibrarySet();
    if (set == nullptr) {
        warn(kNoLibraryList);
        failure = kStoreFailed;
        return nullptr;
    }
    if (set->LibraryCount() == 0) {
        warn(kNoLibraries);
        failure = kStoreNoLibraries;
        return nullptr;
    }
    return set;
}

// The place of a library named in a call; -1 after the "not in the list" message.
int namedLibrary(LibrarySet& set, const std::string& libraryName) {
    int place = set.FindLibrary(libraryName);
    if (place < 0) {
        libtext::composeFormatted(kMsgNotInList, {libraryName});
        warn(libtext::libraryErrorText());
    }
    return place;
}

}  // namespace

int libraryStoreMode() {
    return gStoreMode;
}

void setLibraryStoreMode(int mode) {
    gStoreMode = mode;
}

void InstallLibraryStore() {
    libtext::bindLibraryStore({&bindingStore, &bindingLocate});
}

std::string MakeItemKey(std::string_view name) {
    std::size_t begin = 0;
    while (begin < name.size() && isWhite(name[begin])) {
        ++begin;
    }
    std::size_t end = name.size();
    std::string keptHigh;  // high bytes met among the trailing white space, in reverse
    // Walks back from the end to the first ordinary character. For "AB", a blank, byte 0xE4 and a
    // blank, it drops the blank, keeps 0xE4, drops the other blank and stops at B; the key is "AB"
    // directly followed by 0xE4.
    while (end > begin) {
        char c = name[end - 1];
        if (isWhite(c)) {
            --end;
        } else if (isHigh(c)) {
            keptHigh += c;
            --end;
        } else {
            break;
        }
    }
    std::string key(name.substr(begin, end - begin));
    // The kept bytes were gathered from the end backwards, so appending them in reverse restores
    // their order in the name.
    key.append(keptHigh.rbegin(), keptHigh.rend());
    // The cut comes after the trimming, so dropped white space does not use up the length. Two
    // names that differ only beyond the limit get the same key.
    if (key.size() > libtext::kMaxItemName) {
        key.resize(libtext::kMaxItemName);
    }
    return key;
}

bool BuildAliasList(LibrarySection section, std::string_view itemName, std::string_view atLineText,
                    std::vector<AliasName>& aliases) {
    // Cleared before any return, so an item without aliases gives an empty list and not what the
    // caller had in it.
    aliases.clear();
    if (section != libtext::kPartTypes || itemName.empty() || itemName.front() != '\\') {
        return true;
    }
    const std::string_view base = itemName.substr(1);
    std::string_view text = atLineText;
    // One leading "@" is optional and is not part of the first token.
    if (!text.empty() && text.front() == '@') {
        text.remove_prefix(1);
    }
    bool allFit = true;
    auto add = [&](std::string prefix) {
        std::string name = prefix + std::string(base);
        // The first name that is too long goes into the message and the scan goes on, so the list
        // still receives every alias that fits. ReplaceItem relies on this when it rebuilds the
        // aliases of a stored item and ignores the result.
        if (name.size() > libtext::kMaxItemName) {
            if (allFit) {
                libtext::composeMessage(kMsgAliasTooLong);
                libtext::appendText("<");
                libtext::appendText(name);
                libtext::appendText(">");
            }
            allFit = false;
            return;
        }
        // The prefix length fits its byte, because a name that passed the check above is no longer
        // than a key.
        aliases.push_back({name, static_cast<std::uint8_t>(prefix.size())});
    };
    // For the name "\00" and the text "@74 ?4LS", base is "00". Token "74" gives "7400" with
    // prefix length 2, and "?4LS" gives "54LS00" and "74LS00" with prefix length 4.
    std::size_t i = 0;
    while (i < text.size()) {
        auto u = static_cast<unsigned char>(text[i]);
        // Bytes of 128 and above separate tokens just as blanks and control characters do, so they
        // cannot become part of a prefix.
        if (u <= ' ' || u >= 128) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ' &&
               static_cast<unsigned char>(text[i]) < 128) {
            ++i;
        }
        std::string_view token = text.substr(start, i - start);
        if (token.front() == '?') {
            add("5" + std::string(token.substr(1)));
            add("7" + std::string(token.substr(1)));
        } else {
            add(std::string(token));
        }
    }
    return allFit;
}

int StoreLibraryItem(libtext::LibraryItem& item, LibrarySection section,
                     std::string_view fullName) {
    InstallLibraryStore();
    const int mode = gStoreMode;
    // STORE_ASK is first tried as STORE_KEEP, so that an existing item comes back as kStoreExists
    // with nothing written and the user can be asked. In the other modes 0 is passed, which
    // overrides nothing.
    if (item.store(fullName, mode == STORE_ASK ? STORE_KEEP : 0)) {
        return kItemStored;
    }
    if (item.status() != kStoreExists) {
        return kItemStoreFailed;
    }
    if (mode != STORE_ASK) {
        return kItemKept;
    }
    const std::string itemName = libtext::itemPart(fullName);
    const std::string target = libtext::libraryPart(fullName);
    std::string question = libtext::formatMessage(
        catalogue::GetMessageText(kMsgReplaceQuestion + section), {itemName});
    std::string foundIn;
    // STORE_KEEP also refuses an item held by a library other than the target. LocateItem gives
    // the first one in list order; when that is not the target, the question names both, since a
    // yes writes to the target and leaves the other library's item alone.
    if (LocateItem("", itemName, section, &foundIn) == kStoreOk &&
        !platform::equalsIgnoreCase(foundIn, target)) {
        question = libtext::formatMessage(catalogue::GetMessageText(kMsgReplaceFoundElsewhere),
                                          {itemName, foundIn, target});
    }
    // No batch keeps a header locked while the user thinks.
    if (gBatching.on && commitAllBatches() != 0) {
        warn(libtext::libraryErrorText());
        return kItemStoreFailed;
    }
    shell::StdDialog dialog;
    dialog.SetDefaultButton(2);
    switch (dialog.AskYesNoCancel(question)) {
        case shell::kAnswerYes:
            // STORE_OVERWRITE skips the look-up across the libraries, so this attempt inserts the
            // item when only another library holds it and replaces it when the target does.
            return item.store(fullName, STORE_OVERWRITE) ? kItemStored : kItemStoreFailed;
        case shell::kAnswerNo:
            return kItemKept;
        default:
            return kItemCancelled;
    }
}

int StoreInLibrary(const std::string& libraryName, const std::string& itemName,
                   LibrarySection section, PartTypeRecord& record, int mode) {
    int failure = 0;
    LibrarySet* set = usableLibrarySet(failure);
    if (set == nullptr) {
        return failure;
    }
    // The record takes its name from itemName, whatever it held before. The field is zeroed and at
    // most its size less one is copied, so a terminating zero remains; InsertItem and ReplaceItem
    // derive the key from this field.
    record.name.fill(0);
    std::memcpy(record.name.data(), itemName.data(),
                std::min(itemName.size(), record.name.size() - 1));
    if (libraryName.empty()) {
        warn(catalogue::GetMessageText(kMsgNoTargetLibrary));
        return kStoreNoLibraryNamed;
    }
    int place = namedLibrary(*set, libraryName);
    if (place < 0) {
        return kStoreNotInList;
    }
    // -1 searches every library that is open and has its search flag on, so an item found outside
    // the target stops the store too.
    if (mode == STORE_KEEP && FindItemInLibraries(*set, -1, section, itemName) >= 0) {
        return kStoreExists;
    }
    int result = InsertItem(*set, place, section, record);
    if (result == -1) {
        // The target holds the item. Keeping means keeping it, also when the target is not
        // among the libraries searched above.
        if (mode == STORE_KEEP) {
            return kStoreExists;
        }
        // Every mode but STORE_KEEP replaces here, STORE_ASK included. The question belongs to
        // StoreLibraryItem, so a caller that wants it has to go through there.
        result = ReplaceItem(*set, place, section, record);
    }
    // After a replace, -1 is a failure like -2: the key that blocked the insert is no longer
    // found.
    if (result != 0) {
        warn(libtext::libraryErrorText());
        return kStoreFailed;
    }
    return kStoreOk;
}

int LocateItem(const std::string& libraryName, const std::string& itemName, LibrarySection section,
               std::string* libraryOut) {
    int failure = 0;
    LibrarySet* set = usableLibrarySet(failure);
    if (set == nullptr) {
        return failure;
    }
    int library = -1;
    if (!libraryName.empty()) {
        library = namedLibrary(*set, libraryName);
        if (library < 0) {
            return kStoreNotInList;
        }
    }
    int found = FindItemInLibraries(*set, library, section, itemName);
    if (found < 0) {
        return kLocateNotFound;
    }
    // libraryOut is written only on success; with any other result the caller's string keeps its
    // value.
    if (libraryOut != nullptr) {
        set->GetLibraryName(found, *libraryOut);
    }
    return kStoreOk;
}

int FindItemInLibraries(LibrarySet& set, int library, LibrarySection section,
                        std::string_view itemName) {
    sectionfile::LibFileEntry probe;
    // A name that cannot be made into a key is reported as not found, not as an error.
    if (!probe.setKey(MakeItemKey(itemName))) {
        return -1;
    }
    int first = library < 0 ? 0 : library;
    int last = library < 0 ? kMaxLibraries - 1 : library;
    for (int place = first; place <= last && place < kMaxLibraries; ++place) {
        LibraryRecord record;
        if (set.GetLibrary(place, record) != 0) {
            break;  // the first place without a library ends the list
        }
        int h = set.handle(place, section);
        // An empty section file opened without a forced cache has no handle either. It is passed
        // over like a closed one, as it holds nothing to find.
        if (!record.searchEnabled || h == -1) {
            continue;
        }
        // LibFileFind fills in the entry it is given, so each library gets a fresh copy of the
        // probe.
        sectionfile::LibFileEntry entry = probe;
        if (sectionfile::LibFileFind(h, entry) == sectionfile::LF_OK) {
            return place;
        }
    }
    return -1;
}

int InsertItem(LibrarySet& set, int library, LibrarySection section, PartTypeRecord& record) {
    int h = sectionHandle(set, library, section, true);
    if (h == -1) {
        return -2;
    }
    const std::string key = MakeItemKey(fieldText(record.name.data(), record.name.size()));
    sectionfile::LibFileEntry entry;
    entry.setKey(key);
    // Looked up before the aliases go in. If the duplicate were noticed only at the main entry, an
    // item that is already there would by then have gained the new record's alias entries.
    if (sectionfile::LibFileFind(h, entry) == sectionfile::LF_OK) {
        libtext::ReportLibraryError(sectionfile::LF_DUPLICATE, section, key);
        return -1;
    }
    std::vector<AliasName> aliases;
    if (!BuildAliasList(section, key, fieldText(record.atLineText.data(), record.atLineText.size()),
                        aliases)) {
        return -2;
    }
    if (insertAliases(h, section, aliases) != 0) {
        return -2;
    }
    entry = sectionfile::LibFileEntry{};
    entry.setKey(key);
    // The entry needs the size of the body before the body is written, so encodedSize must agree
    // with what writeRecord puts out below for the same record.
    entry.dataLength = static_cast<std::int32_t>(libtext::encodedSize(record));
    entry.flags = aliases.empty() ? 0 : kItemHasAliases;
    int rc = insertEntry(h, entry);
    if (rc != sectionfile::LF_OK) {
        libtext::ReportLibraryError(rc, section, key);
        return rc == sectionfile::LF_DUPLICATE ? -1 : -2;
    }
    int result = libtext::writeRecord(h, record, entry);
    if (result == 0 && gBatching.on) {
        BatchedFile& f = batchedFile(h, section);
        // Counted after the body is written, so a store that failed is not part of the count. The
        // first item finds 0 and leaves its key to name the batch; the second finds 1 and does not
        // touch it.
        if (f.items++ == 0) {
            f.firstKey = key;
        }
    }
    return result;
}

int ReplaceItem(LibrarySet& set, int library, LibrarySection section, PartTypeRecord& record) {
    // Does not open the file: in StoreInLibrary the insert tried just before has opened it. A
    // section that is not open is a failure here.
    int h = sectionHandle(set, library, section, false);
    if (h == -1) {
        return -2;
    }
    // Replacing works on the index itself: the batch goes in first.
    if (gBatching.on && commitBatchOfHandle(h) != 0) {
        return -2;
    }
    const std::string key = MakeItemKey(fieldText(record.name.data(), record.name.size()));
    sectionfile::LibFileEntry stored;
    stored.setKey(key);
    int rc = sectionfile::LibFileFind(h, stored);
    if (rc != sectionfile::LF_OK) {
        libtext::ReportLibraryError(rc, section, key);
        return rc == sectionfile::LF_NOT_FOUND ? -1 : -2;
    }

    // The aliases the stored item was given, from the name and "@" text of its stored header.
    std::vector<AliasName> oldAliases;
    // Without the flag, or with a body too short to hold a header, the old list stays empty and no
    // alias is deleted.
    if ((stored.flags & kItemHasAliases) && section == libtext::kPartTypes &&
        stored.dataLength >= static_cast<std::int32_t>(libtext::kEncodedHeaderSize)) {
        unsigned char header[libtext::kEncodedHeaderSize];
        rc = sectionfile::LibFileReadData(h, stored, 0, sizeof header, header);
        if (rc != sectionfile::LF_OK) {
            libtext::ReportLibraryError(rc, section, key);
            return -2;
        }
        // The name is read from the first 41 bytes and the "@" text from 128 bytes at offset 58.
        // These numbers must follow the layout of the encoded header.
        std::string storedName = fieldText(reinterpret_cast<const char*>(header), 41);
        std::string storedAt = fieldText(reinterpret_cast<const char*>(header) + 58, 128);
        // Only aliases that fit a key can have been stored.
        BuildAliasList(section, storedName, storedAt, oldAliases);
    }
    std::vector<AliasName> newAliases;
    if (!BuildAliasList(section, key, fieldText(record.atLineText.data(), record.atLineText.size()),
                        newAliases)) {
        return -2;
    }
    const bool hasAliases = !newAliases.empty();

    auto inList = [](const std::vector<AliasName>& list, const std::string& name) {
        return std::any_of(list.begin(), list.end(),
                           [&](const AliasName& a) { return a.name == name; });
    };
    // Only the difference between the two lists is written. With "\00" changing from "@54 74" to
    // "@74 74LS", "5400" is dropped, "74LS00" is added and the entry "7400" is not touched.
    std::vector<AliasName> dropped;
    std::vector<AliasName> added;
    for (const AliasName& a : oldAliases) {
        if (!inList(newAliases, a.name)) {
            dropped.push_back(a);
        }
    }
    for (const AliasName& a : newAliases) {
        if (!inList(oldAliases, a.name)) {
            added.push_back(a);
        }
    }

    for (const AliasName& a : dropped) {
        sectionfile::LibFileEntry entry;
        entry.setKey(a.name);
        rc = sectionfile::LibFileFind(h, entry);
        // An alias that is already gone is the state wanted, so this is no failure.
        if (rc == sectionfile::LF_NOT_FOUND) {
            continue;
        }
        if (rc != sectionfile::LF_OK) {
            libtext::ReportLibraryError(rc, section, a.name);
            return -2;
        }
        // Another item's main entry under that name is not ours to delete.
        if (!(entry.flags & kItemIsAlias)) {
            continue;
        }
        // The look-up has filled in the other entry, so the delete gets one that holds nothing but
        // the key.
        sectionfile::LibFileEntry victim;
        victim.setKey(a.name);
        rc = sectionfile::LibFileDelete(h, victim);
        if (rc != sectionfile::LF_OK) {
            libtext::ReportLibraryError(rc, section, a.name);
            return rc == sectionfile::LF_NOT_FOUND ? -1 : -2;
        }
    }
    if (insertAliases(h, section, added) != 0) {
        return -2;
    }

    sectionfile::LibFileEntry entry;
    entry.setKey(key);
    entry.dataLength = static_cast<std::int32_t>(libtext::encodedSize(record));
    // The flag follows the new list, because the next replace reads the stored header for old
    // aliases only when it is set.
    entry.flags = hasAliases ? kItemHasAliases : 0;
    rc = sectionfile::LibFileReplace(h, entry);
    if (rc != sectionfile::LF_OK) {
        libtext::ReportLibraryError(rc, section, key);
        return rc == sectionfile::LF_NOT_FOUND ? -1 : -2;
    }
    return libtext::writeRecord(h, record, entry);
}

StoreBatch::StoreBatch() {
    // Only the StoreBatch that finds batching off becomes the owner and resets the shared state.
    // One opened inside it changes nothing: its CommitDue and Finish return true without
    // committing, and its LostItems gives 0.
    if (!gBatching.on) {
        gBatching = Batching{};
        gBatching.on = true;
        owner_ = true;
    }
}

StoreBatch::~StoreBatch() {
    Finish();
}

bool StoreBatch::CommitDue() {
    if (!owner_) {
        return true;
    }
    for (BatchedFile& f : gBatching.files) {
        // Stops at the first commit that fails; due batches behind it wait for the next call or
        // for Finish.
        if (sectionfile::LibFileBatchDue(f.handle) && commitBatchOf(f) != 0) {
            warn(libtext::libraryErrorText());
            return false;
        }
    }
    return true;
}

bool StoreBatch::Finish() {
    // Makes a second Finish do nothing, such as the destructor's after an explicit call.
    if (!owner_ || !gBatching.on) {
        return true;
    }
    const bool ok = commitAllBatches() == 0;
    if (!ok) {
        warn(libtext::libraryErrorText());
    }
    // Batching ends after a failed commit too, so later stores go straight to the index.
    gBatching.on = false;
    gBatching.files.clear();
    return ok;
}

int StoreBatch::LostItems() const {
    return owner_ ? gBatching.lostItems : 0;
}

}  // namespace qv::libdb
