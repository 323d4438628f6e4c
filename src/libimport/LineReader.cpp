#include "libimport/LineReader.h"

#include <algorithm>
#include <cstring>

namespace qv::libimport {

bool LineReader::refill() {
    blockPos_ = 0;
    blockEnd_ = std::fread(block_.data(), 1, block_.size(), file_);
    return blockEnd_ > 0;
}

std::optional<std::string_view> LineReader::readRawLine() {
    std::size_t n = 0;
    bool any = false;
    bool ended = false;  // the line feed was read
    while (n < kMaxLinePiece && !ended) {
        if (blockPos_ == blockEnd_ && !refill()) {
            break;
        }
        any = true;
        const char* from = block_.data() + blockPos_;
        std::size_t take = std::min(blockEnd_ - blockPos_, kMaxLinePiece - n);
        if (const void* feed = std::memchr(from, '\n', take)) {
            take = static_cast<std::size_t>(static_cast<const char*>(feed) - from);
            ended = true;
            ++blockPos_;
        }
        std::memcpy(buffer_ + n, from, take);
        n += take;
        blockPos_ += take;
    }
    if (!ended && n == kMaxLinePiece) {
        // A line of exactly the piece length is one line, not a line and an empty piece.
        if ((blockPos_ < blockEnd_ || refill()) && block_[blockPos_] == '\n') {
            ++blockPos_;
        }
    }
    if (!any) {
        start_ = buffer_;
        length_ = 0;
        return std::nullopt;
    }
    buffer_[n] = 0;
    // The line is a C text to everything that reads it: a NUL byte ends it.
    n = ::strnlen(buffer_, n);
    while (n > 0 && isTrimmedByte(buffer_[n - 1])) {
        --n;
    }
    std::size_t first = 0;
    while (first < n && isTrimmedByte(buffer_[first])) {
        ++first;
    }
    start_ = buffer_ + first;
    length_ = n - first;
    start_[length_] = 0;
    return current();
}

std::optional<std::string_view> LineReader::readLine() {
    while (auto line = readRawLine()) {
        if (!line->empty()) {
            return line;
        }
    }
    return std::nullopt;
}

}  // namespace qv::libimport
