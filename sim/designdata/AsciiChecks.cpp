/*
 * Checks a whole ASCII design for values and references that don't hold together, and returns the
 * first fault with the file and line. The checks run in a fixed order because the later ones lean
 * on what the earlier ones collect: part types give the pin sets, components give the lookup by
 * reference designator, and placements, nets and attributes are then held against these. A
 * reference is checked against components or part types only if the design has that section, so a
 * partial design can pass. The design itself is only read.
 */
#include "designdata/AsciiChecks.h"

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "designdata/NameSets.h"
#include "designdata/Names.h"
#include "designdata/Numbers.h"

namespace qv::designdata {
namespace {

// A pin is written as <refdes>.<pin number>, so a point inside the number would blur where the
// number starts.
bool isPinNumber(std::string_view number) {
    return isName(number) && number.find('.') == std::string_view::npos;
}

using PinSet = NameSet;

// Serves one run over one design. It keeps references and pointers into the design and a view of
// the file name, so both must outlive it.
class AsciiChecker {
  public:
    AsciiChecker(const AsciiDesign& design, std::string_view file) : d_(design), file_(file) {}
    Result<void> run();

  private:
    Result<void> checkRules() const;
    Result<void> checkPartType(const AsciiPartType& p);
    Result<void> checkGates(const AsciiPartType& p, PinSet& pins) const;
    Result<void> checkComponents();
    Result<void> checkPlacements() const;
    Result<void> checkNets() const;
    Result<void> checkNetPin(const AsciiNet& net, const PinRef& pin) const;
    Result<void> checkAttributes() const;
    // The sections are bits of one mask; this is true if at least one of the given bits is set.
    bool has(unsigned section) const { return (d_.sections & section) != 0; }
    Error fault(int line, std::string_view text) const { return errorAt(file_, line, text); }

