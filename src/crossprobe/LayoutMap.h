#pragma once
// The layout side of the cross reference: (schematic type, layout name) to a list of schematic
// objects. A chained hash table with a fixed number of buckets, given afresh at every load;
// a board has many thousands of components, nets and pins, hence the large default.
//
// A load makes and probes well over a hundred thousand entries in no order the memory likes,
// so each step should touch few cache lines: a bucket keeps its chain as one small array of
// (hash, entry) links, and an entry is visited only when its full hash matches. An entry, its
// name and the first storage of its list are taken one after the other from an arena owned by
// the map, so the visit finds them together; a reload reuses the arena's blocks.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "crossprobe/Arena.h"
#include "crossprobe/SelectionList.h"

namespace qv::crossprobe {

class LayoutMap {
  public:
    static constexpr uint32_t kBuckets = 20483;

    // Starts with the type code and adds each name byte: h = h * 33 + c, modulo 2^32.
    static uint32_t hashKey(int32_t schematicType, std::string_view name);

    explicit LayoutMap(uint32_t buckets = kBuckets) { reset(buckets); }
    ~LayoutMap();
    LayoutMap(const LayoutMap&) = delete;
    LayoutMap& operator=(const LayoutMap&) = delete;

    // Empty, with `buckets` buckets. The memory of the last fill is kept for the next one.
    void reset(uint32_t buckets = kBuckets);
    // Empty, with `buckets` buckets, and the memory given back.
    void release(uint32_t buckets = kBuckets);

    // The list of the key, or null. Names compare case-sensitively.
    const SelectionList* find(int32_t schematicType, std::string_view name) const;
    SelectionList* find(int32_t schematicType, std::string_view name);

    // The list of the key and true when it was made now (empty), false when it was there.
    std::pair<SelectionList*, bool> insert(int32_t schematicType, std::string_view name);

    // A new empty list for the key, replacing one that was there.
    SelectionList& assign(int32_t schematicType, std::string_view name);

    size_t size() const { return nodes_.size(); }
    uint32_t bucketCount() const { return static_cast<uint32_t>(buckets_.size()); }

    // Every entry, in the order it was made: f(type, layout name as a view, list).
    template <class F>
    void forEach(F&& f) const {
        for (const Node* n : nodes_) {
            f(n->type, n->name, n->list);
        }
    }

  private:
    struct Node {
        Node(int32_t t, std::string_view n, std::pmr::memory_resource* memory)
            : type(t), name(n), list(memory) {}
        int32_t type;
        std::string_view name;  // in the arena
        SelectionList list;     // its items in the arena too
    };
    // A bucket holds its chain as one small array of (hash, entry index) links, so that a
    // probe reads a cache line or two and visits an entry only when its full hash matches.
    struct Link {
        uint32_t hash;
        uint32_t index;
    };
    struct Bucket {
        Link* links = nullptr;  // in the arena
        uint32_t size = 0;
        uint32_t capacity = 0;
    };

    // The bucket count is a 32-bit number: a 32-bit division is the cheaper one.
    uint32_t bucketOf(uint32_t hash) const { return hash % bucketCount(); }
    Node* findNode(int32_t type, std::string_view name, uint32_t hash) const;
    void destroyNodes();

    std::vector<Bucket> buckets_;
    std::vector<Node*> nodes_;  // in the order made
    Arena arena_;
};

}  // namespace qv::crossprobe
