/*
 * Looks things up in an AsciiDesign and splits or joins pin references. The named lookups share
 * one linear search that returns a pointer into the design's own vectors, or null, so such a
 * pointer is good only until that vector grows or is reordered. Pin lookups return indexes
 * instead, which pair with the same loops over gates and signals that list the pin numbers. No
 * index is kept between calls, so a caller with many names to resolve does better to build its own
 * map.
 */
#include "designdata/AsciiDesign.h"

namespace qv::designdata {
namespace {

// `key` is a pointer to the member that holds the name, so one walk serves part types, components,
// nets and placements. With duplicates the first one wins.
template <typename Item>
const Item* findBy(const std::vector<Item>& items, std::string Item::*key, std::string_view name) {
    for (const Item& item : items) {
        if (item.*key == name) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

AsciiDesign emptyBoard(Units units) {
    AsciiDesign board;
    board.board = true;
    board.units = units;
    board.sections = kAllSections;
    return board;
}

// The last dot splits, so "U1.A.12" gives "U1.A" and "12". "U1." has its dot at 2 and size 3, so
// dot + 1 == size refuses the empty pin number.
std::optional<PinRef> parsePinRef(std::string_view text) {
    size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
        return std::nullopt;
    }
    return PinRef{std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

std::string formatPinRef(const PinRef& pin) {
    return pin.refdes + "." + pin.pin;
}

const AsciiPartType* findPartType(const AsciiDesign& design, std::string_view name) {
    return findBy(design.partTypes, &AsciiPartType::name, name);
}

const Component* findComponent(const AsciiDesign& design, std::string_view refdes) {
    return findBy(design.components, &Component::refdes, refdes);
}

// The cast only takes back the const added for the call; the design itself was passed as
// non-const.
Component* findComponent(AsciiDesign& design, std::string_view refdes) {
    return const_cast<Component*>(findComponent(static_cast<const AsciiDesign&>(design), refdes));
}

const AsciiNet* findNet(const AsciiDesign& design, std::string_view name) {
    return findBy(design.nets, &AsciiNet::name, name);
}

AsciiNet* findNet(AsciiDesign& design, std::string_view name) {
    return const_cast<AsciiNet*>(findNet(static_cast<const AsciiDesign&>(design), name));
}

const Placement* findPlacement(const AsciiDesign& design, std::string_view refdes) {
    return findBy(design.placements, &Placement::refdes, refdes);
}

// Null has two causes here: no such component, or a component whose part type is not defined.
const AsciiPartType* partTypeOf(const AsciiDesign& design, std::string_view refdes) {
    const Component* component = findComponent(design, refdes);
    return component ? findPartType(design, component->partType) : nullptr;
}

std::optional<NetPinPlace> findNetOfPin(const AsciiDesign& design, const PinRef& pin) {
    for (size_t n = 0; n < design.nets.size(); ++n) {
        const std::vector<PinRef>& pins = design.nets[n].pins;
        for (size_t i = 0; i < pins.size(); ++i) {
            if (pins[i] == pin) {
                return NetPinPlace{n, i};
            }
        }
    }
    return std::nullopt;
}

std::optional<PartTypePinPlace> findPartTypePin(const AsciiPartType& partType,
                                                std::string_view number) {
    for (size_t g = 0; g < partType.gates.size(); ++g) {
        const std::vector<AsciiPin>& pins = partType.gates[g].pins;
        for (size_t i = 0; i < pins.size(); ++i) {
            if (pins[i].number == number) {
                return PartTypePinPlace{g, i};
            }
        }
    }
    // Signal pins are searched after the gates. With 2 gates, the first signal pin comes back as
    // {2, 0}, so compare `gate` with gates.size() before indexing gates with it.
    for (size_t i = 0; i < partType.signals.size(); ++i) {
        if (partType.signals[i].number == number) {
            return PartTypePinPlace{partType.gates.size(), i};
        }
    }
    return std::nullopt;
}

std::vector<std::string> pinNumbersOf(const AsciiPartType& partType) {
    std::vector<std::string> numbers;
    for (const AsciiGate& gate : partType.gates) {
        for (const AsciiPin& pin : gate.pins) {
            numbers.push_back(pin.number);
        }
    }
    for (const AsciiSignal& signal : partType.signals) {
        numbers.push_back(signal.number);
    }
    return numbers;
}

}  // namespace qv::designdata
