#pragma once
// Lines of a TROX ASCII library file as the import readers see them: at most 2303 characters
// at a time (a longer physical line comes in pieces), with every control character, blank and
// byte of 128 or above removed from both ends.

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::libimport {

// Longest piece of a physical line handed out, and the buffer that holds it.
inline constexpr std::size_t kMaxLinePiece = 2303;

class LineReader {
  public:
    // Reads from file, which stays the caller's. The reader takes the file's bytes in blocks:
    // nothing else reads from the file while it is in use.
    explicit LineReader(std::FILE* file) : file_(file), block_(kBlockSize) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line or piece, trimmed; possibly empty. nullopt at end of file.
    std::optional<std::string_view> readRawLine();
    // The next line that is not empty after trimming; nullopt at end of file.
    std::optional<std::string_view> readLine();

    // The line read last (empty before the first read). The readers upper-case parts of it
    // in place before scanning, as the file's grammar asks.
    std::string_view current() const { return {start_, length_}; }
    char* currentData() { return start_; }

  private:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    // Reads the next block of the file; false when nothing more came.
    bool refill();

    std::FILE* file_;
    std::vector<char> block_;
    std::size_t blockPos_ = 0;
    std::size_t blockEnd_ = 0;
    char buffer_[kMaxLinePiece + 1] = {};
    char* start_ = buffer_;
    std::size_t length_ = 0;
};

// The trimming rule: a byte is cut from the ends when, read as a signed 8-bit number, it is at
// most 32 (control characters, the blank, and bytes 128 to 255).
inline bool isTrimmedByte(char c) {
    return static_cast<signed char>(c) <= 32;
}

}  // namespace qv::libimport
