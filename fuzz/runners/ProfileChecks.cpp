/*
 * Checks that writes to an initialization file change what they should and nothing else. Section
 * names are taken from the file's raw bytes, while keys and values are read through the caller's
 * IniAccess, so the same checks serve different interfaces. A first reading is kept as an
 * IniSnapshot, and checkIniRoundTrips takes a new one after each of its steps and compares the
 * two. The snapshot must be taken before anything is written, and the bytes must be those the file
 * held then.
 */
#include "ProfileChecks.h"

#include <algorithm>

#include "platform/Profile.h"

namespace qv::fuzz {
namespace {

// Bounds on what one input reads, so that a file of many lines stays quick: every read goes
// through the whole file again.
constexpr std::size_t kMaxSections = 8;
constexpr std::size_t kMaxValues = 16;

// A carriage return is taken off the back, where a CR LF line end leaves it, but one at the front
// stays.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The names of the file's "[name]" lines, in file order, without repeats.
std::vector<std::string> sectionNames(std::string_view text) {
    std::vector<std::string> names;
    // The limit counts distinct names, as a repeated section adds none.
    while (!text.empty() && names.size() < kMaxSections) {
        std::size_t eol = text.find('\n');
        std::string_view line = trim(text.substr(0, eol));
        // The last line may lack a line end. The substr above then takes all that is left, and the
        // empty text ends the loop.
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.empty() || line.front() != '[') {
            continue;
        }
        std::size_t close = line.find(']');
        if (close == std::string_view::npos) {
            continue;
        }
        // Text after the bracket is ignored: "[ a ]x" has its close at 4, so the three characters
        // from 1 are taken and trimmed to "a". "[]" gives an empty name, which is kept.
        std::string name(trim(line.substr(1, close - 1)));
        // The first spelling is kept: "[Net]" followed by "[NET]" gives just "Net".
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) {
                return platform::equalsIgnoreCase(n, name);
            })) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

IniSnapshot readAll(const IniAccess& ini, std::vector<std::string> sections) {
    IniSnapshot s;
    s.sections = std::move(sections);
    for (const std::string& section : s.sections) {
        // keys runs parallel to sections, so a section without keys still gets its empty entry.
        s.keys.push_back(ini.keys(section));
        for (const std::string& key : s.keys.back()) {
            // The limit is on the values of the whole snapshot, not of one section. The break
            // leaves the inner loop alone, so the key lists of later sections are still read in
            // full.
            if (s.values.size() >= kMaxValues) {
                break;
            }
            std::optional<std::string> value = ini.read(section, key);
            if (!value) {
                if (s.problem.empty()) {
                    s.problem =
                        "key \"" + key + "\" of [" + section + "] is listed but does not read";
                }
                // A key that does not read takes no place among the values. The first such key is
                // the one reported, and reading goes on.
                continue;
            }
            s.values.push_back({section, key, std::move(*value)});
        }
    }
    return s;
}

// The first difference between two readings of the same sections, or empty. With `prefix`
// the later reading may hold fewer values (one of them was taken out).
std::string compare(const IniSnapshot& before, const IniSnapshot& after, std::string_view step,
                    bool prefix = false) {
    if (!after.problem.empty()) {
        return std::string(step) + ": " + after.problem;
    }
    for (std::size_t i = 0; i < before.sections.size(); ++i) {
        // The index fits both readings because they are made from the same section list.
        if (before.keys[i] != after.keys[i]) {
            return std::string(step) + ": the keys of [" + before.sections[i] + "] changed";
        }
    }
    // With 16 values before, a new key can push the last one past the limit. Once the new key is
    // taken out, 15 remain, and they must equal the first 15 from before.
    if (prefix ? after.values.size() > before.values.size()
               : after.values.size() != before.values.size()) {
        return std::string(step) + ": a different number of values reads";
    }
    for (std::size_t i = 0; i < after.values.size(); ++i) {
        const IniValue& b = before.values[i];
        const IniValue& a = after.values[i];
        if (a.section != b.section || a.key != b.key || a.value != b.value) {
            return std::string(step) + ": " + b.key + " of [" + b.section + "] was \"" + b.value +
                   "\", now \"" + a.value + "\"";
        }
    }
    return {};
}

}  // namespace

std::size_t IniSnapshot::sectionsWithKeys() const {
    return static_cast<std::size_t>(
        std::count_if(keys.begin(), keys.end(), [](const auto& k) { return !k.empty(); }));
}

IniSnapshot snapshotIni(const IniAccess& ini, const std::uint8_t* bytes, std::size_t size) {
    return readAll(ini, sectionNames({reinterpret_cast<const char*>(bytes), size}));
}

