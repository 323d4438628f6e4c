/*
 * Steps through a text line by line without copying it, and on top of that hands out the words of
 * each line that is neither blank nor a comment.
 */
#include "designdata/TextLines.h"

#include <limits>

#include "designdata/Words.h"

namespace qv::designdata {

bool TextLines::next() {
    if (pos_ >= text_.size() || number_ == std::numeric_limits<int>::max()) {
        return false;
    }
    size_t end = text_.find('\n', pos_);
    size_t next = end == std::string_view::npos ? text_.size() : end + 1;
    line_ = text_.substr(pos_, (end == std::string_view::npos ? text_.size() : end) - pos_);
    // "a\r\n" gives "a". On a last line without a line feed the carriage return stays.
    if (end != std::string_view::npos && !line_.empty() && line_.back() == '\r') {
        line_.remove_suffix(1);
    }
    pos_ = next;
    ++number_;
    return true;
}

bool WordReader::next() {
    while (lines_.next()) {
        if (isBlankOrComment(lines_.line())) {
            continue;
        }
        // Marks the strings of the previous line as stale; words() rebuilds them from the views on
        // its first call.
        wordsMade_ = false;
        if (Result<void> split = splitWordViews(lines_.line(), views_, unquoted_); !split) {
            fault_ = split.error();
            views_.clear();
            return false;
        }
        return true;
    }
    return false;
}

const std::vector<std::string>& WordReader::words() const {
    if (!wordsMade_) {
        words_.assign(views_.begin(), views_.end());
        wordsMade_ = true;
    }
    return words_;
}

Error WordReader::error(std::string_view text) const {
    return errorAt(fileName_, lines_.number(), text);
}

}  // namespace qv::designdata
