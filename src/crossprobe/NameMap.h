#pragma once
// The schematic side of the cross reference: schematic name to layout name. An open-addressing
// table whose slots hold only a hash and an index, so that a probe stays in a small array and
// the names themselves are touched once the hash matches; the entries sit in one vector in the
// order they were made.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::crossprobe {

class NameMap {
  public:
    // Sets the value of `key`, replacing an earlier one.
    void assign(std::string_view key, std::string_view value);
    // The value of `key`, or null. Keys compare case-sensitively.
    const std::string* find(std::string_view key) const;

    void clear();
    // Room for `count` entries without growing.
    void reserve(size_t count);
    size_t size() const { return entries_.size(); }

    // Every entry, in the order it was first made: f(key, value).
    template <class F>
    void forEach(F&& f) const {
        for (const auto& [key, value] : entries_) {
            f(key, value);
        }
    }

  private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t index = 0;  // entry index + 1; 0: empty
    };
    static uint32_t hashOf(std::string_view key);
    // The slot holding `key`, or the empty slot where it belongs.
    size_t probe(std::string_view key, uint32_t hash) const;
    void rehash(size_t slotCount);

    std::vector<Slot> slots_;  // a power of two, at most half full
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace qv::crossprobe
