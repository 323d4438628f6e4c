/*
 * Runs the changes of an ECO one after another on a copy of the design and hands the copy back
 * only when all have succeeded. EcoApplier::apply checks the form of a change and dispatches it to
 * one method per kind, with PLACE and UNPLACE sharing one. Those methods look up what the change
 * names, refuse it with a message, or edit the vectors of the shared design, so each change sees
 * the results of those before it. Components are tied to net pins, placements and attributes by
 * refdes text alone, which is why renaming and deleting a component must visit all of these lists.
 */
#include "designdata/EcoApply.h"

#include <algorithm>

#include "designdata/Names.h"
#include "designdata/Numbers.h"

namespace qv::designdata {
namespace {

// All three bits are required together; a design holding only part types and parts is refused,
// even for an ECO without changes.
constexpr unsigned kNeededSections = kSectionPartTypes | kSectionParts | kSectionNets;

// Applies one change at a time to the design it was given.
class EcoApplier {
  public:
    explicit EcoApplier(AsciiDesign& design) : d_(design) {}
    Result<void> apply(const EcoChange& change);

  private:
    Result<void> renamePart(const std::string& from, const std::string& to);
    Result<void> changePartType(const std::string& refdes, const std::string& partType);
    Result<void> changeDecal(const std::string& refdes, const std::string& decal);
    Result<void> addPart(const std::string& refdes, const std::string& partType,
                         const std::string& decal);
    Result<void> deletePart(const std::string& refdes);
    Result<void> addNet(const std::string& name);
    Result<void> deleteNet(const std::string& name);
    Result<void> renameNet(const std::string& from, const std::string& to);
    Result<void> connect(const std::string& net, const PinRef& pin);
    Result<void> disconnect(const std::string& net, const PinRef& pin);
    Result<void> swapPins(const PinRef& a, const PinRef& b);
    Result<void> swapGates(const std::string& refdes, const std::string& g1, const std::string& g2);
    Result<void> setAttribute(const std::string& refdes, const std::string& name,
                              const std::string& value);
    Result<void> deleteAttribute(const std::string& refdes, const std::string& name);
    Result<void> place(const std::vector<std::string>& w);

    // The three lookups turn a missing object into an error. The pointers they return point into
    // the design's own vectors, so they must not be used after an element is added to or erased
    // from the same vector.
    Result<Component*> component(const std::string& refdes);
    // Const because changes only read part types: swaps and type changes alter components and
    // nets, not the definitions.
    Result<const AsciiPartType*> partType(const std::string& name);
    Result<AsciiNet*> net(const std::string& name);
    Result<void> isFree(const std::string& what, bool taken, const std::string& name);
    void exchangeNets(const PinRef& a, const PinRef& b);

