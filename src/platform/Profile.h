#pragma once
// Initialization files of sections and keys, read and written with the semantics the
// program and its peers rely on:
//  - section and key names compare ignoring (ASCII) case; the first match wins;
//  - a missing value gives the caller's default;
//  - writing keeps every other line of the file as it was, appends a missing section at the
//    end, and creates the file;
//  - writing no value (std::nullopt) deletes the key;
//  - values are raw text: no escapes, no quotes removed, only the blanks around "=" and at the
//    ends of the line are dropped.
// Every call reads the file afresh, so a change made by another program is seen at once.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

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

    // Writes key = value into section; nullopt deletes the key. False when the file cannot be
    // written (the file is then unchanged).
    bool write(std::string_view section, std::string_view key,
               std::optional<std::string_view> value) const;
    bool writeInt(std::string_view section, std::string_view key, int value) const;

    // True when the file holds the section, with or without keys.
    bool hasSection(std::string_view section) const;

    // Names of the keys of a section in file order (empty when absent).
    std::vector<std::string> keys(std::string_view section) const;

private:
    std::string path_;
};

bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace qv::platform
