#include "crossprobe/NameMap.h"

#include <algorithm>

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

void NameMap::rehash(size_t slotCount) const {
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

void NameMap::assignLater(std::string_view key, std::string_view value) {
    entries_.emplace_back(std::string(key), std::string(value));
    pending_.push_back(Slot{hashOf(key), static_cast<uint32_t>(entries_.size())});
}

void NameMap::index() const {
    if (!pending_.empty()) {
        indexPending();
    }
}

void NameMap::indexPending() const {
    size_t want = slots_.empty() ? 16 : slots_.size();
    while (entries_.size() * 4 > want * 3) {
        want *= 2;
    }
    if (want != slots_.size()) {
        rehash(want);
    }
    // In the order of their slots: by the top bits of their home slot (a counting sort, which
    // keeps the order they were set in among equal keys).
    const size_t mask = slots_.size() - 1;
    int shift = 0;
    while ((mask >> shift) >= 4096) {
        ++shift;
    }
    const size_t groups = (mask >> shift) + 1;
    counts_.assign(groups + 1, 0);
    for (const Slot& p : pending_) {
        ++counts_[((p.hash & mask) >> shift) + 1];
    }
    for (size_t g = 0; g < groups; ++g) {
        counts_[g + 1] += counts_[g];
    }
    sorted_.resize(pending_.size());
    for (const Slot& p : pending_) {
        sorted_[counts_[(p.hash & mask) >> shift]++] = p;
    }
    pending_.clear();
    // A key set again replaces the value of its first entry, whose place it keeps; the later
    // entry goes. Equal keys come here in the order they were set, and after any entry the
    // table held before.
    bool dropped = false;
    std::vector<uint8_t> gone;
    for (const Slot& p : sorted_) {
        const std::string& key = entries_[p.index - 1].first;
        size_t i = probe(key, p.hash);
        if (slots_[i].index == 0) {
            slots_[i] = p;
            continue;
        }
        entries_[slots_[i].index - 1].second = std::move(entries_[p.index - 1].second);
        if (!dropped) {
            gone.assign(entries_.size(), 0);
            dropped = true;
        }
        gone[p.index - 1] = 1;
    }
    sorted_.clear();
    if (!dropped) {
        return;
    }
    std::vector<uint32_t> renumbered(entries_.size() + 1, 0);
    size_t kept = 0;
    for (size_t e = 0; e < entries_.size(); ++e) {
        if (!gone[e]) {
            if (kept != e) {
                entries_[kept] = std::move(entries_[e]);
            }
            renumbered[e + 1] = static_cast<uint32_t>(++kept);
        }
    }
    entries_.resize(kept);
    for (Slot& s : slots_) {
        s.index = renumbered[s.index];
    }
}

void NameMap::reserve(size_t count) {
    size_t want = 16;
    while (want * 3 < count * 4) {
        want *= 2;
    }
    if (want > slots_.size()) {
        rehash(want);
    }
    entries_.reserve(count);
}

void NameMap::assign(std::string_view key, std::string_view value) {
    index();
    if ((entries_.size() + 1) * 4 > slots_.size() * 3) {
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
    index();
    if (slots_.empty()) {
        return nullptr;
    }
    const Slot& s = slots_[probe(key, hashOf(key))];
    return s.index == 0 ? nullptr : &entries_[s.index - 1].second;
}

void NameMap::clear() {
    // The table keeps its size: a reload of the same design fills it again without growing.
    std::fill(slots_.begin(), slots_.end(), Slot{});
    entries_.clear();
    pending_.clear();
}

void NameMap::release() {
    slots_.clear();
    slots_.shrink_to_fit();
    entries_.clear();
    entries_.shrink_to_fit();
    pending_ = {};
    sorted_ = {};
    counts_ = {};
}

}  // namespace qv::crossprobe
