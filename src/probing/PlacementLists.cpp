/*
 * Collects the layout application's placed or unplaced components, pairs each with its schematic
 * instances from the cross reference table, and sorts both levels by NaturalLess. The components
 * come over automation, one item at a time, while the instances come from the table in memory.
 * NaturalLess walks two names together and leaves runs of digits to compareNumbers, which moves
 * both positions on.
 */
#include "probing/PlacementLists.h"

#include <algorithm>
#include <cctype>

#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "platform/Assert.h"
#include "shell/WaitCursor.h"

namespace qv::probing {

namespace bw = layout_client::bw;
using automation::callMethod;
using automation::Dispatch;
using automation::getProperty;
using automation::Ptr;

std::optional<PlacementLists> ReadPlacementLists(layout_client::BWRTClient& layout,
                                                 const crossprobe::CrossTable& table, bool placed) {
    if (!QV_REQUIRE(layout.connected == 1)) {
        return std::nullopt;
    }
    shell::WaitCursor wait;
    Ptr<Dispatch> document = layout.application().getObject(bw::kAppActiveDocument);
    if (!QV_REQUIRE(document)) {
        return std::nullopt;
    }
    Ptr<Dispatch> components = callMethod(document, bw::kDocPlacedComponents, placed).asObject();
    if (!QV_REQUIRE(components)) {
        return std::nullopt;
    }
    PlacementLists lists;
    int32_t count = getProperty(components, bw::kCollCount).asLong();
    // Collection items count from 1, so the last index is count itself.
    for (int32_t i = 1; i <= count; ++i) {
        Ptr<Dispatch> component = getProperty(components, bw::kCollItem, i).asObject();
        if (!QV_REQUIRE(component)) {
            // One missing item costs only its own entry; the components after it are still listed.
            continue;
        }
        PlacementEntry entry;
        entry.component = getProperty(component, bw::kItemName).asString();
        // A component the table does not know keeps an empty instance list and is still added.
        if (const crossprobe::SelectionList* instances =
                table.lookup(entry.component, crossprobe::kSchematicComponent)) {
            for (const crossprobe::SelectionItem& instance : *instances) {
                entry.instances.push_back(instance.name);
            }
        }
        std::sort(entry.instances.begin(), entry.instances.end(),
                  [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
        lists.entries.push_back(std::move(entry));
    }
    std::sort(lists.entries.begin(), lists.entries.end(),
              [](const PlacementEntry& a, const PlacementEntry& b) {
                  return NaturalLess(a.component, b.component);
              });
    return lists;
}

namespace {

// The cast matters: std::isdigit is undefined for negative values, which a plain char above 127
// can be.
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Compares the runs of digits starting at a[i] and b[j] by value, moving both past them;
// a negative, zero or positive result.
int compareNumbers(std::string_view a, size_t& i, std::string_view b, size_t& j) {
    // Leading zeros carry no value: "007" and "7" both leave "7". A run of zeros alone leaves
    // nothing and compares equal to any other such run.
    while (i < a.size() && a[i] == '0') {
        ++i;
    }
    while (j < b.size() && b[j] == '0') {
        ++j;
    }
    const size_t startA = i;
    const size_t startB = j;
    while (i < a.size() && isDigit(a[i])) {
        ++i;
    }
    while (j < b.size() && isDigit(b[j])) {
        ++j;
    }
    // Without leading zeros, the longer run is the larger number.
    if (i - startA != j - startB) {
        return i - startA < j - startB ? -1 : 1;
    }
    // Runs of equal length order as text just as they do by value, so no conversion is needed and
    // a long number cannot overflow.
    return a.substr(startA, i - startA).compare(b.substr(startB, j - startB));
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (int order = compareNumbers(a, i, b, j); order != 0) {
                return order < 0;
            }
            // Both positions have moved past at least one digit, so the loop always advances.
            continue;
        }
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[j]));
        if (x != y) {
            return x < y;
        }
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) {
        // With "R1" and "R1A", a has ended and b has not, so "R1" comes first.
        return j < b.size();  // the one that ended first
    }
    // Reached by names such as "R01" and "R1", equal by value; plain text puts "R01" first.
    return a < b;
}

}  // namespace qv::probing
