/*
 * Merges the sections of a read design into a board, all or nothing. The work is done on a copy of
 * the board, section by section, and the copy replaces the board only after it passes
 * validateAsciiDesign as a whole. Rules and nets are replaced outright, part types are merged by
 * name, and parts, placements and attributes are matched by refdes. Parts are handled before nets
 * and attributes, because replacing components also removes the pins and attributes of those that
 * are gone.
 */
#include "designdata/BoardImport.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "designdata/AsciiChecks.h"

namespace qv::designdata {
namespace {

const char* unitsName(Units units) {
    return units == Units::Mils ? "MILS" : "MM";
}

void mergePartTypes(AsciiDesign& board, AsciiDesign& file) {
    // The board's part types by name (the first of a name, as a walk would find it).
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < board.partTypes.size(); ++i) {
        index.emplace(board.partTypes[i].name, i);
    }
    // With board types R and C and file types C and L, C replaces entry 1 in place and L is
    // appended as entry 2; R stays. The map holds its own copies of the names and indexes instead
    // of pointers, so it survives both the moves and the growth of the vector.
    for (AsciiPartType& p : file.partTypes) {
        auto [same, fresh] = index.emplace(p.name, board.partTypes.size());
        if (!fresh) {
            board.partTypes[same->second] = std::move(p);
        } else {
            board.partTypes.push_back(std::move(p));
        }
    }
}

using PlacementMap = std::unordered_map<std::string_view, const Placement*>;

// The keys are views into the design's placements, so the map must not be used once that vector
// has been replaced. The first placement of a refdes wins.
PlacementMap placementsOf(const AsciiDesign& design) {
    PlacementMap map;
    for (const Placement& p : design.placements) {
        map.emplace(p.refdes, &p);
    }
    return map;
}

const Placement* lookup(const PlacementMap& map, std::string_view refdes) {
    auto it = map.find(refdes);
    return it != map.end() ? it->second : nullptr;
}

// The file's components replace the board's; each keeps the placement the file gives it, or
// else the one it had on the board under the same name.
void replaceComponents(AsciiDesign& board, AsciiDesign& file) {
    const PlacementMap filePlaces =
        (file.sections & kSectionPlacement) ? placementsOf(file) : PlacementMap();
    const PlacementMap boardPlaces = placementsOf(board);
    std::unordered_set<std::string_view> boardComponents;
    for (const Component& c : board.components) {
        boardComponents.insert(c.refdes);
    }
    std::vector<Placement> placements;
    for (const Component& c : file.components) {
        // A file placement that says UNPLACED is still found here, so it unplaces the component;
        // only a component with no entry at all falls back to the board's place.
        const Placement* place = lookup(filePlaces, c.refdes);
        if (!place && boardComponents.count(c.refdes)) {
            place = lookup(boardPlaces, c.refdes);
        }
        if (place) {
            // Copied, because `place` may point into the board's placements, which are replaced
            // below.
            placements.push_back(*place);
        }
    }
    board.components = std::move(file.components);
    board.placements = std::move(placements);

    std::unordered_set<std::string_view> kept;
    for (const Component& c : board.components) {
        kept.insert(c.refdes);
    }
    // What belonged to components that are gone must go too, or the check for known components
    // would fail. Nets stay even when they lose all their pins.
    std::erase_if(board.attributes,
                  [&](const ComponentAttribute& a) { return !kept.count(a.refdes); });
    for (AsciiNet& net : board.nets) {
        std::erase_if(net.pins, [&](const PinRef& pin) { return !kept.count(pin.refdes); });
    }
}

// Placement without parts: it applies to the components the board has.
void replacePlacements(AsciiDesign& board, const AsciiDesign& file) {
    // Board placements the file does not mention are left alone. A name the board has no component
    // for is added all the same and then fails the final check.
    for (const Placement& p : file.placements) {
        auto same = std::find_if(board.placements.begin(), board.placements.end(),
                                 [&](const Placement& q) { return q.refdes == p.refdes; });
        if (same != board.placements.end()) {
            *same = p;
        } else {
            board.placements.push_back(p);
        }
    }
}

void replaceAttributes(AsciiDesign& board, AsciiDesign& file) {
    // These views point into the file's attributes, so the erase must be done before the
    // attributes are moved out.
    std::unordered_set<std::string_view> named;
    for (const ComponentAttribute& a : file.attributes) {
        named.insert(a.refdes);
    }
    // A component named in the file loses all its board attributes, not just those given anew. If
    // U1 has TOL and VAL and the file gives only VAL, TOL is gone; components the file does not
    // name keep theirs.
    std::erase_if(board.attributes,
                  [&](const ComponentAttribute& a) { return named.count(a.refdes) > 0; });
    board.attributes.insert(board.attributes.end(),
                            std::make_move_iterator(file.attributes.begin()),
                            std::make_move_iterator(file.attributes.end()));
}

}  // namespace

// After a merge the objects come from different texts, so their line numbers no longer point into
// a single file.
void forgetLines(AsciiDesign& design) {
    for (AsciiPartType& p : design.partTypes) {
        p.line = 0;
    }
    for (Component& c : design.components) {
        c.line = 0;
    }
    for (Placement& p : design.placements) {
        p.line = 0;
    }
    for (AsciiNet& n : design.nets) {
        n.line = 0;
    }
    for (ComponentAttribute& a : design.attributes) {
        a.line = 0;
    }
}

Result<void> importIntoBoard(AsciiDesign& board, const AsciiDesign& file) {
    // The temporary copy selects the overload below, which takes its argument apart, and so leaves
    // the caller's design whole.
    return importIntoBoard(board, AsciiDesign(file));
}

// On an error the board is unchanged, but `file` may already have been partly moved out and should
// not be used again.
Result<void> importIntoBoard(AsciiDesign& board, AsciiDesign&& file) {
    AsciiDesign next = board;
    if (file.units != board.units) {
        // Coordinates are not converted. Only a board with neither components nor nets takes over
        // the units of the file.
        if (!board.components.empty() || !board.nets.empty()) {
            return Error{std::string("the file is in ") + unitsName(file.units) +
                         ", the board in " + unitsName(board.units)};
        }
        next.units = file.units;
    }
    if (file.sections & kSectionRules) {
        next.rules = std::move(file.rules);
    }
    if (file.sections & kSectionPartTypes) {
        mergePartTypes(next, file);
    }
    if (file.sections & kSectionParts) {
        // Deals with the file's placements as well, hence the else: replacePlacements is for a
        // file that has placements but no parts.
        replaceComponents(next, file);
    } else if (file.sections & kSectionPlacement) {
        replacePlacements(next, file);
    }
    if (file.sections & kSectionNets) {
        next.nets = std::move(file.nets);
    }
    if (file.sections & kSectionAttributes) {
        replaceAttributes(next, file);
    }
    // Set before the check, so that the rules tied to the parts and part types sections apply to
    // the merged board, whatever sections the file had.
    next.sections = kAllSections;
    forgetLines(next);
    if (Result<void> r = validateAsciiDesign(next, "the board after the import"); !r) {
        return r;
    }
    board = std::move(next);
    return {};
}

}  // namespace qv::designdata
