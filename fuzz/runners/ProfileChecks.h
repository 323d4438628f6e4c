#pragma once
// Checks shared by the fuzz runners over initialization files (the profile and the registry
// file, which is one): what reads the same before and after a write, through whichever
// interface the runner exercises.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::fuzz {

// The operations of one initialization file, as the runner's interface offers them.
struct IniAccess {
    std::function<std::vector<std::string>(std::string_view section)> keys;
    std::function<std::optional<std::string>(std::string_view section, std::string_view key)> read;
    std::function<bool(std::string_view section, std::string_view key, std::string_view value)>
        write;
    std::function<bool(std::string_view section, std::string_view key)> remove;
};

struct IniValue {
    std::string section, key, value;
};

// What a file holds, as far as it is read: the sections its "[...]" lines name (the first of
// names that differ only in case), the keys each lists, and the values of the first keys.
struct IniSnapshot {
    std::vector<std::string> sections;
    std::vector<std::vector<std::string>> keys;  // per section
    std::vector<IniValue> values;
    std::string problem;  // a listed key that does not read

    std::size_t sectionsWithKeys() const;
};

// Reads the sections named in `bytes` (the file's contents) through `ini`.
IniSnapshot snapshotIni(const IniAccess& ini, const std::uint8_t* bytes, std::size_t size);

// Writes the first value back unchanged, then writes a new key and deletes it again; after
// each step every section lists the same keys and every value reads the same as in `before`
// (and the new key, while it is there, reads as written). The new key goes into the first
// section that has keys, else into `newSection`. The first broken promise, or empty.
std::string checkIniRoundTrips(const IniAccess& ini, const std::uint8_t* bytes, std::size_t size,
                               const IniSnapshot& before, std::string_view newSection,
                               std::string_view newKey);

}  // namespace qv::fuzz
