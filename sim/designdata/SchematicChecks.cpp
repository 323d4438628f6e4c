/*
 * Checks a schematic design, alone and against the part type definitions. validateDesign makes two
 * passes over the sheets: the first checks the instances and records them by id and by reference
 * designator, the second checks the nets and resolves their connections through those records. The
 * tables span the whole design, so duplicates on different sheets are found, and they hold views
 * and pointers into the design, which must stay unchanged meanwhile. checkDesignPartTypes is a
 * separate check that compares each instance's gate and pins with its part type. Both return the
 * first fault met.
 */
#include "designdata/SchematicChecks.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "designdata/NameSets.h"
#include "designdata/Names.h"
#include "designdata/Numbers.h"
#include "designdata/SheetFile.h"

namespace qv::designdata {
namespace {

// "file:line", or "file" for an object made in code.
std::string where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

// Length of the decimal number without leading zeros at text[pos]; 0 when there is none.
size_t numberLength(std::string_view text, size_t pos) {
    size_t n = 0;
    while (pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9') {
        ++n;
    }
    // "12I" at 0 gives 2 and a lone "0" gives 1, but "012" gives 0, so that a number has one
    // spelling.
    return (n > 1 && text[pos] == '0') ? 0 : n;
}

// Where an object was met: its sheet and line, made into text only for a message.
struct Place {
    int sheet = 0;
    int line = 0;
};

// What one reference designator has used so far. The names are views into the design.
struct RefdesUse {
    std::string_view partType;
    Place partTypeWhere;
    // Walked rather than hashed: a part has at most 26 gate letters.
    std::vector<std::pair<std::string_view, Place>> gates;  // gate -> where first used
    // Pin numbers over the instances that share this designator.
    ShortNameSet pins;

    const Place* gate(std::string_view name) const {
        // The loop's `gate` hides the method of the same name.
        for (const auto& [gate, place] : gates) {
            if (gate == name) {
                return &place;
            }
        }
        return nullptr;
    }
};

class DesignChecker {
  public:
    // One checker makes one run: the tables are not cleared, so a second run would report the ids
    // as used twice.
    explicit DesignChecker(const SchematicDesign& design) : design_(design) {}
    Result<void> run();

  private:
    Result<void> checkInstance(const Instance& instance, int sheet);
    Result<void> checkInstanceNames(const Instance& instance);
    Result<void> checkRefdes(const Instance& instance);
    Result<void> checkNet(const SchematicNet& net, int sheet);
    Result<void> checkConnection(const Connection& c, int sheet);
    // Uses file_, which run() sets for each sheet before it checks anything on it; here() depends
    // on sheet_ in the same way.
    Error fault(int line, std::string_view text) const { return errorAt(file_, line, text); }
    Place here(int line) const { return {sheet_, line}; }
    std::string describe(Place place) const {
        return where(sheetFileName(design_.name, place.sheet), place.line);
    }

