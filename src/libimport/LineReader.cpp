#include "libimport/LineReader.h"

#include <cstring>

namespace qv::libimport {

std::optional<std::string_view> LineReader::readRawLine() {
    std::size_t n = 0;
    bool any = false;
    int c = 0;
    // One reader per file and one thread: the stream need not be locked for every character.
    while (n < kMaxLinePiece && (c = getc_unlocked(file_)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        buffer_[n++] = static_cast<char>(c);
    }
    if (n == kMaxLinePiece) {
        // A line of exactly the piece length is one line, not a line and an empty piece.
        c = getc_unlocked(file_);
        if (c != '\n' && c != EOF) {
            std::ungetc(c, file_);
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
