#pragma once
// The write-through page cache of one engine handle, kept in a block that the caller owns.
//
// A block of S bytes holds n = (S - 24) / 4104 pages (none below 8232 bytes):
//   [0, 24)                 copy of the file header
//   [24, 24 + 8n)           page descriptors: i32 page number (-1 empty), u16 dirty mark
//                           (always 0: the cache is write-through), u16 bytes valid
//   [24 + 8n, 24 + 4104n)   page data, 4096 bytes per page, contiguous
// Page p holds the file bytes [4096p, 4096p + 4096); a page read at the end of the file holds
// fewer valid bytes, and bytes past those are never handed out.
// Descriptors are read and written with memcpy: the block has no alignment promise.
// Which slot holds a page is also kept in a map beside the block, so that a look-up costs the
// same with 2 pages as with 500; the descriptors stay the record of what each slot holds.

#include <cstdint>
#include <vector>

namespace qv::sectionfile {

class PageCache {
  public:
    static constexpr int kPageSize = 4096;
    static constexpr int kHeaderCopy = 24;
    static constexpr int kDescriptorSize = 8;
    static constexpr std::int64_t kMinBlock = kHeaderCopy + 2 * (kPageSize + kDescriptorSize);

    // Pages a block of `size` bytes holds.
    static int pagesFor(std::int64_t size);

    void attach(unsigned char* block, std::int64_t size);
    void detach();
    bool attached() const { return block_ != nullptr; }
    int pageCount() const { return pages_; }

    unsigned char* headerCopy() { return block_; }
    std::int32_t cachedGeneration = 0;

    // Slot holding page `page`, or -1.
    int find(std::int64_t page) const;
    // The slot the next miss replaces; advances the rotation.
    int takeVictim();
    std::int64_t pageNumber(int slot) const;
    int validBytes(int slot) const;
    void setPage(int slot, std::int64_t page, int valid);
    void setValid(int slot, int valid);
    void drop(int slot) { setPage(slot, -1, 0); }
    unsigned char* data(int slot) { return block_ + dataStart() + std::int64_t{slot} * kPageSize; }

    void dropAll();
    // Drops every cached page numbered first..last.
    void dropPages(std::int64_t first, std::int64_t last);

  private:
    void writeDescriptor(int slot, std::int64_t page, int valid);
    std::int64_t dataStart() const { return kHeaderCopy + std::int64_t{pages_} * kDescriptorSize; }
    unsigned char* descriptor(int slot) const {
        return block_ + kHeaderCopy + std::int64_t{slot} * kDescriptorSize;
    }

    std::vector<std::int32_t> slotOfPage_;  // -1: not cached
    unsigned char* block_ = nullptr;
    int pages_ = 0;
    int nextVictim_ = 0;
};

}  // namespace qv::sectionfile
