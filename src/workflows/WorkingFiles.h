#pragma once
// The files the annotation workflows exchange with the outside programs: the working files of
// the current schematic, free names for new files, and the two filters that keep or remove the
// design rules block of a layout ASCII file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::schematic_client {
class VDClient;
}

namespace qv::workflows {

// The working file of the current schematic with `extension` (".asc", ".eco", ".p"): the
// schematic's file name without any extension, in the project folder.
std::string WorkingFile(const schematic_client::VDClient& schematic, std::string_view extension);

// The first free path made from `basePath` by counting up the digits that end its name (at
// least two of them) and giving it `extension`; an empty base stands for "QRVANE00" in the
// temporary folder. Nullopt when every number of that width is taken.
std::optional<std::string> UniqueFileName(std::string_view basePath, std::string_view extension);

// What the layout export beside the board is, in the message that its folder is full.
inline constexpr std::string_view kLayoutExportPurpose = "the layout export of the board";

// UniqueFileName, and when no name is free the user is told which folder is full and what
// for (`purpose`: "the layout export", "a temporary ECO file").
std::optional<std::string> FreeFileName(std::string_view basePath, std::string_view extension,
                                        std::string_view purpose);

// Files one run of a workflow makes for itself alone (the layout export, a temporary ECO file
// nobody was shown): each is removed when the run ends, however it ends, so that running the
// same command again and again leaves nothing behind and never runs out of free names.
class ScratchFiles {
  public:
    ScratchFiles() = default;
    ~ScratchFiles();
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;

    void add(const std::string& path);
    // The file stays after all (it was shown to the user).
    void keep(const std::string& path);

  private:
    std::vector<std::string> paths_;
};

// Name of the filters' temporary file, made beside the filtered file.
inline constexpr std::string_view kFilterTemporaryName = "ASCII.TMP";

// Keeps the first line, the format lines and the design rules block of a layout ASCII file;
// drops the rest. 1 done; 0 when a file could not be opened (message 127) or the file is empty.
int KeepRulesOnly(const std::string& path);
// Drops the design rules block of a layout ASCII file. 1 done; 0 when a file could not be
// opened (message 127).
int RemoveRules(const std::string& path);

}  // namespace qv::workflows
