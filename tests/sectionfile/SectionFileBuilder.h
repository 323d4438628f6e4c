#pragma once
// Section files for tests, made and read byte by byte from the file layout, independently of
// the engine's own encoding: a header, `capacity` index slots, the bodies appended in order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::sectionfile::test {

inline void putLe(std::string& out, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

inline std::int64_t getLe(const std::string& in, std::size_t at, int bytes, bool isSigned) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= std::uint64_t{static_cast<unsigned char>(in.at(at + i))} << (8 * i);
    }
    if (isSigned && bytes == 4) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    return static_cast<std::int64_t>(v);
}

struct BuiltEntry {
    std::string key;
    std::string body;
    int flags = 0;
    int byte63 = 0;
};

class SectionFileBuilder {
  public:
    SectionFileBuilder& version(int v) {
        version_ = v;
        return *this;
    }
    SectionFileBuilder& capacity(int c) {
        capacity_ = c;
        return *this;
    }
    SectionFileBuilder& generation(int g) {
        generation_ = g;
        return *this;
    }
    SectionFileBuilder& deadBytes(int d) {
        deadBytes_ = d;
        return *this;
    }
    // Writes this count into the header instead of the number of entries added.
    SectionFileBuilder& claimCount(int c) {
        claimedCount_ = c;
        return *this;
    }
    // Entries in the order they are to stand in the index (callers add them sorted).
    SectionFileBuilder& add(BuiltEntry e) {
        entries_.push_back(std::move(e));
        return *this;
    }

    std::string bytes() const {
        std::string out(24 + 64 * static_cast<std::size_t>(capacity_), '\0');
        putLe(out, 0, version_, 2);
        putLe(out, 4, static_cast<std::uint32_t>(capacity_), 4);
        putLe(out, 8,
              static_cast<std::uint32_t>(claimedCount_.value_or(static_cast<int>(entries_.size()))),
              4);
        putLe(out, 12, static_cast<std::uint32_t>(deadBytes_), 4);
        putLe(out, 16, static_cast<std::uint32_t>(generation_), 4);
        std::size_t relative = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const BuiltEntry& e = entries_[i];
            std::size_t at = 24 + 64 * i;
            putLe(out, at + 0, i, 4);
            putLe(out, at + 4, e.body.empty() ? 0 : relative, 4);
            putLe(out, at + 8, e.body.size(), 4);
            putLe(out, at + 12, static_cast<std::uint32_t>(generation_), 4);
            out.replace(at + 20, e.key.size(), e.key);
            out[at + 62] = static_cast<char>(e.flags);
            out[at + 63] = static_cast<char>(e.byte63);
            relative += e.body.size();
        }
        for (const BuiltEntry& e : entries_) {
            out += e.body;
        }
        return out;
    }

  private:
    int version_ = 3;
    int capacity_ = 256;
    int generation_ = 0;
    int deadBytes_ = 0;
    std::optional<int> claimedCount_;
    std::vector<BuiltEntry> entries_;
};

// A section file as the tests read it back from its bytes.
struct ParsedEntry {
    std::string key;
    std::int64_t position, dataOffset, dataLength, stamp;
    int flags, byte63;
    std::string body;  // the body's bytes, read at the stored offset
};

struct ParsedFile {
    std::int64_t version, capacity, count, deadBytes, generation;
    std::vector<ParsedEntry> entries;
};

inline ParsedFile parseSectionFile(const std::string& b) {
    ParsedFile f{};
    f.version = getLe(b, 0, 2, false);
    f.capacity = getLe(b, 4, 4, true);
    f.count = getLe(b, 8, 4, true);
    f.deadBytes = getLe(b, 12, 4, true);
    f.generation = getLe(b, 16, 4, true);
    std::size_t dataStart = 24 + 64 * static_cast<std::size_t>(f.capacity);
    for (std::int64_t i = 0; i < f.count; ++i) {
        std::size_t at = 24 + 64 * static_cast<std::size_t>(i);
        ParsedEntry e{};
        e.key = b.substr(at + 20, 41).c_str();
        e.position = getLe(b, at, 4, true);
        e.dataOffset = getLe(b, at + 4, 4, true);
        e.dataLength = getLe(b, at + 8, 4, true);
        e.stamp = getLe(b, at + 12, 4, true);
        e.flags = static_cast<unsigned char>(b[at + 62]);
        e.byte63 = static_cast<unsigned char>(b[at + 63]);
        e.body = b.substr(dataStart + e.dataOffset, e.dataLength);
        f.entries.push_back(e);
    }
    return f;
}

// A body whose bytes depend on the key, so a body read at the wrong place shows.
inline std::string bodyFor(const std::string& key, std::size_t length) {
    std::string body(length, '\0');
    std::uint32_t h = 2166136261u;
    for (char c : key) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    for (std::size_t i = 0; i < length; ++i) {
        h = h * 1103515245u + 12345u;
        body[i] = static_cast<char>(h >> 16);
    }
    return body;
}

}  // namespace qv::sectionfile::test
