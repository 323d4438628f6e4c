#pragma once
// The layout application's library list, kept in its configuration file, and the open section
// files of each library. A set is made for the duration of one action; sets nest, and the
// newest one is the current set, which the item store works on.
//
// List values in the configuration file (section: catalogue message 115224; keys: message
// 115225 filled with the place number 1..30):
//     "NAME" "FOLDER" SAF
// S, A and F are "Y" or "N": search enabled, attributes (bit 3 of libraryAttributes; ignored
// when read), shared opens.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libtext/LibrarySection.h"

namespace qv::libdb {

inline constexpr int kMaxLibraries = 30;
inline constexpr int kSectionFiles = 4;
// Every library this program makes carries these attributes.
inline constexpr std::int16_t kDefaultLibraryAttributes = 15;
// Capacity and version of a new section file.
inline constexpr int kNewSectionCapacity = 256;
inline constexpr std::uint16_t kSectionVersion = 3;
// Page cache of a section: 100 bytes per item, within these bounds.
inline constexpr std::int64_t kMinSectionCache = 10240;
inline constexpr std::int64_t kMaxSectionCache = 102400;

// Catalogue messages that name the list's section and keys.
inline constexpr int kMsgListSection = 115224;
inline constexpr int kMsgListKey = 115225;

// States of the list of the current set.
enum LibraryListState : int {
    kListNotLoaded = -1,
    kListLoaded = 0,  // loaded, every file closed
    kListOpened = 1,  // search-enabled libraries opened
};

struct LibraryRecord {
    std::string name;    // without extension
    std::string folder;  // ends in "/" or "\"
    std::int16_t searchEnabled = 0;
    std::int16_t shared = 0;
    std::int16_t libraryAttributes = 0;
    std::int16_t readOnly = 0;  // a section file could only be opened for reading
    std::array<std::int32_t, kSectionFiles> cacheSize{};
};

class LibrarySet {
  public:
    // Closes the libraries of the set that was current and becomes the current set, with no
    // list loaded.
    LibrarySet();
    // Closes its files; the previous set becomes current again, its list read afresh and its
    // libraries reopened as they were.
    ~LibrarySet();
    LibrarySet(const LibrarySet&) = delete;
    LibrarySet& operator=(const LibrarySet&) = delete;

    // Reads the list from the layout configuration file; the number of libraries. A folder
    // kept relative is taken from the file's folder (shell::LayoutPathFromStored).
    int LoadLibraryList();
    // Writes the list back, deleting the keys after the last library; 0. A folder inside the
    // configuration file's folder is kept relative to it.
    int WriteLibraryList();

    // Opens every search-enabled library; 0, or -2 after a warning naming the failures.
    int OpenAllLibraries();
    int CloseAllLibraries();      // 0 or -2
    int OpenLibrary(int place);   // 0 or -2
    int CloseLibrary(int place);  // 0 or -2
    // Opens one section file: its item count, 0 when it is empty (it is then closed again
    // unless forceCache), or -2 with the library error text set.
    int OpenSection(int place, libtext::LibrarySection section, bool forceCache);
    // Items of one section, opening its file when needed; -2 on failure.
    int CountItems(int place, libtext::LibrarySection section);
    // Whether the last open of that section file could only read it (the file or its copy of
    // the library is protected): nothing can be stored into it.
    bool SectionReadOnly(int place, libtext::LibrarySection section) const;

    // Place of the library called name (ignoring case), or -1; anyOpen receives whether one
    // of its section files is open.
    int FindLibrary(std::string_view name, bool* anyOpen = nullptr) const;
    int GetLibraryName(int place, std::string& name) const;  // 0, or -2 without a library
    int GetLibrary(int place, LibraryRecord& record) const;  // 0 or -2
    void SetLibraryFlags(int place, int searchEnabled, int shared);
    int LibraryCount() const { return count_; }

    // Appends a library (the library folder becomes folder); 0, or -2 after a warning when
    // the list is full.
    int AddLibrary(std::string_view name, std::string_view folder, int searchEnabled, int shared);
    // Adds the library (or gives the listed one the new folder), creates its four section
    // files empty, writes the list and opens it; 0 or -2.
    int CreateLibrary(std::string_view name, std::string_view folder);

    // Engine handle of a section file, -1 when it is closed or the place is not valid.
    int handle(int place, libtext::LibrarySection section) const;
    // folder + name + the section's extension.
    std::string sectionPath(int place, libtext::LibrarySection section) const;
    bool validPlace(int place) const;

  private:
    struct Slot {
        LibraryRecord record;
        std::array<int, kSectionFiles> handles{-1, -1, -1, -1};
        std::array<bool, kSectionFiles> sectionReadOnly{};
        std::array<std::unique_ptr<unsigned char[]>, kSectionFiles> caches;
    };

    int AppendLibrary(const LibraryRecord& record);
    int CreateLibraryFiles(int place);
    void freeCache(Slot& slot, int section);
    void clear();

    std::vector<Slot> slots_;
    int count_ = 0;
    LibrarySet* previous_ = nullptr;
    int previousState_ = kListNotLoaded;
};

// The current set; when there is none, one is made (kept until ReleaseLibrarySet), its list
// loaded and its libraries opened.
LibrarySet* GetLibrarySet();
// The current set or nullptr, without making one.
LibrarySet* CurrentLibrarySet();
// Destroys the set GetLibrarySet made, if it is current.
void ReleaseLibrarySet();
int LibraryListState();

// The folder offered for new libraries.
void SetLibraryFolder(std::string_view path);
std::string GetLibraryFolder();

// The list value of a library, as written to the configuration file.
std::string formatLibraryListValue(const LibraryRecord& record);
// Reads a list value; false when one of its three tokens is missing (or the name is empty).
bool parseLibraryListValue(std::string_view value, LibraryRecord& record);

// Section and key names of the list, from the catalogue.
std::string libraryListSection();
std::string libraryListKey(int number);

}  // namespace qv::libdb
