/*
 * Makes the changes of an ECO in a schematic design, working on a copy that replaces the project's
 * design only when everything has gone well. applyEcoToSchematic hands the changes one by one to a
 * SchematicEditor, whose apply edits the copy, passes the change over, or returns a fault that
 * ends the run. Order matters: each change sees the names, gates and pin numbers left by those
 * before it, and boardOnly_ remembers components added on the way. The checks of the whole design
 * run once, after the last change.
 */
#include "SchematicEco.h"

#include <map>
#include <set>
#include <vector>

#include "designdata/AsciiDesign.h"
#include "designdata/Names.h"
#include "designdata/SchematicChecks.h"

namespace qv::devezu {

using namespace designdata;

namespace {

// A decal change is kept as this attribute on each instance of the component.
constexpr const char* kDecalAttribute = "DECAL";

// A change that does not fit: the message without its place.
struct Fault {
    std::string text;
};

// Edits the design it is given in place and keeps references to it and to the part types, so both
// must outlive it. A fault may come after earlier changes were made; undoing them is left to the
// caller, who drops the copy.
class SchematicEditor {
  public:
    SchematicEditor(SchematicDesign& design, const PartTypeDefinitions& partTypes)
        : d_(design), types_(partTypes) {}

    // nullopt when made (or passed over); the fault otherwise. `skipped` says why a change was
    // not made in the schematic (a warning), empty when it was.
    std::optional<Fault> apply(const EcoChange& change, std::string& skipped);

  private:
    std::vector<Instance*> instancesOf(const std::string& refdes);
    std::optional<Fault> existing(const std::string& refdes, std::vector<Instance*>& out);
    const PartTypeDefinition* partTypeOf(const std::vector<Instance*>& instances);
    // Gives each CONN line of the instance the number `numbers` maps its pin number to.
    void renumberConnections(const Instance& instance,
                             const std::map<std::string, std::string>& numbers);
    void renumber(Instance& instance, const std::map<std::string, std::string>& numbers);

    std::optional<Fault> rename(const std::string& from, const std::string& to);
    std::optional<Fault> changePartType(const std::string& refdes, const std::string& name);
    std::optional<Fault> setAttribute(const std::string& refdes, const std::string& name,
                                      const std::string& value);
    std::optional<Fault> deleteAttribute(const std::string& refdes, const std::string& name);
    std::optional<Fault> swapGates(const std::string& refdes, const std::string& g1,
                                   const std::string& g2);
    std::optional<Fault> swapPins(const PinRef& a, const PinRef& b);

