#pragma once
// An ordered list of selection items: appended at the end, walked from the front. Whoever made
// a list owns it; the cross reference table owns the lists it holds.

#include <cstddef>
#include <string_view>
#include <vector>

#include "crossprobe/SelectionItem.h"

namespace qv::crossprobe {

class SelectionList {
  public:
    void append(SelectionItem item) { items_.push_back(std::move(item)); }
    void clear() { items_.clear(); }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const SelectionItem& operator[](size_t i) const { return items_[i]; }
    SelectionItem& operator[](size_t i) { return items_[i]; }
    const SelectionItem& back() const { return items_.back(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

    // The first item of that type and name (names compared case-sensitively), or null.
    const SelectionItem* find(int32_t schematicType, std::string_view name) const;

  private:
    std::vector<SelectionItem> items_;
};

}  // namespace qv::crossprobe
