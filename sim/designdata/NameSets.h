#pragma once
// Sets and maps of names for the checks, which meet names by the ten thousand: views into the
// checked data instead of copies, keys of two names without joining them into a new string,
// and tables that keep their entries in one array (no allocation per entry, few cache lines
// per look-up).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::designdata {

// FNV-1a: cheap on the short names of a design.
inline uint64_t hashName(std::string_view name, uint64_t h = 14695981039346656037ull) {
    for (char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

// A key of two names, such as a component and one of its pins.
using NamePair = std::pair<std::string_view, std::string_view>;

struct NameTextHash {
    uint64_t operator()(std::string_view name) const { return hashName(name); }
};

struct NamePairHash {
    uint64_t operator()(const NamePair& key) const {
        // The separator keeps ("ab", "c") and ("a", "bc") apart.
        return hashName(key.second, hashName(key.first) * 31 + 0x2e);
    }
};

// A hash table of keys to values: the entries in one array in the order made, and a small
// array of slots (open addressing) that holds entry numbers. No allocation per entry; a
// look-up reads a slot and an entry. Pointers to values hold until the next insertion. Keys
// are views: their text must outlive the table.
template <typename Key, typename Value, typename Hash>
class FlatMap {
  public:
    // The value of the key, made from `args` when the key is new; true when it was made.
    template <typename... Args>
    std::pair<Value*, bool> try_emplace(const Key& key, Args&&... args) {
        if ((entries_.size() + 1) * 4 > slots_.size() * 3) {
            rehash(slots_.empty() ? 16 : slots_.size() * 2);
        }
        const uint32_t h = static_cast<uint32_t>(Hash{}(key) >> 32);
        size_t i = home(h);
        for (;; i = (i + 1) & mask()) {
            const uint32_t e = slots_[i];
            if (e == 0) {
                break;
            }
            Entry& entry = entries_[e - 1];
            if (entry.hash == h && entry.key == key) {
                return {&entry.value, false};
            }
        }
        entries_.push_back(Entry{key, Value(std::forward<Args>(args)...), h});
        slots_[i] = static_cast<uint32_t>(entries_.size());
        return {&entries_.back().value, true};
    }

    Value& operator[](const Key& key) { return *try_emplace(key).first; }

    Value* find(const Key& key) {
        return const_cast<Value*>(static_cast<const FlatMap*>(this)->find(key));
    }
    const Value* find(const Key& key) const {
        if (entries_.empty()) {
            return nullptr;
        }
        const uint32_t h = static_cast<uint32_t>(Hash{}(key) >> 32);
        for (size_t i = home(h);; i = (i + 1) & mask()) {
            const uint32_t e = slots_[i];
            if (e == 0) {
                return nullptr;
            }
            const Entry& entry = entries_[e - 1];
            if (entry.hash == h && entry.key == key) {
                return &entry.value;
            }
        }
    }
    bool contains(const Key& key) const { return find(key) != nullptr; }

    // Room for `count` keys without growing.
    void reserve(size_t count) {
        size_t want = 16;
        while (want * 3 < count * 4) {
            want *= 2;
        }
        if (want > slots_.size()) {
            rehash(want);
        }
        entries_.reserve(count);
    }
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Key key;
        Value value;
        uint32_t hash;
    };
    size_t mask() const { return slots_.size() - 1; }
    // Spread over the table by a multiplication: the low bits of FNV follow the last bytes.
    size_t home(uint32_t h) const { return (h * 0x9E3779B1u) & mask(); }
    void rehash(size_t count) {
        slots_.assign(count, 0);
        for (uint32_t e = 0; e < entries_.size(); ++e) {
            size_t i = home(entries_[e].hash);
            while (slots_[i] != 0) {
                i = (i + 1) & mask();
            }
            slots_[i] = e + 1;
        }
    }

    std::vector<uint32_t> slots_;  // entry number + 1, 0 when free; at most three quarters full
    std::vector<Entry> entries_;
};

template <typename Value>
using NameMap = FlatMap<std::string_view, Value, NameTextHash>;
template <typename Value>
using NamePairMap = FlatMap<NamePair, Value, NamePairHash>;

// A set of names in one array.
class NameSet {
  public:
    // True when the name was not in the set (it is now).
    bool insert(std::string_view name) { return map_.try_emplace(name).second; }
    bool contains(std::string_view name) const { return map_.contains(name); }
    void reserve(size_t count) { map_.reserve(count); }
    size_t size() const { return map_.size(); }

  private:
    struct Nothing {};
    FlatMap<std::string_view, Nothing, NameTextHash> map_;
};

// Names met so far, most often a handful (the pins of one gate, the attributes of one
// object): walked while short, hashed once long. The names must outlive the set.
class ShortNameSet {
  public:
    // True when the name was not in the set (it is now).
    bool insert(std::string_view name) {
        if (!hashed_) {
            for (std::string_view n : names_) {
                if (n == name) {
                    return false;
                }
            }
            names_.push_back(name);
            if (names_.size() > kWalkUpTo) {
                hashed_ = true;
                for (std::string_view n : names_) {
                    set_.insert(n);
                }
            }
            return true;
        }
        return set_.insert(name);
    }
    bool contains(std::string_view name) const {
        if (!hashed_) {
            for (std::string_view n : names_) {
                if (n == name) {
                    return true;
                }
            }
            return false;
        }
        return set_.contains(name);
    }
    void clear() {
        names_.clear();
        if (hashed_) {
            set_ = NameSet();
            hashed_ = false;
        }
    }

  private:
    static constexpr size_t kWalkUpTo = 24;
    std::vector<std::string_view> names_;
    NameSet set_;
    bool hashed_ = false;
};

}  // namespace qv::designdata