    const SchematicDesign& design_;
    std::string file_;  // the sheet file being checked
    int sheet_ = 0;     // and its number
    // Instances by id, where each was met, and so that a connection finds its instance
    // without a walk of the sheet. Names here are views into the design.
    struct Known {
        // Where the id was first met, for the message about a second use.
        Place place;
        const Instance* instance = nullptr;
    };
    NameMap<Known> ids_;
    NameMap<RefdesUse> refdes_;
    // A pin may be wired once in the whole design.
    NamePairMap<Place> pinsWired_;        // (id, pin) -> where
    NameMap<std::string_view> labels_;  // label -> net
    ShortNameSet seen_;  // the attribute names or pin numbers of one instance
};

// Needs a valid name and at least one sheet before it starts, since sheet file names are made from
// the design name.
Result<void> DesignChecker::run() {
    if (!isDesignName(design_.name)) {
        return Error{"\"" + design_.name + "\" cannot be the name of a design"};
    }
    if (design_.sheets.empty()) {
        return Error{"design " + design_.name + " has no sheet"};
    }
    // Counted first so that the tables are sized once instead of growing step by step. For refdes_
    // the number of instances is an upper bound, as several gates can share a designator.
    size_t instances = 0;
    size_t connections = 0;
    for (const Sheet& sheet : design_.sheets) {
        instances += sheet.instances.size();
        for (const SchematicNet& net : sheet.nets) {
            for (const Segment& segment : net.segments) {
                connections += segment.connections.size();
            }
        }
    }
    ids_.reserve(instances);
    refdes_.reserve(instances);
    pinsWired_.reserve(connections);
    // The first pass covers the instances of every sheet before any net is looked at, so that
    // checkConnection finds ids_ filled.
    for (size_t s = 0; s < design_.sheets.size(); ++s) {
        // Sheets are numbered from 1 and the list counts from 0.
        const int number = static_cast<int>(s + 1);
        file_ = sheetFileName(design_.name, number);
        sheet_ = number;
        for (const Instance& instance : design_.sheets[s].instances) {
            if (Result<void> r = checkInstance(instance, number); !r) {
                return r;
            }
        }
    }
    for (size_t s = 0; s < design_.sheets.size(); ++s) {
        const int number = static_cast<int>(s + 1);
        file_ = sheetFileName(design_.name, number);
        sheet_ = number;
        // Made anew for each sheet: a net name may return on another sheet, but not on the same
        // one.
        NameSet names;
        names.reserve(design_.sheets[s].nets.size());
        for (const SchematicNet& net : design_.sheets[s].nets) {
            if (!names.insert(net.name)) {
                return fault(net.line, "net " + net.name + " is given twice on this sheet");
            }
            if (Result<void> r = checkNet(net, number); !r) {
                return r;
            }
        }
    }
    return {};
}

// Checks the id first, then the names, then the use of the designator; the later steps rely on
// what the earlier ones have refused.
Result<void> DesignChecker::checkInstance(const Instance& instance, int sheet) {
    int idSheet = 0;
    if (!isInstanceIdForm(instance.id, idSheet)) {
        return fault(instance.line,
                     "instance id \"" + instance.id + "\" is not of the form $<sheet>I<number>");
    }
    // The id carries its sheet number: "$2I5" on sheet 1 is refused.
    if (idSheet != sheet) {
        return fault(instance.line, "instance id " + instance.id + " does not name sheet " +
                                        std::to_string(sheet));
    }
    // When the id is taken, the table keeps the first entry, and `known` points to it for the
    // message. The pointer holds here because nothing is inserted before its use.
    auto [known, fresh] = ids_.try_emplace(instance.id, Known{here(instance.line), &instance});
    if (!fresh) {
        return fault(instance.line, "instance id " + instance.id + " is used twice (first at " +
                                        describe(known->place) + ")");
    }
    if (Result<void> r = checkInstanceNames(instance); !r) {
        return r;
    }
    return checkRefdes(instance);
}

Result<void> DesignChecker::checkInstanceNames(const Instance& instance) {
    // A lambda, so that the text is put together only when there is a fault.
    auto subject = [&] { return "instance " + instance.id + ": "; };
    if (!isName(instance.refdes) || !isName(instance.partType)) {
        return fault(instance.line, subject() + "empty reference designator or part type");
    }
    if (instance.gate != "-" && !gateIndex(instance.gate)) {
        return fault(instance.line, subject() + "gate \"" + instance.gate +
                                        "\" is neither a letter A to Z nor \"-\"");
    }
    // One set serves both loops to reuse its storage. It is cleared between them because an
    // attribute and a pin may have the same name.
    seen_.clear();
    for (const Attribute& a : instance.attributes) {
        if (!isName(a.name) || hasLineFeed(a.value) || !seen_.insert(a.name)) {
            return fault(instance.line, subject() + "attribute \"" + a.name +
                                            "\" is empty, given twice or holds a line feed");
        }
    }
    seen_.clear();
    for (const InstancePin& p : instance.pins) {
        // The pin name may be empty, unlike the number.
        if (!isName(p.number) || p.number.find('.') != std::string::npos || hasLineFeed(p.name)) {
            return fault(p.line, subject() + "pin number \"" + p.number + "\" is not valid");
        }
        if (!seen_.insert(p.number)) {
            return fault(p.line, subject() + "pin " + p.number + " is given twice");
        }
    }
    return {};
}

Result<void> DesignChecker::checkRefdes(const Instance& instance) {
    // Makes an empty entry for a new designator. The reference stays valid because nothing else is
    // inserted into refdes_ in this method.
    RefdesUse& use = refdes_[instance.refdes];
    // Empty means new: checkInstanceNames has refused instances with an empty part type.
    if (use.partType.empty()) {
        use.partType = instance.partType;
        use.partTypeWhere = here(instance.line);
    } else if (use.partType != instance.partType) {
        return fault(instance.line, instance.refdes + " is of part type " + instance.partType +
                                        " here and of " + std::string(use.partType) + " at " +
                                        describe(use.partTypeWhere));
    }
    const bool single = instance.gate == "-";
    // The gates used so far are either the single "-" or letters. After gate A, gate("-") is null,
    // so a "-" instance differs and is refused; after "-", a letter is refused the same way. The
    // first instance has nothing to differ from.
    if (!use.gates.empty() && (use.gate("-") != nullptr) != single) {
        return fault(instance.line, instance.refdes + " mixes the gate \"-\" with gate letters");
    }
    if (const Place* first = use.gate(instance.gate)) {
        return fault(instance.line, (single ? instance.refdes + " has two instances"
                                            : "gate " + instance.gate + " of " + instance.refdes +
                                                  " is used twice") +
                                        " (first at " + describe(*first) + ")");
    }
    use.gates.emplace_back(instance.gate, here(instance.line));
    // Repeats within one instance were refused by checkInstanceNames, so a failed insert means
    // another instance of this designator has the pin.
    for (const InstancePin& p : instance.pins) {
        if (!use.pins.insert(p.number)) {
            return fault(p.line,
                         "pin " + p.number + " of " + instance.refdes + " is on two instances");
        }
    }
    return {};
}

Result<void> DesignChecker::checkNet(const SchematicNet& net, int sheet) {
    if (!isName(net.name)) {
        return fault(net.line, "a net without a name");
    }
    for (const Segment& segment : net.segments) {
        if (hasLineFeed(segment.label)) {
            return fault(segment.line, "a label holds a line feed");
        }
        // An empty label stands for no label and joins nothing.
        if (!segment.label.empty()) {
            // The first net that carries a label owns it in the whole design. The same label again
            // on a net of that name is accepted, on this sheet or another; on any other net it is
            // a fault.
            auto [labelled, fresh] = labels_.try_emplace(segment.label, net.name);
            if (!fresh && *labelled != net.name) {
                return fault(segment.line, "label " + segment.label + " is on nets " +
                                               std::string(*labelled) + " and " + net.name);
            }
        }
        for (const Connection& c : segment.connections) {
            if (Result<void> r = checkConnection(c, sheet); !r) {
                return r;
            }
        }
    }
    return {};
}

// Resolves the instance, then the pin, and records the pin as wired only when both exist.
Result<void> DesignChecker::checkConnection(const Connection& c, int sheet) {
    const int line = c.line;
    auto subject = [&] { return "CONN " + c.instanceId + " " + c.pinNumber + ": "; };
    // ids_ knows the instances of all sheets, so the sheet in the id is compared too: a connection
    // on sheet 1 to "$2I5" is refused even though that instance exists.
    const Known* found = ids_.find(c.instanceId);
    const Instance* instance =
        found && sheetOfInstance(c.instanceId) == sheet ? found->instance : nullptr;
    if (!instance) {
        return fault(line, subject() + "no instance " + c.instanceId + " on this sheet");
    }
    if (!findInstancePin(*instance, c.pinNumber)) {
        return fault(line, subject() + "instance " + c.instanceId + " has no pin " + c.pinNumber);
    }
    // The key ignores the net, so wiring a pin twice is a fault even within one net.
    auto [wired, fresh] = pinsWired_.try_emplace(NamePair{c.instanceId, c.pinNumber}, here(line));
    if (!fresh) {
        return fault(line, subject() + "the pin is on two segments (first at " +
                               describe(*wired) + ")");
    }
    return {};
}

// The pin numbers of a gate of a part type ("-": its only gate, or none).
void gatePinNumbers(const PartTypeDefinition& partType, size_t gate,
                    std::vector<std::string_view>& numbers) {
    // clear keeps the storage, which the next instance uses again.
    numbers.clear();
    // A part type without gates leaves the list empty, so its instances must have no pins.
    if (gate < partType.gates.size()) {
        for (const PinDefinition& p : partType.gates[gate].pins) {
            numbers.push_back(p.number);
        }
    }
}

// The pin numbers of the gate an instance names against those it has, kept from one instance
// to the next for their storage.
struct PinNumberLists {
    std::vector<std::string_view> expected;
    std::vector<std::string_view> actual;
};

// Finds which gate of the part type the instance stands for, then compares the pin numbers of the
// two.
Result<void> checkInstancePartType(const Instance& instance, const PartTypeDefinition& partType,
                                   const std::string& file, PinNumberLists& lists) {
    auto subject = [&] { return "instance " + instance.id + " (" + instance.refdes + "): "; };
    const size_t gates = partType.gates.size();
    size_t gate = 0;
    if (instance.gate == "-") {
        // With one gate or none, "-" is the right form and `gate` stays 0.
        if (gates > 1) {
            return errorAt(file, instance.line,
                           subject() + "part type " + partType.name + " has " +
                               std::to_string(gates) + " gates: a gate letter is needed");
        }
    } else {
        std::optional<size_t> index = gateIndex(instance.gate);
        // A letter needs at least two gates, so "A" on a part type of one gate is refused. With
        // three gates A to C pass, while D has index 3 and fails. The index is tested for a value
        // before it is read.
        if (gates <= 1 || !index || *index >= gates) {
            return errorAt(file, instance.line,
                           subject() + "part type " + partType.name + " has no gate " +
                               instance.gate + (gates <= 1 ? " (its gate is \"-\")" : ""));
        }
        gate = *index;
    }
    std::vector<std::string_view>& expected = lists.expected;
    std::vector<std::string_view>& actual = lists.actual;
    gatePinNumbers(partType, gate, expected);
    actual.clear();
    for (const InstancePin& p : instance.pins) {
        actual.push_back(p.number);
    }
    // Sorted so that the order of the pins does not matter. The order is that of text ("1", "10",
    // "2"), which serves as long as both lists use it. The views are sorted, not the design.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    if (expected != actual) {
        return errorAt(file, instance.line,
                       subject() + "its pin numbers are not those of gate " +
                           (instance.gate == "-" ? std::string("A") : instance.gate) + " of " +
                           partType.name);
    }
    return {};
}

}  // namespace

