/*
 * Flattens both tables of a cross reference into tagged text lines and sorts them together. Whole
 * lines are compared as bytes, so L lines come before S lines and type 10 before type 2.
 */
#include "XrefListing.h"

#include <algorithm>

namespace qv::tools {

std::vector<std::string> crossReferenceListing(const crossprobe::CrossTable& table) {
    std::vector<std::string> lines;
    table.forEachLayoutEntry(
        [&](int32_t type, const std::string& layoutName, const crossprobe::SelectionList& list) {
            std::string line = "L\t" + std::to_string(type) + "\t" + layoutName + "\t";
            // Puts blanks only between items, as in "R1@1 R2@3"; an empty list leaves the line
            // ending in its tab.
            bool first = true;
            for (const crossprobe::SelectionItem& item : list) {
                if (!first) {
                    line += ' ';
                }
                first = false;
                line += item.name + "@" + std::to_string(item.sheet);
            }
            lines.push_back(std::move(line));
        });
    table.forEachSchematicEntry(
        [&](const std::string& schematicName, const std::string& layoutName) {
            lines.push_back("S\t" + schematicName + "\t" + layoutName);
        });
    // std::string compares its bytes as unsigned values: a bytewise order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace qv::tools
