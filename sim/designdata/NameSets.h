#pragma once
// Sets of names for the checks, which meet names by the ten thousand: views into the checked
// data instead of copies, and keys of two names without joining them into a new string.

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qv::designdata {

// Names met so far, most often a handful (the pins of one gate, the attributes of one
// object): walked while short, hashed once long. The names must outlive the set.
class ShortNameSet {
  public:
    // True when the name was not in the set (it is now).
    bool insert(std::string_view name) {
        if (hashed_.empty()) {
            for (std::string_view n : names_) {
                if (n == name) {
                    return false;
                }
            }
            names_.push_back(name);
            if (names_.size() > kWalkUpTo) {
                hashed_.insert(names_.begin(), names_.end());
            }
            return true;
        }
        return hashed_.insert(name).second;
    }
    bool contains(std::string_view name) const {
        if (hashed_.empty()) {
            for (std::string_view n : names_) {
                if (n == name) {
                    return true;
                }
            }
            return false;
        }
        return hashed_.count(name) > 0;
    }
    void clear() {
        names_.clear();
        if (!hashed_.empty()) {
            hashed_ = {};
        }
    }

  private:
    static constexpr size_t kWalkUpTo = 24;
    std::vector<std::string_view> names_;
    std::unordered_set<std::string_view> hashed_;
};

// A key of two names, such as a component and one of its pins.
using NamePair = std::pair<std::string_view, std::string_view>;

struct NamePairHash {
    size_t operator()(const NamePair& key) const {
        size_t a = std::hash<std::string_view>{}(key.first);
        size_t b = std::hash<std::string_view>{}(key.second);
        return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
};

template <typename Value>
using NamePairMap = std::unordered_map<NamePair, Value, NamePairHash>;

}  // namespace qv::designdata
