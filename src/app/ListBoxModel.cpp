/*
 * Holds the lines of a list box, with one selection flag for each line and an optional caret
 * index. Lines and flags are parallel, so whatever inserts or replaces lines must do the same to
 * the flags. add and assign keep the lines sorted without regard to case, while append puts a line
 * at the end unsorted. add searches by halving and so relies on sorted lines; do not use it on a
 * list that append has left out of order.
 */
#include "app/ListBoxModel.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "platform/Profile.h"

namespace qv::app {
namespace {

// The casts matter: std::tolower is undefined for negative values other than EOF, which a signed
// char above 127 would give.
bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

void ListBoxModel::clear() {
    lines_.clear();
    selected_.clear();
    caret_.reset();
}

int ListBoxModel::add(std::string line) {
    // After every line that sorts before or equal to it, so equal lines keep their order.
    auto at = std::upper_bound(
        lines_.begin(), lines_.end(), line,
        [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
    // Taken before the insertion, which invalidates the iterator. Adding "AMP" to "Amp", "cap"
    // gives index 1.
    int index = static_cast<int>(at - lines_.begin());
    lines_.insert(at, std::move(line));
    selected_.insert(selected_.begin() + index, false);
    // Keeps the caret on the same line: after an insertion at 1, a caret at 1 moves to 2 and one
    // at 0 stays.
    if (caret_ && *caret_ >= index) {
        ++*caret_;
    }
    return index;
}

void ListBoxModel::assign(std::vector<std::string> lines) {
    // Each line lowered once, rather than in every comparison; compared byte by byte as
    // unsigned, the lowered lines sort as lessIgnoringCase sorts them. Stable: equal lines
    // keep their order, as add() keeps it.
    std::vector<std::string> keys;
    keys.reserve(lines.size());
    for (const std::string& line : lines) {
        std::string key = line;
        for (char& c : key) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        keys.push_back(std::move(key));
    }
    // Indexes are sorted instead of lines, so the keys stay in place and the original spelling can
    // be fetched afterwards. For "b", "A", "a" the order is 1, 2, 0, giving "A", "a", "b".
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    lines_.clear();
    lines_.reserve(lines.size());
    for (size_t i : order) {
        // Moving is possible because each index occurs once in the order.
        lines_.push_back(std::move(lines[i]));
    }
    // Old flags and caret refer to the replaced lines, so neither is carried over.
    selected_.assign(lines_.size(), false);
    caret_.reset();
}

int ListBoxModel::append(std::string line) {
    lines_.push_back(std::move(line));
    selected_.push_back(false);
    return count() - 1;
}

// An index outside the list is ignored.
void ListBoxModel::setSelected(int index, bool on) {
    if (index >= 0 && index < count()) {
        selected_[index] = on;
    }
}

void ListBoxModel::selectAll(bool on) {
    std::fill(selected_.begin(), selected_.end(), on);
}

int ListBoxModel::selectedCount() const {
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

std::vector<int> ListBoxModel::selectedIndexes() const {
    std::vector<int> indexes;
    for (int i = 0; i < count(); ++i) {
        if (selected_[i]) {
            indexes.push_back(i);
        }
    }
    return indexes;
}

// Looks at the lines one by one, so it also works on unsorted lists, and returns the first match.
// The whole line must agree apart from case: "r1" finds "R1" but not "R10".
std::optional<int> ListBoxModel::findExact(std::string_view text) const {
    for (int i = 0; i < count(); ++i) {
        if (platform::equalsIgnoreCase(lines_[i], text)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace qv::app
