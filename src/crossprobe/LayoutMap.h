#pragma once
// The layout side of the cross reference: (schematic type, layout name) to a list of schematic
// objects. A chained hash table with a fixed number of buckets, given afresh at every load;
// a board has many thousands of components, nets and pins, hence the large default.
//
// A load makes and probes well over a hundred thousand entries in no order the memory likes,
// so each step should touch few cache lines: a bucket keeps its chain as one small array of
// (hash, entry) links, and an entry is visited only when its full hash matches. An entry, its
// name and the first storage of its list are taken one after the other from an arena owned by
// the map, so that the visit finds them together; a reload reuses the arena's blocks.
//
// A loader that knows a key is new can add it without a probe (addNew): such entries, all of
// one type, are put into their buckets all at once, bucket by bucket, before the next find or
// insert of their type, so that a long run of them walks the buckets in order instead of
// visiting one at random for each.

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

    // A new empty list for a key the map does not hold; the caller answers for that. Found
    // like any other once the next find or insert of its type, or indexPending, has put it in
    // its bucket.
    SelectionList& addNew(int32_t schematicType, std::string_view name);

    // Puts the entries addNew made into their buckets.
    void indexPending() const;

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
        Node(int32_t t, uint32_t h, std::string_view n, std::pmr::memory_resource* memory)
            : type(t), hash(h), name(n), list(memory) {}
        int32_t type;
        uint32_t hash;          // hashKey(type, name)
        std::string_view name;  // in the arena
        SelectionList list;     // its items in the arena too
    };
    // A bucket holds its chain as one small array of (hash, entry) links, so that a probe
    // reads a cache line or two and visits an entry only when its full hash matches.
    struct Link {
        uint32_t hash;
        Node* node;
    };
    struct Bucket {
        Link* links = nullptr;  // in the arena
        uint32_t size = 0;
        uint32_t capacity = 0;
    };

    // The bucket count is a 32-bit number: a 32-bit division is the cheaper one.
    uint32_t bucketOf(uint32_t hash) const { return hash % bucketCount(); }
    Node* findNode(int32_t type, std::string_view name, uint32_t hash) const;
    Node* makeNode(int32_t type, std::string_view name, uint32_t hash);
    void link(Bucket& b, Link l) const;
    void destroyNodes();

    // Mutable: the entries of addNew are put into their buckets by the first find after them.
    mutable std::vector<Bucket> buckets_;
    std::vector<Node*> nodes_;              // in the order made
    mutable std::vector<Link> pending_;     // made by addNew, not yet in their buckets
    int32_t pendingType_ = 0;               // the type of all of them
    mutable std::vector<Link> sorted_;      // indexPending's storage, kept
    mutable std::vector<uint32_t> counts_;  // the same
    mutable Arena arena_;
};

}  // namespace qv::crossprobe
