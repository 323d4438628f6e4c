#pragma once
// The state of a list box with the sorted and extended-selection styles: its lines in sorted
// order, which of them are selected, and the caret line (the one clicked last).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

class ListBoxModel {
  public:
    // Empties the list and its selection.
    void clear();
    // Inserts the line at its sorted place (ignoring case, as a sorted list box does); returns
    // its index.
    int add(std::string line);
    // Puts the line after the others, for a list whose owner sets the order; returns its
    // index.
    int append(std::string line);
    // Replaces the lines and empties the selection: each line at its sorted place, the order
    // adding them one by one gives, in one sort rather than an insertion a line.
    void assign(std::vector<std::string> lines);

    int count() const { return static_cast<int>(lines_.size()); }
    const std::string& line(int index) const { return lines_[index]; }
    const std::vector<std::string>& lines() const { return lines_; }

    bool selected(int index) const { return selected_[index]; }
    void setSelected(int index, bool on);
    void selectAll(bool on);
    int selectedCount() const;
    std::vector<int> selectedIndexes() const;

    // The line last clicked, if any.
    std::optional<int> caret() const { return caret_; }
    void setCaret(std::optional<int> index) { caret_ = index; }

    // The index of the line equal to `text` ignoring case, as the list box's exact search
    // finds it; nullopt when none is.
    std::optional<int> findExact(std::string_view text) const;

  private:
    std::vector<std::string> lines_;
    std::vector<bool> selected_;
    std::optional<int> caret_;
};

}  // namespace qv::app
