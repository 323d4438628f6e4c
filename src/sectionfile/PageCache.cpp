/*
 * Keeps track of which file page sits in which slot of a memory block supplied by the caller. A
 * descriptor in the block names each slot's page and its valid byte count, while `slotOfPage_`
 * maps pages back to slots for direct lookup. `setPage` updates both together, and slots are
 * reused in rotation. `attach` must come first, as it sets up the descriptors the other methods
 * read.
 */
#include "sectionfile/PageCache.h"

#include <cstring>

namespace qv::sectionfile {

int PageCache::pagesFor(std::int64_t size) {
    if (size < kMinBlock) {
        return 0;
    }
    // Each page costs its own bytes plus a descriptor; a remainder too small for both stays
    // unused.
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
    // Comes after `block_` and `pages_` are set, since it writes an empty descriptor into each
    // slot; until then the block holds arbitrary bytes.
    dropAll();
}

void PageCache::detach() {
    slotOfPage_.clear();
    block_ = nullptr;
    pages_ = 0;
    nextVictim_ = 0;
    cachedGeneration = 0;
}

int PageCache::find(std::int64_t page) const {
    if (page < 0 || page >= static_cast<std::int64_t>(slotOfPage_.size())) {
        return -1;
    }
    return slotOfPage_[static_cast<std::size_t>(page)];
}

// Round robin: with 3 pages the slots come as 0, 1, 2, 0. Needs at least one page, or the modulo
// divides by zero.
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
    std::int64_t old = pageNumber(slot);
    // The old page may have been mapped to another slot since; its entry is cleared only if it
    // still points here.
    if (find(old) == slot) {
        slotOfPage_[static_cast<std::size_t>(old)] = -1;
    }
    if (page >= 0) {
        if (page >= static_cast<std::int64_t>(slotOfPage_.size())) {
            // The map grows to the highest page number seen, with -1 for the pages in between that
            // are not cached.
            slotOfPage_.resize(static_cast<std::size_t>(page) + 1, -1);
        }
        slotOfPage_[static_cast<std::size_t>(page)] = slot;
    }
    writeDescriptor(slot, page, valid);
}

void PageCache::writeDescriptor(int slot, std::int64_t page, int valid) {
    auto number = static_cast<std::int32_t>(page);
    std::uint16_t dirty = 0;
    std::memcpy(descriptor(slot), &number, sizeof number);
    std::memcpy(descriptor(slot) + 4, &dirty, sizeof dirty);
    setValid(slot, valid);
}

void PageCache::setValid(int slot, int valid) {
    auto v = static_cast<std::uint16_t>(valid);
    std::memcpy(descriptor(slot) + 6, &v, sizeof v);
}

void PageCache::dropAll() {
    slotOfPage_.clear();
    for (int slot = 0; slot < pages_; ++slot) {
        writeDescriptor(slot, -1, 0);
    }
}

// Both ends are included. Walks the slots rather than the range, so a very wide range costs no
// more than a narrow one.
void PageCache::dropPages(std::int64_t first, std::int64_t last) {
    for (int slot = 0; slot < pages_; ++slot) {
        std::int64_t p = pageNumber(slot);
        if (p >= first && p <= last) {
            drop(slot);
        }
    }
}

}  // namespace qv::sectionfile
