/*
 * Reads and edits a text file of [section] headers and key=value lines while keeping comments and
 * unrecognised lines in place. load turns the lines into Line records through classify,
 * findSection and findKey locate an entry by index, apply changes the records in memory, and save
 * writes them back in one atomic replacement. Nothing is cached: each read or write loads the file
 * again. Names match without regard to case, and the first matching section and key win.
 */
#include "platform/Profile.h"

#include <cctype>
#include <fstream>

#include "platform/AtomicWrite.h"

namespace qv::platform {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters because tolower is undefined for a negative char. Letters of several
        // bytes in UTF-8 are compared byte by byte.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    // The carriage return is dropped too, so lines of a CRLF file classify like those of an LF
    // file.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// One line of the file as found, plus what it means.
struct Line {
    std::string text;  // without the line feed
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;   // section or key name
    std::string value;  // key lines only
};

Line classify(std::string text) {
    Line line;
    line.text = std::move(text);
    // Must view line.text, since `text` has been moved from. The name and value below are copies
    // and do not depend on this view.
    std::string_view t = trim(line.text);
    if (!t.empty() && t.front() == '[') {
        std::size_t close = t.find(']');
        // A header without "]" stays Other: it neither opens a section nor ends one.
        if (close != std::string_view::npos) {
            line.kind = Line::Section;
            line.name = std::string(trim(t.substr(1, close - 1)));
        }
        return line;
    }
    if (t.empty() || t.front() == ';') {
        return line;
    }
    // The first "=" splits, so "a = b=c" is key "a" with value "b=c".
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        return line;
    }
    line.kind = Line::Key;
    line.name = std::string(trim(t.substr(0, eq)));
    line.value = std::string(trim(t.substr(eq + 1)));
    return line;
}

struct File {
    std::vector<Line> lines;
    bool crlf = false;
    bool exists = false;
};

File load(const std::string& path) {
    File f;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return f;
    }
    f.exists = true;
    std::string text;
    bool first = true;
    while (std::getline(in, text)) {
        if (first) {
            // The first line decides the line ending that save uses for the whole file.
            f.crlf = !text.empty() && text.back() == '\r';
            first = false;
        }
        f.lines.push_back(classify(std::move(text)));
    }
    return f;
}

// Index range [begin, end) of the first section named `section` (its header line excluded);
// begin == npos when absent.
struct Range {
    std::size_t header = std::string::npos;
    std::size_t begin = std::string::npos;
    std::size_t end = 0;
};

Range findSection(const File& f, std::string_view section) {
    Range r;
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        const Line& l = f.lines[i];
        if (l.kind != Line::Section) {
            continue;
        }
        // The next header, whatever its name, closes the range. For the lines "[a]", "x=1", "[b]",
        // section a gets begin 1 and end 2. A section without lines has begin equal to end and
        // still counts as present.
        if (r.begin != std::string::npos) {
            r.end = i;
            return r;
        }
        if (equalsIgnoreCase(l.name, section)) {
            r.header = i;
            r.begin = i + 1;
        }
    }
    if (r.begin != std::string::npos) {
        r.end = f.lines.size();
    }
    return r;
}

std::size_t findKey(const File& f, const Range& r, std::string_view key) {
    if (r.begin == std::string::npos) {
        return std::string::npos;
    }
    for (std::size_t i = r.begin; i < r.end; ++i) {
        if (f.lines[i].kind == Line::Key && equalsIgnoreCase(f.lines[i].name, key)) {
            return i;
        }
    }
    return std::string::npos;
}

WriteResult save(const std::string& path, const File& f) {
    std::string out;
    const char* eol = f.crlf ? "\r\n" : "\n";
    for (const Line& l : f.lines) {
        std::string_view t = l.text;
        // Lines loaded from a CRLF file still carry their "\r", while lines made by apply have
        // none; stripping it keeps it from being doubled.
        if (!t.empty() && t.back() == '\r') {
            t.remove_suffix(1);
        }
        out += t;
        out += eol;
    }
    FileWriteResult written = writeFileAtomically(path, out);
    if (!written) {
        return {WriteStatus::Failed, std::move(written.error)};
    }
    return {};
}

bool holdsNoLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") == std::string_view::npos;
}

