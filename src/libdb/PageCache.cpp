/*
 * Keeps numbered pages in a block of memory supplied by the caller, with a descriptor per slot
 * recording its page number and valid byte count. attach divides the block into slots, find
 * searches them linearly, and takeVictim picks a slot for setPage to label. Without a usable block
 * there are no slots, so find returns -1.
 */
#include "libdb/PageCache.h"

#include <cstring>

namespace qv::libdb {

int PageCache::pagesFor(std::int64_t size) {
    if (size < kMinBlock) {
        return 0;
    }
    std::int64_t n = (size - kHeaderCopy) / (kPageSize + kDescriptorSize);
    // Page numbers are 32-bit and slot indices int: far beyond any block a caller hands over.
    return n > 1 << 20 ? 1 << 20 : static_cast<int>(n);
}

void PageCache::attach(unsigned char* block, std::int64_t size) {
    pages_ = pagesFor(size);
    block_ = pages_ > 0 ? block : nullptr;
    if (!block_) {
        pages_ = 0;
    }
    nextVictim_ = 0;
    cachedGeneration = 0;
    // Comes after block_ and pages_ are set because it walks the new slots; leftover bytes there
    // could otherwise match in find.
    dropAll();
}

void PageCache::detach() {
    block_ = nullptr;
    pages_ = 0;
    nextVictim_ = 0;
    cachedGeneration = 0;
}

int PageCache::find(std::int64_t page) const {
    for (int slot = 0; slot < pages_; ++slot) {
        if (pageNumber(slot) == page) {
            return slot;
        }
    }
    return -1;
}

// Rotates regardless of use: three slots give 0, 1, 2, 0. Requires pages_ above zero for the
// modulo.
int PageCache::takeVictim() {
    int slot = nextVictim_;
    nextVictim_ = (nextVictim_ + 1) % pages_;
    return slot;
}

std::int64_t PageCache::pageNumber(int slot) const {
    std::int32_t page;
    std::memcpy(&page, descriptor(slot), sizeof page);
    return page;
}

int PageCache::validBytes(int slot) const {
    std::uint16_t valid;
    std::memcpy(&valid, descriptor(slot) + 6, sizeof valid);
    return valid;
}

void PageCache::setPage(int slot, std::int64_t page, int valid) {
    auto number = static_cast<std::int32_t>(page);
    std::uint16_t dirty = 0;
    std::memcpy(descriptor(slot), &number, sizeof number);
    // The dirty mark occupies bytes 4 and 5, between page number and valid count.
    std::memcpy(descriptor(slot) + 4, &dirty, sizeof dirty);
    setValid(slot, valid);
}

void PageCache::setValid(int slot, int valid) {
    auto v = static_cast<std::uint16_t>(valid);
    std::memcpy(descriptor(slot) + 6, &v, sizeof v);
}

void PageCache::dropAll() {
    for (int slot = 0; slot < pages_; ++slot) {
        drop(slot);
    }
}

void PageCache::dropPages(std::int64_t first, std::int64_t last) {
    for (int slot = 0; slot < pages_; ++slot) {
        std::int64_t p = pageNumber(slot);
        if (p >= first && p <= last) {
            drop(slot);
        }
    }
}

}  // namespace qv::libdb
