#pragma once
// Initialization files of sections and keys, read and written with the semantics the
// program and its peers rely on:
//  - section and key names compare ignoring (ASCII) case; the first match wins;
//  - a missing value gives the caller's default;
//  - writing keeps every other line of the file as it was, appends a missing section at the
//    end, and creates the file;
//  - writing no value (std::nullopt) deletes the key, every copy of it in the section;
//  - values are raw text: no escapes, no quotes removed, only the blanks around "=" and at the
//    ends of the line are dropped;
//  - a name or value the file cannot hold (a line break anywhere, "=" in a key, a key that
//    would read as a section or a comment, "]" in a section name) is refused, never written.
// Every call reads the file afresh, so a change made by another program is seen at once.
// A rewrite goes through writeFileAtomically (AtomicWrite.h): a symbolic link stays a link (the
// file it names is rewritten), the file keeps its permissions, and a file that cannot be
// replaced so is not written at all.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

enum class WriteStatus {
    Written,
    Refused,  // a section, key or value the file cannot hold; nothing written
    Failed,   // the file could not be written; it is as it was
};

// What a write did; true only when it was written.
struct WriteResult {
    WriteStatus status = WriteStatus::Written;
    std::string error;  // Failed: why, naming the file
    explicit operator bool() const { return status == WriteStatus::Written; }
};

// One key of a batch write; no value deletes the key.
struct ProfileEntry {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

class Profile {
  public:
    explicit Profile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The value, or nullopt when the file, the section or the key is absent.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;

    std::string getString(std::string_view section, std::string_view key,
                          std::string_view fallback) const;

    // Absent: the fallback. Present: its leading decimal integer (optional sign), 0 when the
    // value does not start with one.
    int getInt(std::string_view section, std::string_view key, int fallback) const;

    // Writes key = value into section; nullopt deletes the key.
    WriteResult write(std::string_view section, std::string_view key,
                      std::optional<std::string_view> value) const;
    WriteResult writeInt(std::string_view section, std::string_view key, int value) const;

    // Writes every entry, in order, in one rewrite of the file: all of them or, when one is
    // refused or the file cannot be written, none.
    WriteResult writeAll(const std::vector<ProfileEntry>& entries) const;

    // Whether the file can hold this section, key and value (the value may be absent).
    static bool canHold(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value);

    // True when the file holds the section, with or without keys.
    bool hasSection(std::string_view section) const;

    // Names of the keys of a section in file order (empty when absent).
    std::vector<std::string> keys(std::string_view section) const;

  private:
    std::string path_;
};

bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace qv::platform