    SchematicDesign& d_;
    const PartTypeDefinitions& types_;
    std::set<std::string> boardOnly_;  // components the board added, which the schematic lacks
};

// The pointers lead into the sheets' own instances. They hold while no instance is added or
// removed, and no method here does either.
std::vector<Instance*> SchematicEditor::instancesOf(const std::string& refdes) {
    std::vector<Instance*> found;
    for (Sheet& sheet : d_.sheets) {
        for (Instance& instance : sheet.instances) {
            if (instance.refdes == refdes) {
                found.push_back(&instance);
            }
        }
    }
    return found;
}

std::optional<Fault> SchematicEditor::existing(const std::string& refdes,
                                               std::vector<Instance*>& out) {
    out = instancesOf(refdes);
    if (out.empty()) {
        return Fault{"the schematic has no component " + refdes};
    }
    return std::nullopt;
}

// The first instance speaks for the whole component, so the list must not be empty. The result is
// null when the project does not define the part type, and both swaps then end in a fault.
const PartTypeDefinition* SchematicEditor::partTypeOf(const std::vector<Instance*>& instances) {
    return findPartTypeDefinition(types_, instances.front()->partType);
}

// A CONN line belongs to an instance by its id, not by its reference designator, which several
// instances can share. Only the sheet that the id names is searched.
void SchematicEditor::renumberConnections(const Instance& instance,
                                          const std::map<std::string, std::string>& numbers) {
    Sheet* sheet = findSheet(d_, sheetOfInstance(instance.id));
    if (!sheet) {
        return;
    }
    for (SchematicNet& net : sheet->nets) {
        for (Segment& segment : net.segments) {
            for (Connection& c : segment.connections) {
                if (c.instanceId != instance.id) {
                    continue;
                }
                // Each number is looked up once, so a map with 1 to 2 and 2 to 1 truly swaps: the
                // line on pin 1 becomes 2 and is not turned back. Numbers missing from the map
                // stay.
                auto it = numbers.find(c.pinNumber);
                if (it != numbers.end()) {
                    c.pinNumber = it->second;
                }
            }
        }
    }
}

// The wires stay with the symbol's pins: each pin and each CONN line on it takes its new number.
void SchematicEditor::renumber(Instance& instance,
                               const std::map<std::string, std::string>& numbers) {
    for (InstancePin& pin : instance.pins) {
        auto it = numbers.find(pin.number);
        if (it != numbers.end()) {
            pin.number = it->second;
        }
    }
    renumberConnections(instance, numbers);
}

std::optional<Fault> SchematicEditor::apply(const EcoChange& change, std::string& skipped) {
    const std::vector<std::string>& w = change.operands;
    skipped.clear();
    // A change of a component that only the board has cannot be made here either.
    auto boardOnly = [&](const std::string& refdes) {
        if (boardOnly_.count(refdes) == 0) {
            return false;
        }
        skipped = refdes + " was added on the board and is not in the schematic";
        return true;
    };
    switch (change.kind) {
        case EcoKind::RenPart:
            if (boardOnly(w[0])) {
                // The new name takes the old one's place in the set. After adding U9 and renaming
                // it to U7, a part type change of U7 is still passed over instead of failing as an
                // unknown component.
                boardOnly_.erase(w[0]);
                boardOnly_.insert(w[1]);
                return std::nullopt;
            }
            return rename(w[0], w[1]);
        case EcoKind::ChgPart:
            return boardOnly(w[0]) ? std::nullopt : changePartType(w[0], w[1]);
        case EcoKind::ChgDecal:
            return boardOnly(w[0]) ? std::nullopt : setAttribute(w[0], kDecalAttribute, w[1]);
        case EcoKind::SetAttr:
            return boardOnly(w[0]) ? std::nullopt : setAttribute(w[0], w[1], w[2]);
        case EcoKind::DelAttr:
            return boardOnly(w[0]) ? std::nullopt : deleteAttribute(w[0], w[1]);
        case EcoKind::SwapGate:
            return boardOnly(w[0]) ? std::nullopt : swapGates(w[0], w[1], w[2]);
        case EcoKind::SwapPin: {
            PinRef a = *parsePinRef(w[0]);
            PinRef b = *parsePinRef(w[1]);
            return boardOnly(a.refdes) ? std::nullopt : swapPins(a, b);
        }
        case EcoKind::AddPart:
            // Remembered for the changes that follow, which would otherwise find no such component
            // and end the run.
            boardOnly_.insert(w[0]);
            skipped = "the schematic cannot take an added component; add it there by hand";
            return std::nullopt;
        case EcoKind::DelPart:
            boardOnly_.erase(w[0]);
            skipped = "the schematic cannot take a removed component; remove it there by hand";
            return std::nullopt;
        case EcoKind::AddNet:
        case EcoKind::DelNet:
        case EcoKind::RenNet:
        case EcoKind::Connect:
        case EcoKind::Disconnect:
            skipped = "the schematic cannot take a change of its nets; make it there by hand";
            return std::nullopt;
        case EcoKind::Place:
        case EcoKind::Unplace:
            return std::nullopt;  // placement is the board's alone
    }
    return Fault{"unknown change"};
}

std::optional<Fault> SchematicEditor::rename(const std::string& from, const std::string& to) {
    std::vector<Instance*> instances;
    if (std::optional<Fault> f = existing(from, instances)) {
        return f;
    }
    // Tested while the component still has its old name, so renaming a component to its own name
    // is a fault as well.
    if (!instancesOf(to).empty()) {
        return Fault{"the schematic has a component " + to + " already"};
    }
    for (Instance* instance : instances) {
        instance->refdes = to;
    }
    return std::nullopt;
}

std::optional<Fault> SchematicEditor::changePartType(const std::string& refdes,
                                                     const std::string& name) {
    std::vector<Instance*> instances;
    if (std::optional<Fault> f = existing(refdes, instances)) {
        return f;
    }
    const PartTypeDefinition* next = findPartTypeDefinition(types_, name);
    if (!next) {
        return Fault{"part type " + name + " is not defined in the project"};
    }
    const size_t gates = std::max<size_t>(1, next->gates.size());
    // Each instance keeps its gate's place (gate A of a one-gate part type is "-"); its pin
    // numbers must be those of that gate of the new part type.
    for (Instance* instance : instances) {
        const size_t index = instance->gate == "-" ? 0 : *gateIndex(instance->gate);
        const std::string letter = instance->gate == "-" ? "A" : instance->gate;
        if (index >= gates) {
            return Fault{"part type " + name + " has no gate " + letter + " for instance " +
                         instance->id};
        }
        std::set<std::string> wanted;
        if (index < next->gates.size()) {
            for (const PinDefinition& p : next->gates[index].pins) {
                wanted.insert(p.number);
            }
        }
        std::set<std::string> have;
        for (const InstancePin& p : instance->pins) {
            have.insert(p.number);
        }
        // Compared as sets, so the order of the pins does not matter but each number must occur on
        // both sides. Pins 1, 2, 3 against 3, 2, 1 fit; against 1, 2, 4 they do not. No pin number
        // changes in this method, so the CONN lines need no edit.
        if (wanted != have) {
            return Fault{"gate " + letter + " of part type " + name +
                         " does not have the pins of instance " + instance->id};
        }
    }
    // Starts only after every instance has passed, so a fault above leaves the component whole.
    for (Instance* instance : instances) {
        const size_t index = instance->gate == "-" ? 0 : *gateIndex(instance->gate);
        instance->partType = name;
        // The gate mark follows the new part type: "-" becomes gate A when there are two gates,
        // and A becomes "-" when there is one.
        instance->gate = next->gates.size() <= 1 ? "-" : gateLetter(index);
        for (InstancePin& pin : instance->pins) {
            // gates[index] exists whenever this runs: for a part type with no gates, the first
            // pass let through just instances without pins. The pin keeps its number and takes the
            // new part type's name for it.
            for (const PinDefinition& p : next->gates[index].pins) {
                if (p.number == pin.number) {
                    pin.name = p.name;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<Fault> SchematicEditor::setAttribute(const std::string& refdes,
                                                   const std::string& name,
                                                   const std::string& value) {
    std::vector<Instance*> instances;
    if (std::optional<Fault> f = existing(refdes, instances)) {
        return f;
    }
    for (Instance* instance : instances) {
        bool set = false;
        for (Attribute& a : instance->attributes) {
            if (a.name == name) {
                a.value = value;
                set = true;
            }
        }
        if (!set) {
            instance->attributes.push_back({name, value});
        }
    }
    return std::nullopt;
}

std::optional<Fault> SchematicEditor::deleteAttribute(const std::string& refdes,
                                                      const std::string& name) {
    std::vector<Instance*> instances;
    if (std::optional<Fault> f = existing(refdes, instances)) {
        return f;
    }
    bool found = false;
    for (Instance* instance : instances) {
        // The erase stands left of || so that it runs for every instance; with `found` first, a
        // hit on the first instance would leave the attribute on the others.
        found = std::erase_if(instance->attributes,
                              [&](const Attribute& a) { return a.name == name; }) > 0 ||
                found;
    }
    if (!found) {
        return Fault{refdes + " has no attribute " + name + " in the schematic"};
    }
    return std::nullopt;
}

std::optional<Fault> SchematicEditor::swapGates(const std::string& refdes, const std::string& g1,
                                                const std::string& g2) {
    std::vector<Instance*> instances;
    if (std::optional<Fault> f = existing(refdes, instances)) {
        return f;
    }
    const PartTypeDefinition* type = partTypeOf(instances);
    const size_t i1 = *gateIndex(g1), i2 = *gateIndex(g2);
    if (!type || i1 >= type->gates.size() || i2 >= type->gates.size() || i1 == i2) {
        return Fault{"gates " + g1 + " and " + g2 + " are not two gates of " + refdes};
    }
    const GateDefinition& a = type->gates[i1];
    const GateDefinition& b = type->gates[i2];
    // Swap type 0 bars a swap, and other types must be equal. The pin counts must agree because
    // the loop below pairs the pins by index.
    if (a.swapType == 0 || a.swapType != b.swapType || a.pins.size() != b.pins.size()) {
        return Fault{"gates " + g1 + " and " + g2 + " of " + refdes + " (" + type->name +
                     ") cannot be swapped"};
    }
    // Pin k of one gate stands for pin k of the other.
    std::map<std::string, std::string> aToB, bToA;
    // With pins 1, 2, 3 on gate A and 4, 5, 6 on gate B, aToB holds 1 to 4, 2 to 5 and 3 to 6, and
    // bToA the reverse.
    for (size_t k = 0; k < a.pins.size(); ++k) {
        aToB[a.pins[k].number] = b.pins[k].number;
        bToA[b.pins[k].number] = a.pins[k].number;
    }
    Instance* onA = nullptr;
    Instance* onB = nullptr;
    // Both instances are found before either is changed, since the edit of one gives it the gate
    // mark by which the other is found.
    for (Instance* instance : instances) {
        if (instance->gate == g1) {
            onA = instance;
        } else if (instance->gate == g2) {
            onB = instance;
        }
    }
    if (onA) {
        onA->gate = g2;
        renumber(*onA, aToB);
    }
    if (onB) {
        onB->gate = g1;
        renumber(*onB, bToA);
    }
    return std::nullopt;
}

std::optional<Fault> SchematicEditor::swapPins(const PinRef& a, const PinRef& b) {
    if (a.refdes != b.refdes || a.pin == b.pin) {
        return Fault{"the two pins must be different pins of one component"};
    }
    std::vector<Instance*> instances;
    if (std::optional<Fault> f = existing(a.refdes, instances)) {
        return f;
    }
    const PartTypeDefinition* type = partTypeOf(instances);
    // The gate and pin swap code of each pin in the part type.
    auto place = [&](const std::string& number) -> std::optional<std::pair<size_t, int>> {
        for (size_t g = 0; type && g < type->gates.size(); ++g) {
            for (const PinDefinition& p : type->gates[g].pins) {
                if (p.number == number) {
                    return std::pair{g, p.pinSwap};
                }
            }
        }
        return std::nullopt;
    };
    std::optional<std::pair<size_t, int>> pa = place(a.pin), pb = place(b.pin);
    if (!pa || !pb || pa->first != pb->first || pa->second == 0 || pa->second != pb->second) {
        return Fault{"pins " + a.pin + " and " + b.pin + " of " + a.refdes +
                     " cannot be swapped (not two pins of one gate with the same nonzero pin "
                     "swap code)"};
    }
    for (Instance* instance : instances) {
        if (findInstancePin(*instance, a.pin)) {
            // One map holds both directions, so pins and CONN lines trade numbers in one pass.
            // Swapping 2 and 3: the wire on pin 2 keeps its place on the symbol and now counts as
            // pin 3.
            renumber(*instance, {{a.pin, b.pin}, {b.pin, a.pin}});
        }
    }
    return std::nullopt;
}

}  // namespace

bool applyEcoToSchematic(SchematicProject& project, const Eco& eco, const std::string& ecoFile,
                         outside::ProblemReport& report) {
    // The edits go to a copy, so each early return below leaves the project's design as it was.
    SchematicDesign next = project.design;
    SchematicEditor editor(next, project.partTypes);
    for (size_t i = 0; i < eco.changes.size(); ++i) {
        const std::string place = ecoFile + ":" + std::to_string(ecoLineOf(eco, i)) + ": " +
                                  describeChange(eco.changes[i]) + ": ";
        std::string skipped;
        // The first fault ends the run, as later changes may build on the one that failed.
        // Warnings told up to then stay in the report.
        if (std::optional<Fault> fault = editor.apply(eco.changes[i], skipped)) {
            report.error(place + fault->text);
            return false;
        }
        if (!skipped.empty()) {
            report.warning(place + "not made in the schematic: " + skipped);
        }
    }
    // Checked once after the loop, so the final state has to be valid but those between the
    // changes need not be. The part types are checked only when the first check passes, so one
    // message at most is told.
    Result<void> checked = validateDesign(next);
    if (checked) {
        checked = checkDesignPartTypes(next, project.partTypes);
    }
    if (!checked) {
        report.error("the schematic would not be valid after the ECO " + ecoFile + ": " +
                     checked.error());
        return false;
    }
    project.design = std::move(next);
    return true;
}

}  // namespace qv::devezu
