#include "crossprobe/Arena.h"

#include <algorithm>
#include <cstring>

namespace qv::crossprobe {

void* Arena::takeSlow(size_t bytes, size_t alignment) {
    // The next block kept from an earlier fill, or a new one; a request larger than a block
    // gets a block of its own.
    size_t need = bytes + alignment;
    for (++current_; current_ < blocks_.size(); ++current_) {
        if (blocks_[current_].size >= need) {
            break;
        }
    }
    if (current_ >= blocks_.size()) {
        size_t size = std::max(kBlockSize, need);
        blocks_.push_back(Block{std::unique_ptr<std::byte[]>(new std::byte[size]), size});
        current_ = blocks_.size() - 1;
    }
    used_ = 0;
    return take(bytes, alignment);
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
