// A sorted list box's lines set all at once stand as adding them one by one puts them: sorted
// ignoring case, lines equal but for case in the order they came.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ListBoxModel.h"

namespace qv::app {
namespace {

TEST(ListBoxModelTest, AssignedLinesStandAsAddedOnes) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"Comp: R2", "Comp: R10", "Comp: R1"},
        {"net: b", "Net: A", "NET: B", "Net: a", "net: B"},
        {"Pin: U1.2", "", "Comp: U1", "Pin: U1.10", "Comp: u1", "Net: CLK (Sheet 2)"},
        // A prefix before the longer line; bytes above 127 after the letters.
        {"Comp: \xc3\x84", "Comp: R1", "Comp: R", "comp: r1", "Comp: R"},
    };
    for (const std::vector<std::string>& lines : cases) {
        ListBoxModel added;
        for (const std::string& line : lines) {
            added.add(line);
        }
        ListBoxModel assigned;
        assigned.append("left over");
        assigned.setSelected(0, true);
        assigned.setCaret(0);
        assigned.assign(lines);
        EXPECT_EQ(assigned.lines(), added.lines());
        EXPECT_EQ(assigned.selectedCount(), 0);
        EXPECT_FALSE(assigned.caret());
    }
}

}  // namespace
}  // namespace qv::app
