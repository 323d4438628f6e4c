/*
 * Turns an AsciiDesign into the text of a design or board file. Each section writer appends its
 * header and lines to one shared string, and writeAsciiDesign calls them in the order the reader
 * demands, picking them by the mask and not by the design's own `sections`. Nothing is checked
 * here, so a design that breaks the rules of validateAsciiDesign may give a text that cannot be
 * read back.
 */
#include "designdata/AsciiFile.h"

#include <unordered_map>

#include "designdata/Numbers.h"
#include "designdata/Words.h"

namespace qv::designdata {
namespace {

// Pins written on one line of a net.
constexpr size_t kPinsPerLine = 8;

// Adds the outer braces that the reader leaves out of `rules`. The stored lines go out unchanged,
// so their own braces must balance: a stray "}" would close the block early on reading.
void writeRules(std::string& text, const AsciiDesign& design) {
    text += "*RULES*\n{\n";
    for (const std::string& line : design.rules) {
        text += line;
        text += '\n';
    }
    text += "}\n";
}

void writePartTypes(std::string& text, const AsciiDesign& design) {
    text += "*PARTTYPES*\n";
    for (const AsciiPartType& p : design.partTypes) {
        std::string decals;
        for (const std::string& d : p.decals) {
            if (!decals.empty()) {
                decals += ':';
            }
            decals += d;
        }
        appendLine(text, "", {"PARTTYPE", p.name, decals});
        // Gates go before signals, and pins directly after their gate, because the reader refuses
        // a GATE after a SIGNAL and a PIN that does not follow GATE or PIN.
        for (const AsciiGate& g : p.gates) {
            appendLine(text, "", {"GATE", std::to_string(g.swapType)});
            for (const AsciiPin& pin : g.pins) {
                appendLine(text, "", {"PIN", pin.number, std::to_string(pin.pinSwap), pin.name});
            }
        }
        for (const AsciiSignal& s : p.signals) {
            appendLine(text, "", {"SIGNAL", s.number, s.signal});
        }
    }
}

void writeParts(std::string& text, const AsciiDesign& design) {
    text += "*PARTS*\n";
    for (const Component& c : design.components) {
        appendLine(text, "", {c.refdes, c.partType, c.decal});
    }
}

void writePlacementLine(std::string& text, const Placement& p) {
    if (!p.placed) {
        appendLine(text, "", {p.refdes, "UNPLACED"});
        return;
    }
    appendLine(text, "",
               {p.refdes, formatDecimal(p.x), formatDecimal(p.y),
                p.side == Side::Top ? "TOP" : "BOTTOM", formatDecimal(p.rotation)});
}

// One line per component in the order of the parts (UNPLACED without a placement), then the
// placements of names that are no component (a file without its parts section).
void writePlacement(std::string& text, const AsciiDesign& design) {
    text += "*PLACEMENT*\n";
    // Holds the placements not yet written. Keys and pointers refer to the design's own
    // placements, which do not change during the call.
    std::unordered_map<std::string_view, const Placement*> placements;
    for (const Placement& p : design.placements) {
        placements.emplace(p.refdes, &p);
    }
    for (const Component& c : design.components) {
        auto it = placements.find(c.refdes);
        // A component without a placement gets a temporary one that has only the refdes; `placed`
        // defaults to false, so it comes out as UNPLACED.
        writePlacementLine(text, it != placements.end() ? *it->second : Placement{c.refdes});
        if (it != placements.end()) {
            placements.erase(it);
        }
    }
    // Walks the vector and not the map, to keep the order of the design. With components U1 and U2
    // and placements for J9 and U2, the lines are U1 UNPLACED, U2, then J9, the only name still in
    // the map.
    for (const Placement& p : design.placements) {
        if (placements.count(p.refdes)) {
            writePlacementLine(text, p);
        }
    }
}

void writeNets(std::string& text, const AsciiDesign& design) {
    text += "*NETS*\n";
    for (const AsciiNet& n : design.nets) {
        appendLine(text, "", {"NET", n.name});
        std::string pin;
        // Ten pins give a line of eight, ended at i = 7, and one of two, ended at i = 9. With
        // exactly eight, both conditions hold at i = 7 but one line break is written. A net
        // without pins is just its NET line.
        for (size_t i = 0; i < n.pins.size(); ++i) {
            if (i % kPinsPerLine != 0) {
                text += ' ';
            }
            // Reuses one buffer for the joined pin, in the form formatPinRef gives. The dot in it
            // also keeps a line of pins from being read as a NET line.
            pin.assign(n.pins[i].refdes).append(1, '.').append(n.pins[i].pin);
            appendWord(text, pin);
            if (i % kPinsPerLine == kPinsPerLine - 1 || i + 1 == n.pins.size()) {
                text += '\n';
            }
        }
    }
}

void writeAttributes(std::string& text, const AsciiDesign& design) {
    text += "*ATTRIBUTES*\n";
    for (const ComponentAttribute& a : design.attributes) {
        appendLine(text, "", {a.refdes, a.name, a.value});
    }
}

}  // namespace

std::string writeAsciiDesign(const AsciiDesign& design, std::string_view firstLine, unsigned mask) {
    // Written as it is and not through appendLine, because the reader compares the first line as
    // raw text.
    std::string text(firstLine);
    text += '\n';
    appendLine(text, "", {"*UNITS*", design.units == Units::Mils ? "MILS" : "MM"});
    // The order of these blocks must follow kSectionOrder in the reader. A section whose bit is
    // set but which has no content is still written, as a bare header or, for the rules, an empty
    // block.
    if (mask & kSectionRules) {
        writeRules(text, design);
    }
    if (mask & kSectionPartTypes) {
        writePartTypes(text, design);
    }
    if (mask & kSectionParts) {
        writeParts(text, design);
    }
    if (mask & kSectionPlacement) {
        writePlacement(text, design);
    }
    if (mask & kSectionNets) {
        writeNets(text, design);
    }
    if (mask & kSectionAttributes) {
        writeAttributes(text, design);
    }
    text += "*END*\n";
    return text;
}

std::string writeBoard(const AsciiDesign& board) {
    return writeAsciiDesign(board, kBoardFirstLine, kAllSections);
}

}  // namespace qv::designdata
