/*
 * Converts gate indexes to letters and back ("A" is 0, "Z" is 25), and holds the rules for names
 * that the part type and design checks apply.
 */
#include "designdata/Names.h"

namespace qv::designdata {

std::string gateLetter(size_t index) {
    return std::string(1, static_cast<char>('A' + index));
}

std::optional<size_t> gateIndex(std::string_view letter) {
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') {
        return std::nullopt;
    }
    return static_cast<size_t>(letter[0] - 'A');
}

bool hasLineFeed(std::string_view text) {
    return text.find('\n') != std::string_view::npos;
}

bool isName(std::string_view text) {
    return !text.empty() && !hasLineFeed(text);
}

}  // namespace qv::designdata
