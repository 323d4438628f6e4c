/*
 * Writes each input to a scratch file, loads it into two cross tables and reports the first
 * promise that does not hold. One table is reused without an explicit clear between inputs and has
 * its entries and look-ups checked against each other. The other is cleared after a completed
 * comparison, and both must hold the same contents after the load. The tables and the scratch file
 * live in one shared state, made by the first input and kept until the finish call, so inputs have
 * to run one at a time.
 */
#include "CrossTableInput.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ScratchFile.h"
#include "crossprobe/CrossTable.h"

namespace qv::fuzz {
namespace {

using crossprobe::CrossTable;
using crossprobe::SelectionItem;
using crossprobe::SelectionList;

struct State {
    ScratchFile file{"crosstable", "input.PXR"};
    CrossTable reused;  // loaded with every input in turn
    // Cleared after every input, so that it starts each one as a new table does; made anew
    // every kFreshEvery inputs. A table built for each input cost most of an input's time:
    // its bucket array and first arena block, fresh pages each time.
    std::unique_ptr<CrossTable> cleared;
    std::size_t inputs = 0;
};

constexpr std::size_t kFreshEvery = 256;

std::unique_ptr<State> gState;

// Both tables as sorted lines, so that two loads can be compared whatever their order.
std::vector<std::string> contents(const CrossTable& table) {
    // Only the lines are sorted. The items within one entry stay in list order, so two tables that
    // hold the same items in a different order still compare as different.
    std::vector<std::string> lines;
    table.forEachLayoutEntry([&](int32_t type, std::string_view name, const SelectionList& list) {
        std::string line = "L " + std::to_string(type) + " " + std::string(name) + ":";
        for (const SelectionItem& i : list) {
            line += " (" + std::to_string(i.layoutKind) + "," + std::to_string(i.schematicType) +
                    "," + i.name + "," + i.label + "," + std::to_string(i.sheet) + ")";
        }
        lines.push_back(std::move(line));
    });
    table.forEachSchematicEntry([&](const std::string& schematic, const std::string& layout) {
        lines.push_back("S " + schematic + " -> " + layout);
    });
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Gives 0 for a type that is none of the three, which checkTable takes as the sign of an unknown
// type.
int32_t layoutKindOf(int32_t schematicType) {
    switch (schematicType) {
        case crossprobe::kSchematicComponent:
            return crossprobe::kLayoutComponent;
        case crossprobe::kSchematicNet:
            return crossprobe::kLayoutNet;
        case crossprobe::kSchematicPin:
            return crossprobe::kLayoutPin;
        default:
            return 0;
    }
}

// What the table promises about its own entries and look-ups.
std::string checkTable(const CrossTable& table, CrossTableRun& run) {
    // Only the first failure is kept, as later ones may merely follow from it; the walk over the
    // entries still goes on.
    std::string problem;
    auto fail = [&](std::string what) {
        if (problem.empty()) {
            problem = std::move(what);
        }
    };
    std::set<std::pair<int32_t, std::string>> keys;
    table.forEachLayoutEntry([&](int32_t type, std::string_view name, const SelectionList& list) {
        // Counted before any check can leave the callback, because the total is compared with
        // isLoaded after the walk.
        ++run.layoutEntries;
        const std::string where =
            "layout entry (" + std::to_string(type) + ", " + std::string(name) + "): ";
        if (layoutKindOf(type) == 0) {
            fail(where + "unknown type");
            return;
        }
        if (!keys.emplace(type, std::string(name)).second) {
            fail(where + "stands twice");
        }
        // Compares addresses, not contents: an equal list held under some other entry would not
        // pass.
        if (table.lookup(name, type) != &list) {
            fail(where + "lookup does not find its own list");
        }
        std::set<std::string> names;
        std::set<int32_t> sheets;
        for (const SelectionItem& item : list) {
            if (item.schematicType != type || item.layoutKind != layoutKindOf(type) ||
                !item.label.empty()) {
                fail(where + "item " + item.name + " of another kind");
            }
            if (type == crossprobe::kSchematicComponent) {
                // One item per instance, on the sheet its identifier names.
                if (item.name.empty() || !names.insert(item.name).second) {
                    fail(where + "instance \"" + item.name + "\" empty or listed twice");
                }
                if (item.sheet != crossprobe::sheetOf(item.name)) {
                    fail(where + "instance " + item.name + " on the wrong sheet");
                }
            }
            // The sheet is inserted only when the type is a net, so the set stays empty for
            // components and pins.
            if (type == crossprobe::kSchematicNet && !sheets.insert(item.sheet).second) {
                fail(where + "two items for sheet " + std::to_string(item.sheet));
            }
        }
        if (type == crossprobe::kSchematicPin && list.size() > 1) {
            fail(where + "a pin with more than one schematic pin");
        }
        // The unknown sheet may stand only alone: a list with just kNoSheet passes, while one with
        // sheet 1 and kNoSheet fails, as does an empty list.
        if (type == crossprobe::kSchematicNet &&
            (list.empty() || (list.size() > 1 && sheets.count(crossprobe::kNoSheet) != 0))) {
            fail(where + "a net without items, or with an unknown sheet beside known ones");
        }
    });
    if (table.isLoaded() != run.layoutEntries) {
        fail("isLoaded gives " + std::to_string(table.isLoaded()) + " for " +
             std::to_string(run.layoutEntries) + " entries");
    }
    table.forEachSchematicEntry([&](const std::string& schematic, const std::string& layout) {
        ++run.schematicEntries;
        auto found = table.reverseLookup(schematic);
        if (!found || *found != layout) {
            fail("reverseLookup of \"" + schematic + "\" does not give its entry");
            return;
        }
        // Stays empty when the layout name has no net entry, and netSheets must then give an empty
        // result too. The sheets must also come in the same order as the list's items.
        std::vector<int32_t> expected;
        if (const SelectionList* list = table.lookup(layout, crossprobe::kSchematicNet)) {
            for (const SelectionItem& item : *list) {
                expected.push_back(item.sheet);
            }
        }
        if (table.netSheets(schematic) != expected) {
            fail("netSheets of \"" + schematic + "\" differs from its layout net's list");
        }
    });
    return problem;
}

}  // namespace

CrossTableRun crossTableFuzzInput(const std::uint8_t* data, std::size_t size) {
    if (!gState) {
        gState = std::make_unique<State>();
    }
    CrossTableRun run;
    if (!gState->file.write(data, size)) {
        run.problem = "cannot write the scratch file";
        return run;
    }
    const std::string& path = gState->file.path();
    // Any bytes count as a loadable file, even none at all, so a refusal is itself a problem.
    if (!gState->reused.load(path)) {
        run.problem = "load refuses a readable file";
        return run;
    }
    run.problem = checkTable(gState->reused, run);
    if (!run.problem.empty()) {
        return run;
    }
    // A table that held other files before must come out as a fresh one does (a cleared one
    // is one: the end of each input checks that clear leaves nothing).
    if (!gState->cleared || gState->inputs++ % kFreshEvery == 0) {
        gState->cleared = std::make_unique<CrossTable>();
    }
    CrossTable& fresh = *gState->cleared;
    // The load has to come first, since contents reads what it left in the table.
    if (!fresh.load(path) || contents(fresh) != contents(gState->reused)) {
        run.problem = "a reused table and a fresh one load the file differently";
        return run;
    }
    fresh.clear();
    // Entries are counted by walking them as well as through isLoaded, so a count that is reset
    // while entries remain is still noticed.
    std::size_t left = 0;
    fresh.forEachLayoutEntry([&](int32_t, std::string_view, const SelectionList&) { ++left; });
    if (fresh.isLoaded() != 0 || left != 0) {
        run.problem = "clear leaves layout entries behind";
    }
    return run;
}

// Drops both tables and the scratch file together. A later input would build the state again, and
// a call with no state does nothing.
void finishCrossTableFuzz() {
    gState.reset();
}

}  // namespace qv::fuzz
