#pragma once
// The layout side of the cross reference: (schematic type, layout name) to a list of schematic
// objects. A chained hash table with a fixed number of buckets, given afresh at every load;
// a board has many thousands of components, nets and pins, hence the large default.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crossprobe/SelectionList.h"

namespace qv::crossprobe {

class LayoutMap {
  public:
    static constexpr uint32_t kBuckets = 20483;

    // Starts with the type code and adds each name byte: h = h * 33 + c, modulo 2^32.
    static uint32_t hashKey(int32_t schematicType, std::string_view name);

    explicit LayoutMap(uint32_t buckets = kBuckets) { reset(buckets); }

    // Empty, with `buckets` buckets.
    void reset(uint32_t buckets = kBuckets);

    // The list of the key, or null. Names compare case-sensitively.
    const SelectionList* find(int32_t schematicType, std::string_view name) const;
    SelectionList* find(int32_t schematicType, std::string_view name);

    // The list of the key and true when it was made now (empty), false when it was there.
    std::pair<SelectionList*, bool> insert(int32_t schematicType, std::string_view name);

    // A new empty list for the key, replacing one that was there.
    SelectionList& assign(int32_t schematicType, std::string_view name);

    size_t size() const { return nodes_.size(); }
    uint32_t bucketCount() const { return static_cast<uint32_t>(heads_.size()); }

    // Every entry, in no particular order: f(type, layout name, list).
    template <class F>
    void forEach(F&& f) const {
        for (const Node& n : nodes_) {
            f(n.type, n.name, n.list);
        }
    }

  private:
    static constexpr int32_t kNone = -1;
    struct Node {
        int32_t type;
        std::string name;
        SelectionList list;
    };
    // The chains are walked over these small links, apart from the nodes: a chain step then
    // costs no visit to a node whose full hash differs.
    struct Link {
        uint32_t hash;
        int32_t next;
    };
    int32_t findNode(int32_t type, std::string_view name, uint32_t hash) const;

    std::vector<int32_t> heads_;
    std::vector<Link> links_;  // parallel to nodes_
    std::deque<Node> nodes_;   // a deque keeps the lists in place while entries are added
};

}  // namespace qv::crossprobe