std::string checkIniRoundTrips(const IniAccess& ini, const std::uint8_t* bytes, std::size_t size,
                               const IniSnapshot& before, std::string_view newSection,
                               std::string_view newKey) {
    if (!before.problem.empty()) {
        return before.problem;
    }
    // The names come from the original bytes and not from the file as it now stands, so each
    // reading below covers the same sections as `before`.
    const std::vector<std::string> sections =
        sectionNames({reinterpret_cast<const char*>(bytes), size});

    // A value written back as it reads leaves the file's meaning as it was.
    if (!before.values.empty()) {
        const IniValue& v = before.values.front();
        // A name or value with a carriage return inside reads, but cannot be written back
        // without changing what the file says: the write is refused and changes nothing.
        const bool holds = platform::Profile::canHold(v.section, v.key, v.value);
        // The write must succeed exactly when canHold says so: accepting a value that cannot be
        // held is as much a problem as refusing one that can.
        if (ini.write(v.section, v.key, v.value) != holds) {
            return "writing " + v.key + " of [" + v.section + "] back " +
                   (holds ? "fails" : "is not refused");
        }
        // This reading is made after a refused write as well, which shows that the refusal left
        // the file's content alone.
        if (std::string p = compare(before, readAll(ini, sections), "after writing back");
            !p.empty()) {
            return p;
        }
    }

    // A new key reads as written and goes again without a trace in what the file says.
    std::size_t at = 0;
    while (at < before.sections.size() && before.keys[at].empty()) {
        ++at;
    }
    // No section has keys, so look for newSection among the names, ignoring case. If at still ends
    // at the size, the section is not in the snapshot.
    if (at == before.sections.size()) {
        at = 0;
        while (at < before.sections.size() &&
               !platform::equalsIgnoreCase(before.sections[at], newSection)) {
            ++at;
        }
    }
    const std::string section =
        at < before.sections.size() ? before.sections[at] : std::string(newSection);
    // A section outside the snapshot may still be in the file, past the first eight names, so its
    // keys are asked for directly.
    const std::vector<std::string> keysBefore =
        at < before.sections.size() ? before.keys[at] : ini.keys(section);
    // A name is taken if it reads or is listed in any case. The candidates are newKey itself, then
    // newKey1, newKey2 and so on, so the write below adds a key and does not replace one.
    std::string key(newKey);
    for (int n = 1;
         ini.read(section, key) ||
         std::any_of(keysBefore.begin(), keysBefore.end(),
                     [&](const std::string& k) { return platform::equalsIgnoreCase(k, key); });
         ++n) {
        key = std::string(newKey) + std::to_string(n);
    }
    const std::string value = "fuzz value";
    if (!platform::Profile::canHold(section, key, value)) {
        if (ini.write(section, key, value)) {
            return "a new key is written into [" + section + "], a section no file can name";
        }
        return compare(before, readAll(ini, sections), "after a refused write");
    }
    if (!ini.write(section, key, value)) {
        return "writing a new key into [" + section + "] fails";
    }
    // An empty optional differs from the value too, so a key that does not read at all is caught
    // here.
    if (ini.read(section, key) != value) {
        return "a new key of [" + section + "] does not read as written";
    }
    IniSnapshot with = readAll(ini, sections);
    // If the section is outside the snapshot, the readings do not cover it, and there is nothing
    // to take out.
    if (at < before.sections.size()) {
        // The new key is listed once more; everything else stays.
        auto& listed = with.keys[at];
        auto it = std::find(listed.begin(), listed.end(), key);
        if (it == listed.end()) {
            return "a new key of [" + section + "] is not listed";
        }
        // One entry is removed, so a key listed twice still shows up as a changed key list.
        listed.erase(it);
        // If the new key lies past the value limit it was not read, and this removes nothing.
        with.values.erase(
            std::remove_if(with.values.begin(), with.values.end(),
                           [&](const IniValue& v) { return v.section == section && v.key == key; }),
            with.values.end());
    }
    if (std::string p = compare(before, with, "after adding a key", true); !p.empty()) {
        return p;
    }
    if (!ini.remove(section, key)) {
        return "deleting the new key of [" + section + "] fails";
    }
    if (ini.read(section, key)) {
        return "the deleted key of [" + section + "] still reads";
    }
    // The shorter reading is no longer allowed: with the key gone, the number of values has to
    // match again.
    return compare(before, readAll(ini, sections), "after deleting a key");
}

}  // namespace qv::fuzz
