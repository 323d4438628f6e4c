#include "crossprobe/Arena.h"

#include <algorithm>
#include <cstring>

namespace qv::crossprobe {

void* Arena::takeSlow(size_t bytes, size_t alignment) {
    // Room from the current block or from the next ones kept from an earlier fill; a request
    // larger than a block gets a block of its own.
    for (;; ++current_, used_ = 0) {
        if (current_ == blocks_.size()) {
            size_t size = std::max(kBlockSize, bytes + alignment);
            blocks_.push_back(Block{std::unique_ptr<std::byte[]>(new std::byte[size]), size});
        }
        Block& b = blocks_[current_];
        void* p = b.bytes.get() + used_;
        size_t space = b.size - used_;
        if (std::align(alignment, bytes, p, space)) {
            used_ = static_cast<size_t>(static_cast<std::byte*>(p) - b.bytes.get()) + bytes;
            return p;
        }
    }
}

std::string_view Arena::copy(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    char* p = static_cast<char*>(take(text.size(), 1));
    std::memcpy(p, text.data(), text.size());
    return {p, text.size()};
}

void Arena::rewind() {
    current_ = 0;
    used_ = 0;
}

void Arena::release() {
    blocks_.clear();
    rewind();
}

}  // namespace qv::crossprobe
