#include "crossprobe/LayoutMap.h"

namespace qv::crossprobe {

uint32_t LayoutMap::hashKey(int32_t schematicType, std::string_view name) {
    uint32_t h = static_cast<uint32_t>(schematicType);
    for (char c : name) {
        h = h * 33 + static_cast<unsigned char>(c);
    }
    return h;
}

void LayoutMap::reset(uint32_t buckets) {
    heads_.assign(buckets == 0 ? 1 : buckets, kNone);
    links_.clear();
    nodes_.clear();
}

int32_t LayoutMap::findNode(int32_t type, std::string_view name, uint32_t hash) const {
    for (int32_t i = heads_[hash % heads_.size()]; i != kNone; i = links_[i].next) {
        if (links_[i].hash == hash) {
            const Node& n = nodes_[i];
            if (n.type == type && n.name == name) {
                return i;
            }
        }
    }
    return kNone;
}

const SelectionList* LayoutMap::find(int32_t schematicType, std::string_view name) const {
    int32_t i = findNode(schematicType, name, hashKey(schematicType, name));
    return i == kNone ? nullptr : &nodes_[i].list;
}

SelectionList* LayoutMap::find(int32_t schematicType, std::string_view name) {
    int32_t i = findNode(schematicType, name, hashKey(schematicType, name));
    return i == kNone ? nullptr : &nodes_[i].list;
}

std::pair<SelectionList*, bool> LayoutMap::insert(int32_t schematicType, std::string_view name) {
    uint32_t hash = hashKey(schematicType, name);
    int32_t i = findNode(schematicType, name, hash);
    if (i != kNone) {
        return {&nodes_[i].list, false};
    }
    uint32_t bucket = hash % heads_.size();
    nodes_.push_back(Node{schematicType, std::string(name), {}});
    links_.push_back(Link{hash, heads_[bucket]});
    heads_[bucket] = static_cast<int32_t>(nodes_.size() - 1);
    return {&nodes_.back().list, true};
}

SelectionList& LayoutMap::assign(int32_t schematicType, std::string_view name) {
    SelectionList& list = *insert(schematicType, name).first;
    list.clear();
    return list;
}

}  // namespace qv::crossprobe
