#pragma once
// The schematic side of the cross reference: schematic name to layout name. An open-addressing
// table whose slots hold only a hash and an index, so that a probe stays in a small array and
// the names themselves are touched once the hash matches; the entries sit in one vector in the
// order they were made.
//
// A loader that sets many names in a row uses assignLater: the entry is kept at once, and put
// into the table with the others before the next find or assign, in the order of their slots,
// so that a long run of them does not probe a slot at random each.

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

    // Sets the value of `key` as assign does; the table learns of it at the next find, assign
    // or index.
    void assignLater(std::string_view key, std::string_view value);
    // Puts the entries of assignLater into the table.
    void index() const;

    // Empty; the storage is kept for the next fill.
    void clear();
    // Empty, and the storage given back.
    void release();
    // Room for `count` entries without growing.
    void reserve(size_t count);
    size_t size() const {
        index();
        return entries_.size();
    }

    // Every entry, in the order it was first made: f(key, value).
    template <class F>
    void forEach(F&& f) const {
        index();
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
    void rehash(size_t slotCount) const;
    void indexPending() const;

    // Mutable: the entries of assignLater are put into the table by the first look after them.
    mutable std::vector<Slot> slots_;  // a power of two, at most three quarters full
    mutable std::vector<std::pair<std::string, std::string>> entries_;
    mutable std::vector<Slot> pending_;  // entries_ not yet in slots_ (entry index + 1)
    mutable std::vector<Slot> sorted_;   // indexPending's storage, kept
    mutable std::vector<uint32_t> counts_;
};

}  // namespace qv::crossprobe