    const AsciiDesign& d_;
    std::string_view file_;
    NameMap<PinSet> partTypePins_;  // part type -> its pins
    // Reference designator to component, pointing into the design's own list; filled by
    // checkComponents and read by the checks after it.
    NameMap<const Component*> components_;
};

// The fault returned is the first in the order of the checks, which need not be the one nearest
// the top of the file.
Result<void> AsciiChecker::run() {
    if (Result<void> r = checkRules(); !r) {
        return r;
    }
    for (const AsciiPartType& p : d_.partTypes) {
        if (partTypePins_.contains(p.name)) {
            return fault(p.line, "part type " + p.name + " is given twice");
        }
        if (Result<void> r = checkPartType(p); !r) {
            return r;
        }
    }
    if (Result<void> r = checkComponents(); !r) {
        return r;
    }
    if (Result<void> r = checkPlacements(); !r) {
        return r;
    }
    if (Result<void> r = checkNets(); !r) {
        return r;
    }
    return checkAttributes();
}

// The rules lines must not close the block early, and must come back whole from a file.
Result<void> AsciiChecker::checkRules() const {
    // Starts at 1 for the block that surrounds the lines, whose own braces are not among them.
    // Lines starting "{" then "}" give 2 then 1 and pass; "}" then "{" reach 0 at the first line
    // and fail, though their numbers match.
    int depth = 1;
    for (const std::string& line : d_.rules) {
        // Only a line's first character counts, so a brace further along the line changes nothing.
        depth += line.starts_with('{') ? 1 : line.starts_with('}') ? -1 : 0;
        if (depth < 1 || line.find_first_of("\r\n") != std::string::npos) {
            // Rules are kept as plain strings without line numbers, hence the 0.
            return fault(0, "rules line \"" + line + "\" closes the block or holds a line break");
        }
    }
    if (depth != 1) {
        return fault(0, "the braces of the rules lines are not balanced");
    }
    return {};
}

Result<void> AsciiChecker::checkPartType(const AsciiPartType& p) {
    auto subject = [&] { return "part type " + p.name + ": "; };
    if (!isName(p.name)) {
        return fault(p.line, "a part type without a name");
    }
    if (p.decals.empty() || p.decals.size() > kMaxDecals) {
        return fault(p.line, subject() + "it needs 1 to 16 decals");
    }
    for (const std::string& decal : p.decals) {
        if (!isName(decal) || decal.find(':') != std::string::npos) {
            return fault(p.line, subject() + "decal \"" + decal + "\" is empty or holds \":\"");
        }
    }
    // Makes the entry even for a part type without pins, so that a repeated name is noticed in
    // run() and components can refer to the type.
    PinSet& pins = partTypePins_[p.name];
    if (Result<void> r = checkGates(p, pins); !r) {
        return r;
    }
    for (const AsciiSignal& s : p.signals) {
        // Signal pins go into the set the gates have just filled, so a number used by a gate can't
        // be used again for a signal. The insert both tests and records the number, and nets may
        // then use signal pins like gate pins.
        if (!isPinNumber(s.number) || !isName(s.signal) || !pins.insert(s.number)) {
            return fault(p.line, subject() + "signal pin \"" + s.number +
                                     "\" is given twice, or it or its signal is not valid");
        }
    }
    return {};
}

Result<void> AsciiChecker::checkGates(const AsciiPartType& p, PinSet& pins) const {
    auto subject = [&] { return "part type " + p.name + ": "; };
    if (p.gates.size() > kMaxGates) {
        return fault(p.line, subject() + "more than 26 gates");
    }
    // Swap type to the pin count of the first gate that has it.
    std::map<int, size_t> pinsOfSwapType;
    for (size_t g = 0; g < p.gates.size(); ++g) {
        const AsciiGate& gate = p.gates[g];
        if (gate.swapType < 0 || gate.swapType > kMaxSwapCode) {
            return fault(p.line, subject() + "gate " + gateLetter(g) + ": bad swap type");
        }
        for (const AsciiPin& pin : gate.pins) {
            // The set spans the whole part type, so two gates can't share a pin number either. A
            // pin's name may be empty but must not hold a line feed.
            if (!isPinNumber(pin.number) || pin.pinSwap < 0 || pin.pinSwap > kMaxSwapCode ||
                hasLineFeed(pin.name) || !pins.insert(pin.number)) {
                return fault(p.line, subject() + "pin \"" + pin.number +
                                         "\" is given twice, or its number, swap or name is "
                                         "not valid");
            }
        }
        // An emplace on a type already present leaves the first gate's count in place, and later
        // gates are compared with that. If gate A has swap type 2 and 4 pins, a gate C of type 2
        // with 3 pins is refused. Type 0 is exempt, so its gates may differ in size.
        auto [it, fresh] = pinsOfSwapType.emplace(gate.swapType, gate.pins.size());
        if (gate.swapType != 0 && !fresh && it->second != gate.pins.size()) {
            return fault(p.line, subject() + "gate " + gateLetter(g) + " has " +
                                     std::to_string(gate.pins.size()) +
                                     " pins, an earlier gate of its swap type " +
                                     std::to_string(it->second));
        }
    }
    return {};
}

Result<void> AsciiChecker::checkComponents() {
    components_.reserve(d_.components.size());
    for (const Component& c : d_.components) {
        if (!isName(c.refdes) || !isName(c.partType) || !isName(c.decal)) {
            return fault(c.line, "a component with an empty name, part type or decal");
        }
        if (!components_.try_emplace(c.refdes, &c).second) {
            return fault(c.line, "component " + c.refdes + " is given twice");
        }
        // Without a part type section the name can't be looked up, and the component is accepted
        // as it stands.
        if (has(kSectionPartTypes) && !partTypePins_.contains(c.partType)) {
            return fault(c.line,
                         "component " + c.refdes + ": part type " + c.partType + " is not defined");
        }
    }
    return {};
}

Result<void> AsciiChecker::checkPlacements() const {
    NameSet seen;
    seen.reserve(d_.placements.size());
    for (const Placement& p : d_.placements) {
        if (!isName(p.refdes) || !seen.insert(p.refdes)) {
            return fault(p.line, "placement of \"" + p.refdes + "\" is empty or given twice");
        }
        if (has(kSectionParts) && !components_.contains(p.refdes)) {
            return fault(p.line, "placement of " + p.refdes + ", which is no component");
        }
        // Written as a negated "in range" so that a NaN, which fails every comparison, is refused
        // too. A rotation of 0 passes and 360 does not. A part that isn't placed may hold any
        // values here.
        if (p.placed && !(std::fabs(p.x) <= kMaxDecimal && std::fabs(p.y) <= kMaxDecimal &&
                          p.rotation >= 0 && p.rotation < 360)) {
            return fault(p.line, "placement of " + p.refdes +
                                     ": coordinates out of range or rotation not from 0 to "
                                     "below 360");
        }
    }
    return {};
}

Result<void> AsciiChecker::checkNets() const {
    NameSet names;
    names.reserve(d_.nets.size());
    // Shared by all the nets, since a pin may be on one net only.
    NamePairMap<const AsciiNet*> pinNets;  // (refdes, pin) -> its net
    size_t pins = 0;
    for (const AsciiNet& net : d_.nets) {
        pins += net.pins.size();
    }
    pinNets.reserve(pins);
    for (const AsciiNet& net : d_.nets) {
        if (!isName(net.name) || !names.insert(net.name)) {
            return fault(net.line, "net \"" + net.name + "\" is unnamed or given twice");
        }
        for (const PinRef& pin : net.pins) {
            if (Result<void> r = checkNetPin(net, pin); !r) {
                return r;
            }
            // The pair is refused on its second appearance, also when both are in the same net;
            // the message then names that net twice.
            auto [on, fresh] = pinNets.try_emplace(NamePair{pin.refdes, pin.pin}, &net);
            if (!fresh) {
                return fault(net.line, "net " + net.name + ": pin " + formatPinRef(pin) +
                                           " is also on net " + (*on)->name);
            }
        }
    }
    return {};
}

Result<void> AsciiChecker::checkNetPin(const AsciiNet& net, const PinRef& pin) const {
    auto subject = [&] { return "net " + net.name + ": pin " + formatPinRef(pin); };
    if (!isName(pin.refdes) || !isPinNumber(pin.pin)) {
        return fault(net.line, subject() + " is not a pin <refdes>.<pin number>");
    }
    // With no component section there is nothing to look the pin up in, so its form is all that is
    // checked.
    if (!has(kSectionParts)) {
        return {};
    }
    const Component* const* component = components_.find(pin.refdes);
    if (!component) {
        return fault(net.line, subject() + ": there is no component " + pin.refdes);
    }
    const std::string& partType = (*component)->partType;
    const PinSet* pins = partTypePins_.find(partType);
    // No pin set means the part type is undefined, which checkComponents lets through only when
    // the design has no part type section; the pin is then accepted.
    if (pins && !pins->contains(pin.pin)) {
        return fault(net.line, subject() + ": part type " + partType + " has no pin " + pin.pin);
    }
    return {};
}

Result<void> AsciiChecker::checkAttributes() const {
    // Used as a set of (refdes, attribute name); the char carries no meaning. The same attribute
    // name may appear on different components.
    NamePairMap<char> seen;
    seen.reserve(d_.attributes.size());
    for (const ComponentAttribute& a : d_.attributes) {
        // The value is checked for line feeds alone, so an empty one is allowed.
        if (!isName(a.refdes) || !isName(a.name) || hasLineFeed(a.value)) {
            return fault(a.line, "an attribute with an empty name or a line feed");
        }
        if (!seen.try_emplace(NamePair{a.refdes, a.name}).second) {
            return fault(a.line, "attribute " + a.name + " of " + a.refdes + " is given twice");
        }
        if (has(kSectionParts) && !components_.contains(a.refdes)) {
            return fault(a.line,
                         "attribute " + a.name + " of " + a.refdes + ", which is no component");
        }
    }
    return {};
}

}  // namespace

Result<void> validateAsciiDesign(const AsciiDesign& design, std::string_view fileName) {
    // The checker lives only for this call, so the pointers it collects into the design are gone
    // when the result is returned.
    return AsciiChecker(design, fileName).run();
}

}  // namespace qv::designdata