    // Not owned; the design must outlive the applier. A method that fails may rely on applyEco to
    // discard this design.
    AsciiDesign& d_;
};

// The form check comes first because the cases below depend on it: it guarantees the number of
// words that w[0] to w[2] index, and that parsePinRef has a value to dereference. It is needed
// even after parsing, since an Eco can also be built in code. Errors carry no line number here;
// applyEco puts it in front.
Result<void> EcoApplier::apply(const EcoChange& c) {
    if (Result<void> form = checkChangeForm(c); !form) {
        return form;
    }
    const std::vector<std::string>& w = c.operands;
    switch (c.kind) {
        case EcoKind::RenPart:
            return renamePart(w[0], w[1]);
        case EcoKind::ChgPart:
            return changePartType(w[0], w[1]);
        case EcoKind::ChgDecal:
            return changeDecal(w[0], w[1]);
        case EcoKind::AddPart:
            return addPart(w[0], w[1], w[2]);
        case EcoKind::DelPart:
            return deletePart(w[0]);
        case EcoKind::AddNet:
            return addNet(w[0]);
        case EcoKind::DelNet:
            return deleteNet(w[0]);
        case EcoKind::RenNet:
            return renameNet(w[0], w[1]);
        case EcoKind::Connect:
            return connect(w[0], *parsePinRef(w[1]));
        case EcoKind::Disconnect:
            return disconnect(w[0], *parsePinRef(w[1]));
        case EcoKind::SwapPin:
            return swapPins(*parsePinRef(w[0]), *parsePinRef(w[1]));
        case EcoKind::SwapGate:
            return swapGates(w[0], w[1], w[2]);
        case EcoKind::SetAttr:
            return setAttribute(w[0], w[1], w[2]);
        case EcoKind::DelAttr:
            return deleteAttribute(w[0], w[1]);
        case EcoKind::Place:
        case EcoKind::Unplace:
            return place(w);
    }
    return Error{"unknown change"};
}

Result<Component*> EcoApplier::component(const std::string& refdes) {
    Component* c = findComponent(d_, refdes);
    if (!c) {
        return Error{"there is no component " + refdes};
    }
    return c;
}

Result<const AsciiPartType*> EcoApplier::partType(const std::string& name) {
    const AsciiPartType* p = findPartType(d_, name);
    if (!p) {
        return Error{"part type " + name + " is not defined"};
    }
    return p;
}

Result<AsciiNet*> EcoApplier::net(const std::string& name) {
    AsciiNet* n = findNet(d_, name);
    if (!n) {
        return Error{"there is no net " + name};
    }
    return n;
}

// The caller does the lookup and passes its outcome in `taken`, so components and nets can share
// one message.
Result<void> EcoApplier::isFree(const std::string& what, bool taken, const std::string& name) {
    if (taken) {
        return Error{"a " + what + " " + name + " exists already"};
    }
    return {};
}

// The new name is checked before anything is written. Renaming a part to its own name is refused
// too, since the name is then taken. Exchanging two names therefore takes three changes through a
// free one: U1 to T, U2 to U1, T to U2.
Result<void> EcoApplier::renamePart(const std::string& from, const std::string& to) {
    Result<Component*> found = component(from);
    if (!found) {
        return Error{found.error()};
    }
    if (Result<void> r = isFree("component", findComponent(d_, to) != nullptr, to); !r) {
        return r;
    }
    found.value()->refdes = to;
    // The refdes is repeated in net pins, placements and attributes. An entry left with the old
    // name would belong to no component, or to a later one that is given that name.
    for (AsciiNet& n : d_.nets) {
        for (PinRef& pin : n.pins) {
            if (pin.refdes == from) {
                pin.refdes = to;
            }
        }
    }
    for (Placement& p : d_.placements) {
        if (p.refdes == from) {
            p.refdes = to;
        }
    }
    for (ComponentAttribute& a : d_.attributes) {
        if (a.refdes == from) {
            a.refdes = to;
        }
    }
    return {};
}

Result<void> EcoApplier::changePartType(const std::string& refdes, const std::string& name) {
    Result<Component*> found = component(refdes);
    if (!found) {
        return Error{found.error()};
    }
    Result<const AsciiPartType*> next = partType(name);
    if (!next) {
        return Error{next.error()};
    }
    // A current part type that is not defined is no error by itself: it counts as having no pins,
    // so only a new type without pins would then match.
    Result<const AsciiPartType*> now = partType(found.value()->partType);
    std::vector<std::string> pinsNow =
        now ? pinNumbersOf(*now.value()) : std::vector<std::string>();
    std::vector<std::string> pinsNext = pinNumbersOf(*next.value());
    // Sorting makes the comparison independent of the order in which the pins are defined: 1, 2, 3
    // matches 3, 1, 2. With equal pin numbers, the net pins of the component stay valid and need
    // no edit.
    std::sort(pinsNow.begin(), pinsNow.end());
    std::sort(pinsNext.begin(), pinsNext.end());
    if (pinsNow != pinsNext) {
        return Error{"part type " + name + " does not have the pins of " + found.value()->partType};
    }
    found.value()->partType = name;
    return {};
}

Result<void> EcoApplier::changeDecal(const std::string& refdes, const std::string& decal) {
    Result<Component*> found = component(refdes);
    if (!found) {
        return Error{found.error()};
    }
    found.value()->decal = decal;
    return {};
}

Result<void> EcoApplier::addPart(const std::string& refdes, const std::string& partTypeName,
                                 const std::string& decal) {
    if (Result<void> r = isFree("component", findComponent(d_, refdes) != nullptr, refdes); !r) {
        return r;
    }
    if (Result<const AsciiPartType*> p = partType(partTypeName); !p) {
        return Error{p.error()};
    }
    // The new component is on no net and gets no placement or attributes here; later CONNECT,
    // PLACE and SETATTR changes add them, so they must follow this one.
    d_.components.push_back({refdes, partTypeName, decal, 0});
    return {};
}

Result<void> EcoApplier::deletePart(const std::string& refdes) {
    Result<Component*> found = component(refdes);
    if (!found) {
        return Error{found.error()};
    }
    // The pointer's distance from the start of the vector gives the index to erase. After this
    // `found` no longer points at the deleted component and must not be used.
    d_.components.erase(d_.components.begin() + (found.value() - d_.components.data()));
    // Clearing the refdes everywhere keeps a later ADDPART of the same name from inheriting old
    // connections. A net that loses its last pin here stays in the design, empty, until a DELNET
    // names it.
    for (AsciiNet& n : d_.nets) {
        std::erase_if(n.pins, [&](const PinRef& pin) { return pin.refdes == refdes; });
    }
    std::erase_if(d_.placements, [&](const Placement& p) { return p.refdes == refdes; });
    std::erase_if(d_.attributes, [&](const ComponentAttribute& a) { return a.refdes == refdes; });
    return {};
}

Result<void> EcoApplier::addNet(const std::string& name) {
    if (Result<void> r = isFree("net", findNet(d_, name) != nullptr, name); !r) {
        return r;
    }
    d_.nets.push_back({name, {}, 0});
    return {};
}

Result<void> EcoApplier::deleteNet(const std::string& name) {
    Result<AsciiNet*> found = net(name);
    if (!found) {
        return Error{found.error()};
    }
    // The pin list goes with the net, so its pins are on no net afterwards and a later CONNECT can
    // take them.
    d_.nets.erase(d_.nets.begin() + (found.value() - d_.nets.data()));
    return {};
}

Result<void> EcoApplier::renameNet(const std::string& from, const std::string& to) {
    Result<AsciiNet*> found = net(from);
    if (!found) {
        return Error{found.error()};
    }
    if (Result<void> r = isFree("net", findNet(d_, to) != nullptr, to); !r) {
        return r;
    }
    // Pins are stored inside their net and do not repeat its name, so this one assignment is the
    // whole rename.
    found.value()->name = to;
    return {};
}

Result<void> EcoApplier::connect(const std::string& name, const PinRef& pin) {
    Result<AsciiNet*> target = net(name);
    if (!target) {
        return Error{target.error()};
    }
    Result<Component*> owner = component(pin.refdes);
    if (!owner) {
        return Error{owner.error()};
    }
    // Uses findPartType directly rather than partType(), so that an undefined part type and an
    // absent pin give the same message.
    const AsciiPartType* p = findPartType(d_, owner.value()->partType);
    if (!p || !findPartTypePin(*p, pin.pin)) {
        return Error{pin.refdes + " (" + owner.value()->partType + ") has no pin " + pin.pin};
    }
    // This searches all nets, the target included, so connecting a pin twice to one net is refused
    // as well. Moving a pin from one net to another takes a DISCONNECT first.
    if (std::optional<NetPinPlace> on = findNetOfPin(d_, pin)) {
        return Error{"pin " + formatPinRef(pin) + " is on net " + d_.nets[on->net].name +
                     " already"};
    }
    target.value()->pins.push_back(pin);
    return {};
}

Result<void> EcoApplier::disconnect(const std::string& name, const PinRef& pin) {
    Result<AsciiNet*> target = net(name);
    if (!target) {
        return Error{target.error()};
    }
    std::vector<PinRef>& pins = target.value()->pins;
    auto it = std::find(pins.begin(), pins.end(), pin);
    if (it == pins.end()) {
        return Error{"pin " + formatPinRef(pin) + " is not on net " + name};
    }
    // The remaining pins keep their order, and the net stays even when this was its last pin.
    pins.erase(it);
    return {};
}

Result<void> EcoApplier::swapPins(const PinRef& a, const PinRef& b) {
    if (a.refdes != b.refdes || a.pin == b.pin) {
        return Error{"the two pins must be different pins of one component"};
    }
    Result<Component*> owner = component(a.refdes);
    if (!owner) {
        return Error{owner.error()};
    }
    Result<const AsciiPartType*> p = partType(owner.value()->partType);
    if (!p) {
        return Error{p.error()};
    }
    const AsciiPartType& type = *p.value();
    std::optional<PartTypePinPlace> pa = findPartTypePin(type, a.pin);
    std::optional<PartTypePinPlace> pb = findPartTypePin(type, b.pin);
    // When both pins are absent, the message names the first.
    if (!pa || !pb) {
        return Error{a.refdes + " (" + type.name + ") has no pin " + (pa ? b.pin : a.pin)};
    }
    // The second test keeps a pin whose gate index is outside the list of gates from being used to
    // index it below.
    if (pa->gate != pb->gate || pa->gate >= type.gates.size()) {
        return Error{"pins " + a.pin + " and " + b.pin + " of " + a.refdes +
                     " are not in one gate"};
    }
    const AsciiGate& gate = type.gates[pa->gate];
    // Code 0 means not swappable, so two pins with code 0 are refused although their codes are
    // equal. Codes 1 and 1 pass; 1 and 2 do not.
    const int swap = gate.pins[pa->index].pinSwap;
    if (swap == 0 || swap != gate.pins[pb->index].pinSwap) {
        return Error{"pins " + a.pin + " and " + b.pin + " of " + a.refdes +
                     " cannot be swapped (pin swap codes " + std::to_string(swap) + " and " +
                     std::to_string(gate.pins[pb->index].pinSwap) + ")"};
    }
    exchangeNets(a, b);
    return {};
}

Result<void> EcoApplier::swapGates(const std::string& refdes, const std::string& g1,
                                   const std::string& g2) {
    Result<Component*> owner = component(refdes);
    if (!owner) {
        return Error{owner.error()};
    }
    Result<const AsciiPartType*> p = partType(owner.value()->partType);
    if (!p) {
        return Error{p.error()};
    }
    const AsciiPartType& type = *p.value();
    // Both letters were checked by apply() before this, so gateIndex has a value. Whether this
    // part type has such gates is only known from the test below.
    const size_t i1 = *gateIndex(g1), i2 = *gateIndex(g2);
    if (i1 >= type.gates.size() || i2 >= type.gates.size() || i1 == i2) {
        return Error{"gates " + g1 + " and " + g2 + " are not two gates of " + refdes + " (" +
                     type.name + ")"};
    }
    const AsciiGate& a = type.gates[i1];
    const AsciiGate& b = type.gates[i2];
    if (a.swapType == 0 || a.swapType != b.swapType || a.pins.size() != b.pins.size()) {
        return Error{"gates " + g1 + " and " + g2 + " of " + refdes +
                     " cannot be swapped (swap types " + std::to_string(a.swapType) + " and " +
                     std::to_string(b.swapType) + ", " + std::to_string(a.pins.size()) + " and " +
                     std::to_string(b.pins.size()) + " pins)"};
    }
    // Pins are paired by position in the gates, not by number: if gate A lists pins 1, 2, 3 and
    // gate B lists 4, 5, 6, then 1 changes with 4, 2 with 5 and 3 with 6. The equal pin counts
    // checked above keep b.pins[i] in range.
    for (size_t i = 0; i < a.pins.size(); ++i) {
        exchangeNets({refdes, a.pins[i].number}, {refdes, b.pins[i].number});
    }
    return {};
}

// Each pin takes the other's place in the nets (a pin on no net leaves the other on none).
void EcoApplier::exchangeNets(const PinRef& a, const PinRef& b) {
    // Both places are found before either is written; otherwise the second search could find the
    // entry just changed. With U1.1 on net N1 and U1.2 on N2, N1 ends up with U1.2 and N2 with
    // U1.1, each at the old position in its list. If U1.1 was on no net, it takes the place of
    // U1.2 on N2 and U1.2 is left on none.
    std::optional<NetPinPlace> onA = findNetOfPin(d_, a);
    std::optional<NetPinPlace> onB = findNetOfPin(d_, b);
    if (onA) {
        d_.nets[onA->net].pins[onA->index] = b;
    }
    if (onB) {
        d_.nets[onB->net].pins[onB->index] = a;
    }
}

Result<void> EcoApplier::setAttribute(const std::string& refdes, const std::string& name,
                                      const std::string& value) {
    if (Result<Component*> found = component(refdes); !found) {
        return Error{found.error()};
    }
    // Marks the attributes section as present, since a design may come without one and an ECO does
    // not require it.
    d_.sections |= kSectionAttributes;
    // An attribute that exists keeps its position and only its value changes, so setting one twice
    // leaves a single entry with the last value.
    for (ComponentAttribute& a : d_.attributes) {
        if (a.refdes == refdes && a.name == name) {
            a.value = value;
            return {};
        }
    }
    d_.attributes.push_back({refdes, name, value, 0});
    return {};
}

Result<void> EcoApplier::deleteAttribute(const std::string& refdes, const std::string& name) {
    if (Result<Component*> found = component(refdes); !found) {
        return Error{found.error()};
    }
    auto it = std::find_if(
        d_.attributes.begin(), d_.attributes.end(),
        [&](const ComponentAttribute& a) { return a.refdes == refdes && a.name == name; });
    if (it == d_.attributes.end()) {
        return Error{refdes + " has no attribute " + name};
    }
    d_.attributes.erase(it);
    return {};
}

// PLACE with its five operands, or UNPLACE with the refdes alone.
Result<void> EcoApplier::place(const std::vector<std::string>& w) {
    if (Result<Component*> found = component(w[0]); !found) {
        return Error{found.error()};
    }
    // Placement is not among the required sections, so it is marked present here, for UNPLACE as
    // well as PLACE.
    d_.sections |= kSectionPlacement;
    // UNPLACE keeps this value, with just the refdes set and the other members at their defaults.
    // It replaces an earlier placement as a whole, so no old coordinates, side or rotation remain.
    Placement placement{w[0]};
    if (w.size() == 5) {
        placement = {w[0],
                     true,
                     *parseDecimal(w[1]),
                     *parseDecimal(w[2]),
                     w[3] == "TOP" ? Side::Top : Side::Bottom,
                     *parseDecimal(w[4]),
                     0};
    }
    // Overwriting the existing entry keeps one placement per component when a part is placed
    // repeatedly; a new entry is appended only when none is found.
    for (Placement& p : d_.placements) {
        if (p.refdes == w[0]) {
            p = placement;
            return {};
        }
    }
    d_.placements.push_back(placement);
    return {};
}

}  // namespace

Result<void> applyEco(AsciiDesign& design, const Eco& eco) {
    if ((design.sections & kNeededSections) != kNeededSections) {
        return Error{"the design lacks the part types, parts or nets an ECO applies to"};
    }
    // The changes work on a copy because a late one can fail after earlier ones have already been
    // made. If the third of five fails, the return below drops the copy with the first two in it,
    // and `design` has not been touched.
    AsciiDesign next = design;
    EcoApplier applier(next);
    for (size_t i = 0; i < eco.changes.size(); ++i) {
        if (Result<void> r = applier.apply(eco.changes[i]); !r) {
            // The number comes from the change's own line when it was read from a file, otherwise
            // from its position in the ECO.
            return Error{"line " + std::to_string(ecoLineOf(eco, i)) + ": " +
                         describeChange(eco.changes[i]) + ": " + r.error()};
        }
    }
    design = std::move(next);
    return {};
}

}  // namespace qv::designdata
