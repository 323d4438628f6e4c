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

struct NameHash {
    uint64_t operator()(std::string_view name) const { return hashName(name); }
};

struct NamePairHash {
    uint64_t operator()(const NamePair& key) const {
        // The separator keeps ("ab", "c") and ("a", "bc") apart.
        return hashName(key.second, hashName(key.first) * 31 + 0x2e);
    }
};

// A hash table of keys to values held in one array (open addressing). Pointers to values
// hold until the next insertion. Keys are views: their text must outlive the table.
template <typename Key, typename Value, typename Hash>
class FlatMap {
  public:
    // The value of the key, made from `args` when the key is new; true when it was made.
    template <typename... Args>
    std::pair<Value*, bool> try_emplace(const Key& key, Args&&... args) {
        if ((size_ + 1) * 4 > slots_.size() * 3) {
            grow();
        }
        const uint64_t h = Hash{}(key);
        size_t i = home(h);
        for (;; i = (i + 1) & mask()) {
            Slot& s = slots_[i];
            if (!s.used) {
                break;
            }
            if (s.hash == h && s.key == key) {
                return {&s.value, false};
            }
        }
        Slot& s = slots_[i];
        s.used = true;
        s.hash = h;
        s.key = key;
        s.value = Value(std::forward<Args>(args)...);
        ++size_;
        return {&s.value, true};
    }

    Value& operator[](const Key& key) { return *try_emplace(key).first; }

    Value* find(const Key& key) {
        return const_cast<Value*>(static_cast<const FlatMap*>(this)->find(key));
    }
    const Value* find(const Key& key) const {
        if (size_ == 0) {
            return nullptr;
        }
        const uint64_t h = Hash{}(key);
        for (size_t i = home(h);; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (!s.used) {
                return nullptr;
            }
            if (s.hash == h && s.key == key) {
                return &s.value;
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
    }
    size_t size() const { return size_; }

  private:
    struct Slot {
        uint64_t hash = 0;
        Key key{};
        Value value{};
        bool used = false;
    };
    size_t mask() const { return slots_.size() - 1; }
    // The top bits of the hash mixed down: the low bits of FNV follow the last bytes.
    size_t home(uint64_t h) const { return (h * 0x9E3779B97F4A7C15ull >> 20) & mask(); }
    void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }
    void rehash(size_t count) {
        std::vector<Slot> old = std::move(slots_);
        slots_.clear();
        slots_.resize(count);
        for (Slot& s : old) {
            if (s.used) {
                size_t i = home(s.hash);
                while (slots_[i].used) {
                    i = (i + 1) & mask();
                }
                slots_[i] = std::move(s);
            }
        }
    }

    std::vector<Slot> slots_;  // a power of two, at most three quarters full
    size_t size_ = 0;
};

template <typename Value>
using NameMap = FlatMap<std::string_view, Value, NameHash>;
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
    FlatMap<std::string_view, Nothing, NameHash> map_;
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
