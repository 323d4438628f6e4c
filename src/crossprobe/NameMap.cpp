#include "crossprobe/NameMap.h"

namespace qv::crossprobe {

uint32_t NameMap::hashOf(std::string_view key) {
    // FNV-1a: cheap, and good enough on short identifiers that differ in their last digits.
    uint32_t h = 2166136261u;
    for (char c : key) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return h;
}

size_t NameMap::probe(std::string_view key, uint32_t hash) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.index == 0 || (s.hash == hash && entries_[s.index - 1].first == key)) {
            return i;
        }
    }
}

void NameMap::rehash(size_t slotCount) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slotCount, Slot{});
    size_t mask = slotCount - 1;
    for (const Slot& s : old) {
        if (s.index != 0) {
            size_t i = s.hash & mask;
            while (slots_[i].index != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = s;
        }
    }
}

void NameMap::reserve(size_t count) {
    size_t want = 16;
    while (want < count * 2) {
        want *= 2;
    }
    if (want > slots_.size()) {
        rehash(want);
    }
    entries_.reserve(count);
}

void NameMap::assign(std::string_view key, std::string_view value) {
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        rehash(slots_.empty() ? 16 : slots_.size() * 2);
    }
    uint32_t hash = hashOf(key);
    size_t i = probe(key, hash);
    if (slots_[i].index != 0) {
        entries_[slots_[i].index - 1].second.assign(value);
        return;
    }
    entries_.emplace_back(std::string(key), std::string(value));
    slots_[i] = Slot{hash, static_cast<uint32_t>(entries_.size())};
}

const std::string* NameMap::find(std::string_view key) const {
    if (slots_.empty()) {
        return nullptr;
    }
    const Slot& s = slots_[probe(key, hashOf(key))];
    return s.index == 0 ? nullptr : &entries_[s.index - 1].second;
}

void NameMap::clear() {
    slots_.clear();
    entries_.clear();
}

}  // namespace qv::crossprobe
