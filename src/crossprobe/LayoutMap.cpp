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
    nodes_.clear();
}

int32_t LayoutMap::findNode(int32_t type, std::string_view name, uint32_t bucket) const {
    for (int32_t i = heads_[bucket]; i != kNone; i = nodes_[i].next) {
        const Node& n = nodes_[i];
        if (n.type == type && n.name == name) {
            return i;
        }
    }
    return kNone;
}

const SelectionList* LayoutMap::find(int32_t schematicType, std::string_view name) const {
    int32_t i = findNode(schematicType, name, hashKey(schematicType, name) % heads_.size());
    return i == kNone ? nullptr : &nodes_[i].list;
}

SelectionList* LayoutMap::find(int32_t schematicType, std::string_view name) {
    int32_t i = findNode(schematicType, name, hashKey(schematicType, name) % heads_.size());
    return i == kNone ? nullptr : &nodes_[i].list;
}

std::pair<SelectionList*, bool> LayoutMap::insert(int32_t schematicType, std::string_view name) {
    uint32_t bucket = hashKey(schematicType, name) % heads_.size();
    int32_t i = findNode(schematicType, name, bucket);
    if (i != kNone) {
        return {&nodes_[i].list, false};
    }
    nodes_.push_back(Node{schematicType, std::string(name), {}, heads_[bucket]});
    heads_[bucket] = static_cast<int32_t>(nodes_.size() - 1);
    return {&nodes_.back().list, true};
}

SelectionList& LayoutMap::assign(int32_t schematicType, std::string_view name) {
    SelectionList& list = *insert(schematicType, name).first;
    list.clear();
    return list;
}

}  // namespace qv::crossprobe