bool isDesignName(std::string_view name) {
    // The length 3 is given because the set of refused characters ends in a zero byte, which a
    // plain C string would lose. The name becomes part of file names, hence no path separators and
    // no "." or "..".
    return isName(name) && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// For "$12I7" the sheet has 2 digits, so i is 3 and the "I" stands there; the one digit after it
// reaches the end, and `sheet` becomes 12. `sheet` is written only on success.
bool isInstanceIdForm(std::string_view id, int& sheet) {
    if (id.size() < 4 || id[0] != '$') {
        return false;
    }
    const size_t sheetDigits = numberLength(id, 1);
    const size_t i = 1 + sheetDigits;
    // The digits after "I" must fill the rest of the id. The last test is for "$12I", where a run
    // of 0 digits would match a rest of 0.
    if (sheetDigits == 0 || i >= id.size() || id[i] != 'I' ||
        numberLength(id, i + 1) != id.size() - i - 1 || i + 1 == id.size()) {
        return false;
    }
    // The lower limit refuses sheet 0, as in "$0I1"; the upper one keeps the number within an int.
    std::optional<int> number = parseInteger(id.substr(1, sheetDigits), 1, 1 << 30);
    if (!number) {
        return false;
    }
    sheet = *number;
    return true;
}

Result<void> validateDesign(const SchematicDesign& design) {
    return DesignChecker(design).run();
}

// Stops at the first instance whose part type is not defined or does not fit.
Result<void> checkDesignPartTypes(const SchematicDesign& design,
                                  const PartTypeDefinitions& partTypes) {
    // The first definition of each name, as findPartTypeDefinition finds it.
    NameMap<const PartTypeDefinition*> byName;
    byName.reserve(partTypes.partTypes.size());
    for (const PartTypeDefinition& p : partTypes.partTypes) {
        // try_emplace leaves an existing entry alone, so a later definition of the same name has
        // no effect.
        byName.try_emplace(p.name, &p);
    }
    PinNumberLists lists;
    for (size_t s = 0; s < design.sheets.size(); ++s) {
        // Made once for each sheet, not for each instance.
        const std::string file = sheetFileName(design.name, static_cast<int>(s + 1));
        for (const Instance& instance : design.sheets[s].instances) {
            // The table's values are pointers themselves, so find gives a pointer to one, or null
            // when the name is not there.
            const PartTypeDefinition* const* found = byName.find(instance.partType);
            const PartTypeDefinition* partType = found ? *found : nullptr;
            if (!partType) {
                return errorAt(file, instance.line,
                               "instance " + instance.id + " (" + instance.refdes +
                                   "): part type " + instance.partType + " is not defined");
            }
            if (Result<void> r = checkInstancePartType(instance, *partType, file, lists); !r) {
                return r;
            }
        }
    }
    return {};
}

}  // namespace qv::designdata
