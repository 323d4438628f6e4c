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
    links_.clear();
}

void LayoutMap::reset(uint32_t buckets) {
    destroyNodes();
    arena_.rewind();
    heads_.assign(buckets == 0 ? 1 : buckets, kNone);
}

void LayoutMap::release(uint32_t buckets) {
    destroyNodes();
    arena_.release();
    heads_.assign(buckets == 0 ? 1 : buckets, kNone);
    heads_.shrink_to_fit();
    links_.shrink_to_fit();
    nodes_.shrink_to_fit();
}

LayoutMap::Node* LayoutMap::findNode(int32_t type, std::string_view name, uint32_t hash) const {
    for (int32_t i = heads_[bucketOf(hash)]; i != kNone; i = links_[i].next) {
        if (links_[i].hash == hash) {
            Node* n = nodes_[i];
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
    uint32_t bucket = bucketOf(hash);
    links_.push_back(Link{hash, heads_[bucket]});
    heads_[bucket] = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(n);
    return {&n->list, true};
}

SelectionList& LayoutMap::assign(int32_t schematicType, std::string_view name) {
    SelectionList& list = *insert(schematicType, name).first;
    list.clear();
    return list;
}

}  // namespace qv::crossprobe
