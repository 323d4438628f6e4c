#pragma once
// The new entries of a batch of inserts that are not in the file's index yet, in key order, so
// that a look-up and the slot of a new key each cost a search, and the commit can merge them
// with the file's index in one pass.
//
// The entries sit in runs of at most 2 * kRun, each run sorted and the runs in key order: an
// insert shifts the entries of one run only, and the number of pending keys smaller than a
// key is the sizes of the runs before its run plus a search within it.

#include <cstdint>
#include <vector>

#include "sectionfile/LibFileFormat.h"

namespace qv::sectionfile {

class BatchIndex {
  public:
    struct Item {
        unsigned char raw[kLibFileEntrySize];  // the entry as it goes into the file
        std::int32_t fileSlot;                 // keys of the file's index smaller than this one
    };
    struct Lookup {
        const Item* item = nullptr;  // the pending entry of the key, or null
        std::int32_t less = 0;       // pending keys smaller than the key
    };

    // `key` is a key field: compared up to its terminator, at most 41 bytes.
    Lookup find(const char* key) const;
    // Adds an item whose key is not pending yet.
    void insert(const Item& item);
    void clear();
    std::int32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The item of the smallest key; only when not empty.
    const Item& front() const { return runs_.front().front(); }

    // Calls fn(item) for every item in key order.
    template <typename Fn>
    void forEach(Fn&& fn) const {
        for (const std::vector<Item>& run : runs_) {
            for (const Item& item : run) {
                fn(item);
            }
        }
    }

  private:
    static constexpr std::size_t kRun = 64;

    // The run a key belongs in: the first whose last key is not smaller; runs_.size() when
    // the key is greater than every pending key.
    std::size_t runFor(const char* key) const;

    std::vector<std::vector<Item>> runs_;
    std::int32_t size_ = 0;
};

}  // namespace qv::sectionfile
