/*
 * Keeps entries in an arena and finds them through per-bucket arrays of links. An insert probes
 * and links at once, while addNew only queues its entry until indexPending sorts the queue into
 * the buckets. The vector of nodes holds each entry from the moment it is made, so size, iteration
 * and destruction do not depend on the queue. Entries never move while the map is being filled, so
 * a list's address holds until the next reset or release.
 */
#include "crossprobe/LayoutMap.h"

#include <algorithm>

namespace qv::crossprobe {

uint32_t LayoutMap::hashKey(int32_t schematicType, std::string_view name) {
    uint32_t h = static_cast<uint32_t>(schematicType);
    // Type 1 with name "A" gives 1 * 33 + 65 = 98. The cast makes bytes above 127 count the same
    // whether char is signed or not.
    for (char c : name) {
        h = h * 33 + static_cast<unsigned char>(c);
    }
    return h;
}

LayoutMap::~LayoutMap() {
    destroyNodes();
}

void LayoutMap::destroyNodes() {
    // The entries were built in arena memory, so their destructors are called by hand, and this
    // must come before the arena is rewound or released. Queued links point to the same entries
    // and go with them.
    for (Node* n : nodes_) {
        n->~Node();
    }
    nodes_.clear();
    pending_.clear();
}

void LayoutMap::reset(uint32_t buckets) {
    destroyNodes();
    arena_.rewind();
    // The old link arrays lay in the arena too, so each bucket starts again without one. At least
    // one bucket is kept because bucketOf divides by the count.
    buckets_.assign(buckets == 0 ? 1 : buckets, Bucket{});
}

void LayoutMap::release(uint32_t buckets) {
    destroyNodes();
    arena_.release();
    buckets_.assign(buckets == 0 ? 1 : buckets, Bucket{});
    buckets_.shrink_to_fit();
    nodes_.shrink_to_fit();
    pending_.shrink_to_fit();
    sorted_ = {};
    counts_ = {};
}

LayoutMap::Node* LayoutMap::findNode(int32_t type, std::string_view name, uint32_t hash) const {
    // Queued entries of another type cannot match this key, so they may stay queued.
    if (!pending_.empty() && type == pendingType_) {
        indexPending();
    }
    const Bucket& b = buckets_[bucketOf(hash)];
    for (uint32_t i = 0; i < b.size; ++i) {
        if (b.links[i].hash == hash) {
            Node* n = b.links[i].node;
            // Equal hashes do not prove equal keys: type 1 with "A" and type 0 with "b" both give
            // 98.
            if (n->type == type && n->name == name) {
                return n;
            }
        }
    }
    return nullptr;
}

LayoutMap::Node* LayoutMap::makeNode(int32_t type, std::string_view name, uint32_t hash) {
    // The name right behind its entry: a probe that finds the entry finds the name with it.
    Node* n = arena_.make<Node>(type, hash, std::string_view{}, &arena_);
    n->name = arena_.copy(name);
    nodes_.push_back(n);
    return n;
}

SelectionList& LayoutMap::addNew(int32_t schematicType, std::string_view name) {
    // The queue has one type for all its entries, which findNode relies on, so a change of type
    // empties it first.
    if (!pending_.empty() && schematicType != pendingType_) {
        indexPending();
    }
    pendingType_ = schematicType;
    uint32_t hash = hashKey(schematicType, name);
    Node* n = makeNode(schematicType, name, hash);
    pending_.push_back(Link{hash, n});
    return n->list;
}

void LayoutMap::indexPending() const {
    const uint32_t count = bucketCount();
    // With the default 20483 buckets, fewer than 2560 entries are linked directly.
    if (pending_.size() < count / 8) {
        // Too few to be worth a sort over every bucket.
        for (const Link& l : pending_) {
            link(buckets_[bucketOf(l.hash)], l);
        }
        pending_.clear();
        return;
    }
    // Sorted by bucket (a counting sort, which keeps the order made within a bucket), then
    // linked bucket by bucket: each bucket is visited once, in order.
    counts_.assign(size_t{count} + 1, 0);
    for (const Link& l : pending_) {
        // Counting one place higher makes the running sum below give each bucket's first position
        // in the sorted array. Entries in buckets 2, 0, 2 of three give 0, 1, 0, 2, then 0, 1, 1,
        // 3: bucket 2 starts at 1.
        ++counts_[bucketOf(l.hash) + 1];
    }
    for (uint32_t b = 0; b < count; ++b) {
        counts_[b + 1] += counts_[b];
    }
    sorted_.resize(pending_.size());
    for (const Link& l : pending_) {
        sorted_[counts_[bucketOf(l.hash)]++] = l;
    }
    pending_.clear();
    for (size_t i = 0; i < sorted_.size();) {
        const uint32_t bucket = bucketOf(sorted_[i].hash);
        Bucket& b = buckets_[bucket];
        size_t end = i + 1;
        while (end < sorted_.size() && bucketOf(sorted_[end].hash) == bucket) {
            ++end;
        }
        // Room is made once for the whole run: 6 links plus 5 new ones need 11, so a capacity of 8
        // becomes 16.
        const uint32_t need = b.size + static_cast<uint32_t>(end - i);
        if (need > b.capacity) {
            // The old array stays behind in the arena until the next load.
            uint32_t capacity = b.capacity == 0 ? 8 : b.capacity;
            while (capacity < need) {
                capacity *= 2;
            }
            Link* links =
                static_cast<Link*>(arena_.allocate(capacity * sizeof(Link), alignof(Link)));
            std::copy_n(b.links, b.size, links);
            b.links = links;
            b.capacity = capacity;
        }
        for (; i < end; ++i) {
            b.links[b.size++] = sorted_[i];
        }
    }
    sorted_.clear();
}

const SelectionList* LayoutMap::find(int32_t schematicType, std::string_view name) const {
    const Node* n = findNode(schematicType, name, hashKey(schematicType, name));
    return n ? &n->list : nullptr;
}

SelectionList* LayoutMap::find(int32_t schematicType, std::string_view name) {
    Node* n = findNode(schematicType, name, hashKey(schematicType, name));
    return n ? &n->list : nullptr;
}

std::pair<SelectionList*, bool> LayoutMap::insert(int32_t schematicType, std::string_view name) {
    uint32_t hash = hashKey(schematicType, name);
    // The search also links queued entries of this type, so a key made by addNew is found here and
    // not made twice.
    if (Node* n = findNode(schematicType, name, hash)) {
        return {&n->list, false};
    }
    Node* n = makeNode(schematicType, name, hash);
    link(buckets_[bucketOf(hash)], Link{hash, n});
    return {&n->list, true};
}

void LayoutMap::link(Bucket& b, Link l) const {
    if (b.size == b.capacity) {
        // The old array stays behind in the arena until the next load: chains are short.
        uint32_t capacity = b.capacity == 0 ? 8 : b.capacity * 2;
        Link* links = static_cast<Link*>(arena_.allocate(capacity * sizeof(Link), alignof(Link)));
        std::copy_n(b.links, b.size, links);
        b.links = links;
        b.capacity = capacity;
    }
    b.links[b.size++] = l;
}

SelectionList& LayoutMap::assign(int32_t schematicType, std::string_view name) {
    SelectionList& list = *insert(schematicType, name).first;
    // The entry and its list object stay, so pointers to the list remain good and see it emptied.
    list.clear();
    return list;
}

}  // namespace qv::crossprobe
