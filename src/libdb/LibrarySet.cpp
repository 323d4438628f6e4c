/*
 * Keeps the list of libraries and the open section files of each. LoadLibraryList fills the slots
 * from the layout configuration, OpenAllLibraries opens the searchable ones through OpenLibrary
 * and OpenSection, and handle gives the store the open file for a place and section. Slots fill
 * from 0 without gaps, so the first empty name ends the list. One process-wide SetState holds the
 * current set and its list state: a new LibrarySet closes the former set and takes over, and its
 * destructor reads the former list again and hands back. AddLibrary changes the list in memory;
 * CreateLibrary also writes it to the configuration.
 */
#include "libdb/LibrarySet.h"

#include <algorithm>

#include "catalogue/MessageCatalogue.h"
#include "libdb/ItemStore.h"
#include "libtext/LibraryError.h"
#include "libtext/MessageText.h"
#include "platform/Assert.h"
#include "platform/Profile.h"
#include "sectionfile/LibFile.h"
#include "shell/LayoutConfiguration.h"
#include "shell/StdDialog.h"

namespace qv::libdb {

using libtext::LibrarySection;

namespace {

// Everything process-wide about library sets, in one place.
struct SetState {
    LibrarySet* current = nullptr;
    int listState = kListNotLoaded;
    std::string libraryFolder;
    // Owned here: ReleaseLibrarySet deletes it. A set that a caller made is in current but not in
    // this field.
    LibrarySet* made = nullptr;  // the set GetLibrarySet made itself
};

// The state is built at the first call, so it is ready even for a set made while other static
// objects are still being constructed.
SetState& state() {
    static SetState s;
    return s;
}

constexpr int kMsgCannotOpenSection = 279;
constexpr int kMsgWrongVersion = 26010;
constexpr int kMsgCannotOpenLibrarySection = 1499;
constexpr int kMsgCannotClose = 283;
constexpr int kMsgCannotCreate = 277;
constexpr int kMsgListFull = 1504;
constexpr int kMsgLibrariesNotOpened = 26005;
constexpr int kMsgLeftOut = 26006;
// The warning of OpenAllLibraries is only shown; longer lists of names are cut.
constexpr std::size_t kWarningMax = 1023;

bool endsWithSeparator(std::string_view s) {
    return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

// Tokens of a list value: a quoted text, or a run of bytes above the blank (bytes of 128 and
// above separate as blanks do).
bool isTokenByte(char c) {
    auto u = static_cast<unsigned char>(c);
    return u > ' ' && u < 128;
}

bool nextToken(std::string_view value, std::size_t& at, std::string& token) {
    // A quote is itself a token byte, so this skipping stops in front of a quoted text.
    while (at < value.size() && !isTokenByte(value[at])) {
        ++at;
    }
    if (at >= value.size()) {
        return false;
    }
    token.clear();
    // Between quotes blanks and high bytes count as text, and the text may be empty; without a
    // closing quote it runs to the end of the value. The value "TTL" "C:/lib/" YNY, with its
    // quotes, gives TTL, then C:/lib/, then YNY.
    if (value[at] == '"') {
        std::size_t close = value.find('"', at + 1);
        std::size_t end = close == std::string_view::npos ? value.size() : close;
        token = value.substr(at + 1, end - at - 1);
        at = close == std::string_view::npos ? value.size() : close + 1;
        return true;
    }
    while (at < value.size() && isTokenByte(value[at])) {
        token += value[at++];
    }
    return true;
}

// A missing letter counts as no, so a flag text that is too short can still be read.
bool flagSet(const std::string& letters, std::size_t i) {
    return i < letters.size() && (letters[i] == 'Y' || letters[i] == 'y');
}

void setOpenSectionError(const std::string& path) {
    libtext::composeMessage(kMsgCannotOpenSection);
    libtext::appendText("<");
    libtext::appendText(path);
    libtext::appendText(">");
}

// A section file that is not whole: the same message with the path and what is wrong, not
// cut to the length of an appended word, so that the reason reaches the user.
void setDamagedSectionError(const std::string& path, const std::string& problem) {
    libtext::setLibraryErrorText(catalogue::GetMessageText(kMsgCannotOpenSection) + " < " + path +
                                 " >: " + problem);
}

void warn(const std::string& text) {
    shell::StdDialog dialog;
    dialog.DisplayMessage(text, shell::kMsgWarning);
}

// A library is only added when its list value can be read back as written: a quote would end
// its name or folder early, a separator in the name would put its files elsewhere, and a value
// longer than the configuration file's values are read would cut the list short there (and
// writing it back would then drop the libraries after it).
bool usableLibrary(std::string_view name, std::string_view folder) {
    LibraryRecord probe;
    probe.name = std::string(name);
    probe.folder = std::string(folder);
    // Adds the separator AppendLibrary would add, so that it counts towards the length. The flags
    // need no values for this, as each takes one letter either way.
    if (!endsWithSeparator(probe.folder)) {
        probe.folder += '/';
    }
    if (!name.empty() && name.find_first_of("/\\\"") == std::string_view::npos &&
        folder.find('"') == std::string_view::npos &&
        formatLibraryListValue(probe).size() <= shell::kLayoutValueMax) {
        return true;
    }
    warn("Cannot use library \"" + std::string(name) + "\" in \"" + std::string(folder) +
         "\": the name or folder cannot be kept in the library list.");
    return false;
}

}  // namespace

// ---- list values ----

std::string libraryListSection() {
    return catalogue::GetMessageText(kMsgListSection);
}

// Numbers in the configuration start at 1, places in the set at 0: place 0 is kept under number 1.
std::string libraryListKey(int number) {
    return libtext::formatMessage(catalogue::GetMessageText(kMsgListKey),
                                  {static_cast<long long>(number)});
}

std::string formatLibraryListValue(const LibraryRecord& r) {
    // Name TTL in folder C:/lib/, searched, without attribute bit 8 and shared, becomes "TTL"
    // "C:/lib/" YNY. The blanks between the parts and the order of the letters are what
    // parseLibraryListValue expects.
    std::string value = "\"" + r.name + "\" \"" + r.folder + "\" ";
    value += r.searchEnabled ? 'Y' : 'N';
    value += (r.libraryAttributes & 8) ? 'Y' : 'N';
    value += r.shared ? 'Y' : 'N';
    return value;
}

bool parseLibraryListValue(std::string_view value, LibraryRecord& record) {
    std::size_t at = 0;
    std::string name;
    std::string folder;
    std::string flags;
    // All three tokens must be there and the name must not be empty, as an empty name marks a free
    // slot. On failure the caller's record is left as it was.
    if (!nextToken(value, at, name) || !nextToken(value, at, folder) ||
        !nextToken(value, at, flags) || name.empty()) {
        return false;
    }
    record = LibraryRecord{};
    record.name = name;
    record.folder = folder;
    // Letters 0 and 2 are read back. The one between them is written from the attributes but not
    // read, and the attributes start from their default.
    record.searchEnabled = flagSet(flags, 0) ? 1 : 0;
    record.shared = flagSet(flags, 2) ? 1 : 0;
    record.libraryAttributes = kDefaultLibraryAttributes;
    return true;
}

// ---- process-wide values ----

LibrarySet* CurrentLibrarySet() {
    return state().current;
}

LibrarySet* GetLibrarySet() {
    SetState& s = state();
    if (s.current == nullptr) {
        // The constructor makes the new set the current one, which is why current is filled when
        // it is returned below.
        s.made = new LibrarySet();
        s.made->LoadLibraryList();
        s.made->OpenAllLibraries();
    }
    return s.current;
}

void ReleaseLibrarySet() {
    SetState& s = state();
    // A set made later still points to this one as its predecessor, so it is deleted only while it
    // is the current one.
    if (s.made != nullptr && s.made == s.current) {
        LibrarySet* made = s.made;
        s.made = nullptr;
        delete made;
    }
}

int LibraryListState() {
    return state().listState;
}

void SetLibraryFolder(std::string_view path) {
    state().libraryFolder = std::string(path);
}

std::string GetLibraryFolder() {
    return state().libraryFolder;
}

// ---- the set ----

LibrarySet::LibrarySet() : slots_(kMaxLibraries) {
    InstallLibraryStore();
    SetState& s = state();
    previous_ = s.current;
    // Saved before the former set is closed: CloseAllLibraries changes the shared list state, and
    // the destructor needs the old value to know whether to open the files again.
    previousState_ = s.listState;
    if (previous_ != nullptr) {
        previous_->CloseAllLibraries();
    }
    s.current = this;
    s.listState = kListNotLoaded;
    if (s.libraryFolder.empty()) {
        s.libraryFolder = shell::ResolveLayoutPath(shell::kDirLibrary);
    }
}

LibrarySet::~LibrarySet() {
    CloseAllLibraries();
    SetState& s = state();
    // Keeps ReleaseLibrarySet from deleting a set that its owner has already destroyed.
    if (s.made == this) {
        s.made = nullptr;
    }
    // Sets end in the reverse order of their making; one that ends out of turn leaves the
    // current set alone.
    if (!QV_REQUIRE(s.current == this)) {
        return;
    }
    if (previous_ != nullptr && previousState_ >= kListLoaded) {
        previous_->LoadLibraryList();  // read again: the list may have changed meanwhile
        if (previousState_ == kListOpened) {
            previous_->OpenAllLibraries();
        }
    }
    // Restored last, because loading and opening the former set's list write the shared state
    // themselves.
    s.current = previous_;
    s.listState = previousState_;
}

bool LibrarySet::validPlace(int place) const {
    return place >= 0 && place < kMaxLibraries && !slots_[place].record.name.empty();
}

// -1 stands for a bad place, a bad section and a file that is not open alike, so callers can ask
// without checking first.
int LibrarySet::handle(int place, LibrarySection section) const {
    if (place < 0 || place >= kMaxLibraries || !libtext::isValidSection(section)) {
        return -1;
    }
    return slots_[place].handles[section];
}

std::string LibrarySet::sectionPath(int place, LibrarySection section) const {
    if (place < 0 || place >= kMaxLibraries || !libtext::isValidSection(section)) {
        return {};
    }
    const LibraryRecord& r = slots_[place].record;
    // The parts are joined without a separator: AppendLibrary and CreateLibrary see to it that a
    // folder ends with one.
    return r.folder + r.name + libtext::sectionInfo(section).extension;
}

// Call this only once the file is closed. The engine was given a plain pointer to this memory, and
// the recorded size has to go together with it.
void LibrarySet::freeCache(Slot& slot, int section) {
    slot.caches[section].reset();
    slot.record.cacheSize[section] = 0;
}

// Forgets the handles without closing the files, so CloseAllLibraries has to run first, as it does
// in LoadLibraryList.
void LibrarySet::clear() {
    for (Slot& slot : slots_) {
        slot.record = LibraryRecord{};
        slot.handles.fill(-1);
        slot.sectionReadOnly.fill(false);
        for (int s = 0; s < kSectionFiles; ++s) {
            freeCache(slot, s);
        }
    }
    count_ = 0;
}

int LibrarySet::LoadLibraryList() {
    CloseAllLibraries();
    clear();
    const std::string section = libraryListSection();
    std::vector<LibraryRecord> found;
    for (int number = 1; number <= kMaxLibraries; ++number) {
        std::string value = shell::ReadLayoutSetting(section, libraryListKey(number), "");
        LibraryRecord record;
        // The first number without a usable value ends the list; entries behind such a gap are not
        // read.
        if (value.empty() || !parseLibraryListValue(value, record)) {
            break;
        }
        record.folder = shell::LayoutPathFromStored(record.folder);
        found.push_back(record);
    }
    for (const LibraryRecord& record : found) {
        AppendLibrary(record);
    }
    state().listState = kListLoaded;
    return count_;
}

int LibrarySet::WriteLibraryList() {
    const std::string section = libraryListSection();
    for (int place = 0; place < count_; ++place) {
        // Works on a copy, because the folder is turned into its stored form and the slot must
        // keep the path that files are opened with.
        LibraryRecord stored = slots_[place].record;
        stored.folder = shell::LayoutPathToStored(stored.folder);
        shell::WriteLayoutSetting(section, libraryListKey(place + 1),
                                  formatLibraryListValue(stored));
    }
    // Numbers beyond the list are written without a value. After a list shrinks from 5 to 3,
    // numbers 4 and 5 would otherwise bring the old libraries back at the next load.
    for (int number = count_ + 1; number <= kMaxLibraries; ++number) {
        shell::WriteLayoutSetting(section, libraryListKey(number), std::nullopt);
    }
    return 0;
}

int LibrarySet::AppendLibrary(const LibraryRecord& record) {
    int place = -1;
    for (int p = 0; p < kMaxLibraries; ++p) {
        if (slots_[p].record.name.empty()) {
            place = p;
            break;
        }
    }
    if (place < 0) {
        // Gives no message of its own; AddLibrary shows one. LoadLibraryList cannot run into this,
        // as it reads at most kMaxLibraries entries into an empty set.
        return -2;
    }
    // The first free place is also the number of libraries before it, because the slots have no
    // gaps.
    count_ = place + 1;
    Slot& slot = slots_[place];
    slot.record.name = record.name;
    slot.record.folder = record.folder;
    if (!endsWithSeparator(slot.record.folder)) {
        slot.record.folder += '/';
    }
    slot.record.searchEnabled = record.searchEnabled;
    slot.record.shared = record.shared;
    slot.record.libraryAttributes = record.libraryAttributes;
    // Whether the library is read only is not taken from the record; it is found out when its
    // files are opened.
    slot.record.readOnly = 0;
    slot.sectionReadOnly.fill(false);
    slot.record.cacheSize = record.cacheSize;
    return 0;
}

int LibrarySet::OpenSection(int place, LibrarySection section, bool forceCache) {
    if (!QV_REQUIRE(validPlace(place) && libtext::isValidSection(section))) {
        return -2;
    }
    Slot& slot = slots_[place];
    if (slot.handles[section] != -1) {
        // Already open: its count, as a fresh open would give.
        sectionfile::LibFileHeader header;
        if (sectionfile::LibFileReadHeader(slot.handles[section], header) != sectionfile::LF_OK) {
            setOpenSectionError(sectionPath(place, section));
            return -2;
        }
        return header.count;
    }
    const std::string path = sectionPath(place, section);
    int readOnly = slot.record.readOnly;
    int h = -1;
    if (sectionfile::LibFileOpen(path, slot.record.shared, 0, nullptr, readOnly, h) !=
        sectionfile::LF_OK) {
        setOpenSectionError(path);
        return -2;
    }
    // The library counts as read only as soon as one of its files does, so the results are
    // gathered over the sections, while sectionReadOnly keeps what this open gave.
    slot.record.readOnly = static_cast<std::int16_t>(slot.record.readOnly | readOnly);
    slot.sectionReadOnly[section] = readOnly != 0;

    sectionfile::LibFileHeader header;
    std::string problem;
    if (sectionfile::LibFileReadHeader(h, header) != sectionfile::LF_OK) {
        // A header that cannot be used says why; one that cannot be read says no more.
        sectionfile::LibFileCheck(h, problem);
        sectionfile::LibFileClose(h);  // do not keep a handle nobody will close
        if (problem.empty()) {
            setOpenSectionError(path);
        } else {
            setDamagedSectionError(path, problem);
        }
        return -2;
    }
    // A file cut short or written over is refused before anything reads or writes its index
    // (a store would append its body inside the index of a file cut short).
    if (header.version == kSectionVersion &&
        sectionfile::LibFileCheck(h, problem) != sectionfile::LF_OK) {
        sectionfile::LibFileClose(h);
        if (problem.empty()) {
            setOpenSectionError(path);
        } else {
            setDamagedSectionError(path, problem);
        }
        return -2;
    }
    // A file stays open only together with a cache. An empty one without forceCache is closed
    // again below and 0 is returned, so its handle remains -1; a later store opens it with
    // forceCache.
    if (header.version == kSectionVersion && (forceCache || header.count > 0)) {
        // The cache takes 100 bytes per item within the two limits, so 50 items ask for 5000 bytes
        // before clamping. The multiplication is done in 64 bits, so a large count does not
        // overflow.
        std::int64_t size = std::clamp<std::int64_t>(std::int64_t{100} * header.count,
                                                     kMinSectionCache, kMaxSectionCache);
        auto block = std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
        if (sectionfile::LibFileAttachCache(h, block.get(), size) != sectionfile::LF_OK) {
            // The file is closed while the block still exists; the block is freed on leaving this
            // scope.
            sectionfile::LibFileClose(h);
            setOpenSectionError(path);
            return -2;
        }
        slot.handles[section] = h;
        // Moving the unique_ptr leaves the memory where it is, so the pointer given to the engine
        // stays valid for as long as the slot holds the block.
        slot.caches[section] = std::move(block);
        slot.record.cacheSize[section] = static_cast<std::int32_t>(size);
        return header.count;
    }
    if (sectionfile::LibFileClose(h) != sectionfile::LF_OK) {
        setOpenSectionError(path);
        return -2;
    }
    if (header.version != kSectionVersion) {
        libtext::composeFormatted(kMsgWrongVersion, {path});
        return -2;
    }
    return 0;
}

bool LibrarySet::SectionReadOnly(int place, LibrarySection section) const {
    return validPlace(place) && libtext::isValidSection(section) &&
           slots_[place].sectionReadOnly[section];
}

int LibrarySet::OpenLibrary(int place) {
    if (!QV_REQUIRE(validPlace(place))) {
        return -2;
    }
    Slot& slot = slots_[place];
    // Read-only marks left from an earlier opening are dropped, since the files may have changed
    // since then.
    slot.record.readOnly = 0;
    slot.sectionReadOnly.fill(false);
    for (int s = 0; s < kSectionFiles; ++s) {
        // Compared with below 0 because OpenSection returns a count, and an empty section gives 0.
        if (slot.handles[s] == -1 && OpenSection(place, s, false) < 0) {
            return -2;
        }
    }
    return 0;
}

int LibrarySet::CloseLibrary(int place) {
    if (!QV_REQUIRE(place >= 0 && place < kMaxLibraries)) {
        return -2;
    }
    Slot& slot = slots_[place];
    for (int s = 0; s < kSectionFiles; ++s) {
        if (slot.handles[s] == -1) {
            continue;
        }
        // Closed first and its cache freed afterwards, as the engine may use the cache up to that
        // point. The handle is dropped even when closing fails, so the same handle is not closed
        // twice.
        int rc = sectionfile::LibFileClose(slot.handles[s]);
        slot.handles[s] = -1;
        freeCache(slot, s);
        if (rc != sectionfile::LF_OK) {
            libtext::composeMessage(kMsgCannotClose);
            return -2;
        }
    }
    return 0;
}

int LibrarySet::CloseAllLibraries() {
    int result = 0;
    // Goes on after a library that failed to close, so one bad file does not keep the others open.
    for (int place = 0; place < kMaxLibraries && !slots_[place].record.name.empty(); ++place) {
        if (CloseLibrary(place) != 0) {
            result = -2;
        }
    }
    state().listState = kListLoaded;
    return result;
}

int LibrarySet::OpenAllLibraries() {
    CloseAllLibraries();
    std::vector<std::string> failed;
    for (int place = 0; place < count_; ++place) {
        // A library with its search flag off is not opened here; CountItems or a store into it
        // opens the section it needs.
        if (slots_[place].record.searchEnabled && OpenLibrary(place) != 0) {
            failed.push_back(slots_[place].record.name);
        }
    }
    state().listState = kListOpened;
    if (failed.empty()) {
        return 0;
    }
    const std::string tail = "\n" + catalogue::GetMessageText(kMsgLeftOut);
    std::string text = catalogue::GetMessageText(kMsgLibrariesNotOpened) + "\n";
    for (std::size_t i = 0; i < failed.size(); ++i) {
        // Names separated by ", ", and a line feed after every eighth one.
        std::string piece = failed[i];
        if (i + 1 < failed.size()) {
            piece += ", ";
        }
        if ((i + 1) % 8 == 0) {
            piece += "\n";
        }
        // The closing sentence is counted in before each name is added, so a long list gives way
        // to it and ends in dots.
        if (text.size() + piece.size() + tail.size() > kWarningMax) {
            text += "...";
            break;
        }
        text += piece;
    }
    warn(text + tail);
    return -2;
}

int LibrarySet::CountItems(int place, LibrarySection section) {
    if (!QV_REQUIRE(validPlace(place) && libtext::isValidSection(section))) {
        return -2;
    }
    int h = slots_[place].handles[section];
    // No handle can mean an empty section as well as a closed library. OpenSection answers for
    // both, and a section that holds items stays open afterwards.
    if (h == -1) {
        int result = OpenSection(place, section, false);
        // Names the section and library in place of the file path that OpenSection reports.
        if (result == -2) {
            libtext::composeFormatted(
                kMsgCannotOpenLibrarySection,
                {libtext::sectionInfo(section).name, slots_[place].record.name});
        }
        return result;
    }
    sectionfile::LibFileHeader header;
    int rc = sectionfile::LibFileReadHeader(h, header);
    if (rc != sectionfile::LF_OK) {
        libtext::ReportLibraryError(rc, section, "");
        return -2;
    }
    return header.count;
}

// Compares names without regard to case. anyOpen may be null; otherwise it is set in either case,
// to false when the name is not in the list.
int LibrarySet::FindLibrary(std::string_view name, bool* anyOpen) const {
    for (int place = 0; place < kMaxLibraries && !slots_[place].record.name.empty(); ++place) {
        if (platform::equalsIgnoreCase(slots_[place].record.name, name)) {
            if (anyOpen != nullptr) {
                const auto& h = slots_[place].handles;
                *anyOpen = std::any_of(h.begin(), h.end(), [](int x) { return x != -1; });
            }
            return place;
        }
    }
    if (anyOpen != nullptr) {
        *anyOpen = false;
    }
    return -1;
}

int LibrarySet::GetLibraryName(int place, std::string& name) const {
    if (!validPlace(place)) {
        return -2;
    }
    name = slots_[place].record.name;
    return 0;
}

int LibrarySet::GetLibrary(int place, LibraryRecord& record) const {
    if (!validPlace(place)) {
        return -2;
    }
    record = slots_[place].record;
    return 0;
}

void LibrarySet::SetLibraryFlags(int place, int searchEnabled, int shared) {
    if (!QV_REQUIRE(validPlace(place))) {
        return;
    }
    // Changes the slot alone: files already open stay as they are, shared takes effect when a
    // section is next opened, and the configuration changes only with WriteLibraryList.
    slots_[place].record.searchEnabled = static_cast<std::int16_t>(searchEnabled);
    slots_[place].record.shared = static_cast<std::int16_t>(shared);
}

int LibrarySet::AddLibrary(std::string_view name, std::string_view folder, int searchEnabled,
                           int shared) {
    if (!usableLibrary(name, folder)) {
        return -2;
    }
    SetLibraryFolder(folder);
    LibraryRecord record;
    record.name = std::string(name);
    record.folder = std::string(folder);
    record.searchEnabled = static_cast<std::int16_t>(searchEnabled);
    record.shared = static_cast<std::int16_t>(shared);
    record.libraryAttributes = kDefaultLibraryAttributes;
    if (AppendLibrary(record) != 0) {
        warn(libtext::formatMessage(catalogue::GetMessageText(kMsgListFull),
                                    {static_cast<long long>(kMaxLibraries)}));
        return -2;
    }
    return 0;
}

int LibrarySet::CreateLibraryFiles(int place) {
    for (int s = 0; s < kSectionFiles; ++s) {
        if (sectionfile::LibFileCreate(sectionPath(place, s), kNewSectionCapacity,
                                       kSectionVersion) != sectionfile::LF_OK) {
            libtext::composeMessage(kMsgCannotCreate);
            return -2;
        }
    }
    return 0;
}

int LibrarySet::CreateLibrary(std::string_view name, std::string_view folder) {
    if (!usableLibrary(name, folder)) {
        return -2;
    }
    SetLibraryFolder(folder);
    bool anyOpen = false;
    int place = FindLibrary(name, &anyOpen);
    // A new library is opened once its files exist; one already in the list is opened again only
    // if some of its sections were open before.
    bool reopen = true;
    if (place >= 0) {
        if (anyOpen) {
            // The old handles and caches must be gone before the files are made anew and the
            // folder in the slot changes.
            CloseLibrary(place);
        }
        LibraryRecord record = slots_[place].record;
        record.folder = std::string(folder);
        if (!endsWithSeparator(record.folder)) {
            record.folder += '/';
        }
        record.readOnly = 0;
        slots_[place].record = record;
        reopen = anyOpen;
    } else {
        // Passes the folder set just above and appends the library as searched and not shared.
        int added = AddLibrary(name, GetLibraryFolder(), 1, 0);
        if (added != 0) {
            return added;
        }
        place = FindLibrary(name);
    }
    if (CreateLibraryFiles(place) != 0) {
        warn(libtext::libraryErrorText());
        return -2;
    }
    // Written once all section files exist, so a creation that failed does not reach the
    // configuration through this call.
    WriteLibraryList();
    if (reopen) {
        OpenLibrary(place);
    }
    return 0;
}

}  // namespace qv::libdb
