#include "crossprobe/LayoutMap.h"

#include <algorithm>

namespace qv::crossprobe {

uint32_t LayoutMap::hashKey(int32_t schematicType, std::string_view name) {
    uint32_t h = static_cast<uint32_t>(schematicType);
    for (char c : name) {
        h = h * 33 + static_cast<unsigned char>(c);
    }
    return h;
}

LayoutMap::~LayoutMap() {
    destroyNodes();
}

void LayoutMap::destroyNodes() {
    for (Node* n : nodes_) {
        n->~Node();
    }
    nodes_.clear();
}

void LayoutMap::reset(uint32_t buckets) {
    destroyNodes();
    arena_.rewind();
    buckets_.assign(buckets == 0 ? 1 : buckets, Bucket{});
}

void LayoutMap::release(uint32_t buckets) {
    destroyNodes();
    arena_.release();
    buckets_.assign(buckets == 0 ? 1 : buckets, Bucket{});
    buckets_.shrink_to_fit();
    nodes_.shrink_to_fit();
}

LayoutMap::Node* LayoutMap::findNode(int32_t type, std::string_view name, uint32_t hash) const {
    const Bucket& b = buckets_[bucketOf(hash)];
    for (uint32_t i = 0; i < b.size; ++i) {
        if (b.links[i].hash == hash) {
            Node* n = nodes_[b.links[i].index];
            if (n->type == type && n->name == name) {
                return n;
            }
        }
    }
    return nullptr;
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
    if (Node* n = findNode(schematicType, name, hash)) {
        return {&n->list, false};
    }
    // The name right behind its entry: a probe that finds the entry finds the name with it.
    Node* n = arena_.make<Node>(schematicType, std::string_view{}, &arena_);
    n->name = arena_.copy(name);
    Bucket& b = buckets_[bucketOf(hash)];
    if (b.size == b.capacity) {
        // The old array stays behind in the arena until the next load: chains are short.
        uint32_t capacity = b.capacity == 0 ? 8 : b.capacity * 2;
        Link* links = static_cast<Link*>(arena_.allocate(capacity * sizeof(Link), alignof(Link)));
        std::copy_n(b.links, b.size, links);
        b.links = links;
        b.capacity = capacity;
    }
    b.links[b.size++] = Link{hash, static_cast<uint32_t>(nodes_.size())};
    nodes_.push_back(n);
    return {&n->list, true};
}

SelectionList& LayoutMap::assign(int32_t schematicType, std::string_view name) {
    SelectionList& list = *insert(schematicType, name).first;
    list.clear();
    return list;
}

}  // namespace qv::crossprobe