// Applies one entry to the lines in memory; false when nothing changed.
bool apply(File& f, std::string_view section, std::string_view key,
           std::optional<std::string_view> value) {
    Range r = findSection(f, section);
    std::size_t i = findKey(f, r, key);
    if (!value) {
        if (i == std::string::npos) {
            return false;
        }
        // Every copy of the key goes, or the next one would answer the reads.
        for (std::size_t at = r.end; at-- > i;) {
            // Counting down keeps the indexes still to be visited valid after an erase: with i 2
            // and r.end 5 the loop visits 4, 3 and 2.
            if (f.lines[at].kind == Line::Key && equalsIgnoreCase(f.lines[at].name, key)) {
                f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        return true;
    }
    Line line = classify(std::string(key) + "=" + std::string(*value));
    if (i != std::string::npos) {
        f.lines[i] = std::move(line);
    } else if (r.begin != std::string::npos) {
        // After the section's last non-blank line, so blank lines between sections stay put.
        std::size_t at = r.end;
        // Stops at r.begin, so in a section of blank lines alone the key lands right under the
        // header.
        while (at > r.begin && trim(f.lines[at - 1].text).empty()) {
            --at;
        }
        f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    } else {
        if (!f.lines.empty() && !trim(f.lines.back().text).empty()) {
            f.lines.push_back(classify(""));
        }
        f.lines.push_back(classify("[" + std::string(section) + "]"));
        f.lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace

std::optional<std::string> Profile::read(std::string_view section, std::string_view key) const {
    File f = load(path_);
    std::size_t i = findKey(f, findSection(f, section), key);
    if (i == std::string::npos) {
        return std::nullopt;
    }
    // An empty value is still a value: "a=" gives an empty string here, so getString does not use
    // its fallback.
    return f.lines[i].value;
}

std::string Profile::getString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    auto v = read(section, key);
    return v ? *v : std::string(fallback);
}

int Profile::getInt(std::string_view section, std::string_view key, int fallback) const {
    auto v = read(section, key);
    if (!v) {
        return fallback;
    }
    const std::string& s = *v;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    // Digits are taken up to the first other character: "12px" gives 12, and "abc" gives 0, not
    // the fallback. With the cap below, the lowest result is -2147483647.
    long long n = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        n = n * 10 + (s[i] - '0');
        if (n > 0x7fffffffLL) {
            n = 0x7fffffffLL;  // saturate rather than wrap on absurd values
        }
    }
    return static_cast<int>(negative ? -n : n);
}

bool Profile::canHold(std::string_view section, std::string_view key,
                      std::optional<std::string_view> value) {
    // A "]" would end the header early: section "a]b" would be read back as "a".
    if (!holdsNoLineBreak(section) || section.find(']') != std::string_view::npos) {
        return false;
    }
    std::string_view k = trim(key);
    // Key "a=b" with value "c" would be read back as key "a" with value "b=c". The leading
    // character is tested after trimming because classify trims as well.
    if (!holdsNoLineBreak(key) || key.find('=') != std::string_view::npos ||
        (!k.empty() && (k.front() == '[' || k.front() == ';'))) {
        return false;
    }
    return !value || holdsNoLineBreak(*value);
}

WriteResult Profile::write(std::string_view section, std::string_view key,
                           std::optional<std::string_view> value) const {
    if (!canHold(section, key, value)) {
        return {WriteStatus::Refused, {}};
    }
    File f = load(path_);
    if (!apply(f, section, key, value)) {
        return {};  // deleting what is not there
    }
    return save(path_, f);
}

WriteResult Profile::writeInt(std::string_view section, std::string_view key, int value) const {
    // The temporary string lives until write returns, so the view of it stays valid.
    return write(section, key, std::to_string(value));
}

WriteResult Profile::writeAll(const std::vector<ProfileEntry>& entries) const {
    // The whole list is checked before the file is loaded, so one refused entry means that none is
    // applied.
    for (const ProfileEntry& e : entries) {
        if (!canHold(e.section, e.key, e.value)) {
            return {WriteStatus::Refused, {}};
        }
    }
    File f = load(path_);
    bool changed = false;
    for (const ProfileEntry& e : entries) {
        // apply stands left of || because it must run for each entry, even when `changed` is
        // already true.
        changed = apply(f, e.section, e.key, e.value) || changed;
    }
    if (!changed) {
        return {};
    }
    return save(path_, f);
}

bool Profile::hasSection(std::string_view section) const {
    return findSection(load(path_), section).begin != std::string::npos;
}

std::vector<std::string> Profile::keys(std::string_view section) const {
    File f = load(path_);
    Range r = findSection(f, section);
    std::vector<std::string> out;
    if (r.begin == std::string::npos) {
        return out;
    }
    for (std::size_t i = r.begin; i < r.end; ++i) {
        if (f.lines[i].kind == Line::Key) {
            // Names come in file order and as spelled there; a repeated key is listed again.
            out.push_back(f.lines[i].name);
        }
    }
    return out;
}

}  // namespace qv::platform
