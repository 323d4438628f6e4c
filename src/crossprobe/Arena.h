#pragma once
// Memory for many small objects that all go at the same time: handed out from large blocks by
// moving a pointer, never given back one by one. Rewinding forgets everything handed out but
// keeps the blocks, so that filling the same tables again takes no memory from the system.
// Whoever puts objects with destructors here runs those destructors before rewinding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::crossprobe {

class Arena : public std::pmr::memory_resource {
  public:
    static constexpr size_t kBlockSize = size_t{1} << 20;

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // A new T built from `args`, living until the next rewind or release.
    template <class T, class... Args>
    T* make(Args&&... args) {
        return ::new (take(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

    // A copy of `text` in the arena.
    std::string_view copy(std::string_view text);

    // Forgets everything handed out; the blocks stay for the next fill.
    void rewind();
    // Forgets everything handed out and gives the blocks back.
    void release();

  private:
    // Room in the current block, found without a call: the common case by far.
    void* take(size_t bytes, size_t alignment) {
        if (current_ < blocks_.size()) {
            const Block& b = blocks_[current_];
            auto base = reinterpret_cast<uintptr_t>(b.bytes.get());
            uintptr_t start = (base + used_ + alignment - 1) & ~uintptr_t{alignment - 1};
            if (start - base + bytes <= b.size) {
                used_ = start - base + bytes;
                return reinterpret_cast<void*>(start);
            }
        }
        return takeSlow(bytes, alignment);
    }
    void* takeSlow(size_t bytes, size_t alignment);

    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        size_t size;
    };

    void* do_allocate(size_t bytes, size_t alignment) override { return take(bytes, alignment); }
    void do_deallocate(void*, size_t, size_t) override {}  // all goes at rewind
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::vector<Block> blocks_;  // blocks_[0 .. current_] are in use
    size_t current_ = 0;
    size_t used_ = 0;  // bytes taken from blocks_[current_]
};

}  // namespace qv::crossprobe
