#pragma once
// Constant-time lookups over the vectors the simulated tools keep their designs and selections
// in, for the calls that name one object at a time (a cross-probing pass of 20,000 components
// makes 20,000 of them). Neither index is told of every change to its vector: each rebuilds
// itself when the vector was replaced or changed size behind its back.
//
// NameIndex finds an item by its name. A position it remembers is checked against the vector
// before it is used, so an item moved or renamed in place is never found by an old name; a name
// it does not know is taken to be absent, so whoever renames an element in place (rather than
// appending, erasing or replacing the whole vector) calls forget(), as for a MemberIndex.
//
// MemberIndex says whether a vector holds a value. A value it does not know is taken to be
// absent, so whoever changes an element in place calls forget().

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qv::designdata {

// Heterogeneous hashing, so that a string_view is looked up without making a string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <typename Item>
class NameIndex {
  public:
    explicit NameIndex(std::string Item::*key) : key_(key) {}

    // The first item called `name`, or null.
    const Item* find(const std::vector<Item>& items, std::string_view name) const {
        if (items.data() != data_ || items.size() != size_) {
            rebuild(items);
        }
        auto it = positions_.find(name);
        if (it == positions_.end()) {
            return nullptr;
        }
        if (items[it->second].*key_ != name) {
            // Moved within the vector since: the positions are taken anew.
            rebuild(items);
            it = positions_.find(name);
            if (it == positions_.end()) {
                return nullptr;
            }
        }
        return &items[it->second];
    }
    // After an element was renamed in place: the index is made anew on its next use.
    void forget() const {
        positions_.clear();
        data_ = nullptr;
        size_ = static_cast<size_t>(-1);
    }

  private:
    void rebuild(const std::vector<Item>& items) const {
        positions_.clear();
        positions_.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            positions_.emplace(items[i].*key_, i);  // the first of equal names stays
        }
        data_ = items.data();
        size_ = items.size();
    }

    std::string Item::*key_;
    mutable std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> positions_;
    mutable const Item* data_ = nullptr;
    mutable size_t size_ = static_cast<size_t>(-1);
};

template <typename Value, typename Hash = std::hash<Value>>
class MemberIndex {
  public:
    bool contains(const std::vector<Value>& values, const Value& value) const {
        if (values.data() != data_ || values.size() != size_) {
            members_.clear();
            members_.insert(values.begin(), values.end());
            data_ = values.data();
            size_ = values.size();
        }
        return members_.count(value) != 0;
    }
    // After `values`, asked about with contains() just before, had one value appended.
    void appended(const std::vector<Value>& values) const {
        if (values.size() == size_ + 1) {
            members_.insert(values.back());
            data_ = values.data();
            size_ = values.size();
        } else {
            forget();
        }
    }
    // After an element was changed in place: the index is made anew on its next use.
    void forget() const {
        members_.clear();
        data_ = nullptr;
        size_ = static_cast<size_t>(-1);
    }

  private:
    mutable std::unordered_set<Value, Hash> members_;
    mutable const Value* data_ = nullptr;
    mutable size_t size_ = static_cast<size_t>(-1);
};

}  // namespace qv::designdata
