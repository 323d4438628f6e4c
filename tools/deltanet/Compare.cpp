/*
 * Works out the ECO that turns an older board design into a newer one, with a list of differences
 * for the user and a text report of them. Parts and nets are first paired by name; those left over
 * are then paired as renames by what they connect to, where each part matched can help match a net
 * and the other way round. The changes are written in the order parts, nets, pins, attributes, and
 * each is applied at once to a working copy of the old design, so the next step compares with what
 * the ECO has left so far. At the end the whole list is replayed on the old design, and when all
 * classes of change are written the result must equal the new one.
 */
#include "Compare.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "designdata/EcoApply.h"
#include "designdata/Names.h"
#include "designdata/Words.h"

namespace qv::deltanet {

using namespace designdata;

namespace {

// Both designs must have these sections, or run refuses them: a missing section would read as if
// everything in it had been removed or added. Attributes are not among them; they are compared
// only when both designs have the section.
constexpr unsigned kNeededSections = kSectionPartTypes | kSectionParts | kSectionNets;

// No net has this name (names hold no line feed): the target of a pin whose net the ECO will
// not make, because that class of change is not written. Such pins are left as they are.
const std::string kUnknown = "\n";

// The line feed keeps the two names apart: without it pin 12 of U1 and pin 2 of U11 would both
// give "U112".
std::string pinKey(const std::string& refdes, const std::string& pin) {
    return refdes + '\n' + pin;
}

std::string word(const std::string& name) {
    return quoteWord(name);
}

// For the report only; the operands of an ECO change take the text of formatPinRef without the
// quoting.
std::string pinText(const std::string& refdes, const std::string& pin) {
    return quoteWord(formatPinRef({refdes, pin}));
}

// Sorted as text, so two types that list the same pins in another order compare equal. A null type
// gives an empty list, so two undefined types compare equal as well.
std::vector<std::string> sortedPins(const AsciiPartType* type) {
    std::vector<std::string> pins = type ? pinNumbersOf(*type) : std::vector<std::string>();
    std::sort(pins.begin(), pins.end());
    return pins;
}

// The old design as the changes written so far leave it: what the next change sees.
class Working {
  public:
    struct Part {
        std::string partType;
        std::string decal;
    };

    // Types are kept as pointers into the design given here, which must therefore outlive this
    // object. Parts, pins and nets are copies that apply may change freely.
    explicit Working(const AsciiDesign& d) {
        for (const Component& c : d.components) {
            parts[c.refdes] = {c.partType, c.decal};
            // The bare lookup makes an empty entry, so a part with no connected pin is still
            // known.
            pins[c.refdes];
        }
        for (const AsciiNet& n : d.nets) {
            std::set<std::pair<std::string, std::string>>& on = nets[n.name];
            for (const PinRef& p : n.pins) {
                on.insert({p.refdes, p.pin});
                pins[p.refdes][p.pin] = n.name;
            }
        }
        for (const ComponentAttribute& a : d.attributes) {
            attributes[a.refdes].push_back({a.name, a.value});
        }
        for (const AsciiPartType& p : d.partTypes) {
            types[p.name] = &p;
        }
    }

    // "" for a pin on no net.
    std::string netOf(const std::string& refdes, const std::string& pin) const {
        // An unknown part and an unconnected pin give the same empty answer; the lookup uses find
        // so that asking never adds an entry.
        auto c = pins.find(refdes);
        if (c == pins.end()) {
            return {};
        }
        auto p = c->second.find(pin);
        return p == c->second.end() ? std::string() : p->second;
    }

    // Goes by the type the part has now: after a ChgPart it gives the new type, which may be one
    // the old design lacks and Comparer has put into types. Null when nothing defines it.
    const AsciiPartType* typeOf(const std::string& refdes) const {
        auto c = parts.find(refdes);
        if (c == parts.end()) {
            return nullptr;
        }
        auto t = types.find(c->second.partType);
        return t == types.end() ? nullptr : t->second;
    }

    // Carries out one change, keeping pins and nets in step: a connection made or removed in one
    // is made or removed in the other. The operands are used unchecked, in the order each kind
    // sets, so a change must name things that exist here and hold pin references that parse.
    void apply(const EcoChange& change) {
        const std::vector<std::string>& w = change.operands;
        switch (change.kind) {
            case EcoKind::RenPart: {
                parts[w[1]] = parts[w[0]];
                parts.erase(w[0]);
                // The pin map is taken out before its entry is erased and put back under the new
                // name only after the loop, which still reads it to rename the part in each net.
                std::map<std::string, std::string> moved = std::move(pins[w[0]]);
                pins.erase(w[0]);
                for (const auto& [pin, net] : moved) {
                    nets[net].erase({w[0], pin});
                    nets[net].insert({w[1], pin});
                }
                pins[w[1]] = std::move(moved);
                // Attributes follow the part to its new name, so a plain rename does not later
                // show up as attributes added.
                if (auto a = attributes.find(w[0]); a != attributes.end()) {
                    attributes[w[1]] = std::move(a->second);
                    attributes.erase(w[0]);
                }
                break;
            }
            // Connections stay as they are: parts are paired only when sortedPins gives the same
            // list for both types or the type name is the same, so the pins keep their meaning by
            // number.
            case EcoKind::ChgPart:
                parts[w[0]].partType = w[1];
                break;
            case EcoKind::ChgDecal:
                parts[w[0]].decal = w[1];
                break;
            case EcoKind::AddPart:
                parts[w[0]] = {w[1], w[2]};
                pins[w[0]];
                break;
            case EcoKind::DelPart:
                // The part's pins leave their nets, but the nets stay even when this empties them;
                // only DelNet removes a net.
                for (const auto& [pin, net] : pins[w[0]]) {
                    nets[net].erase({w[0], pin});
                }
                pins.erase(w[0]);
                parts.erase(w[0]);
                attributes.erase(w[0]);
                break;
            case EcoKind::AddNet:
                nets[w[0]];
                break;
            case EcoKind::DelNet:
                // The pins of a removed net become unconnected here. A pin that moves from it to
                // another net therefore needs only a Connect later, with no Disconnect from a net
                // that is gone.
                for (const auto& [refdes, pin] : nets[w[0]]) {
                    pins[refdes].erase(pin);
                }
                nets.erase(w[0]);
                break;
            case EcoKind::RenNet: {
                // Each pin is pointed at the new name, so a renamed net causes no pin moves when
                // the connections are compared.
                std::set<std::pair<std::string, std::string>> on = std::move(nets[w[0]]);
                nets.erase(w[0]);
                for (const auto& [refdes, pin] : on) {
                    pins[refdes][pin] = w[1];
                }
                nets[w[1]] = std::move(on);
                break;
            }
            case EcoKind::Connect: {
                // Dereferenced without a test because the comparer builds these operands with
                // formatPinRef.
                PinRef p = *parsePinRef(w[1]);
                nets[w[0]].insert({p.refdes, p.pin});
                pins[p.refdes][p.pin] = w[0];
                break;
            }
            case EcoKind::Disconnect: {
                PinRef p = *parsePinRef(w[1]);
                nets[w[0]].erase({p.refdes, p.pin});
                pins[p.refdes].erase(p.pin);
                break;
            }
            case EcoKind::SwapPin: {
                PinRef a = *parsePinRef(w[0]);
                PinRef b = *parsePinRef(w[1]);
                // Only the first reference's part is used: both pins of a swap must belong to the
                // same component, as swaps writes them.
                exchange(a.refdes, a.pin, b.pin);
                break;
            }
            case EcoKind::SwapGate: {
                const AsciiPartType* type = typeOf(w[0]);
                const AsciiGate& a = type->gates[*gateIndex(w[1])];
                const AsciiGate& b = type->gates[*gateIndex(w[2])];
                // Pins are paired by their position in the gates, the first with the first and so
                // on. Both gates must have the same number of pins, which swaps checks before it
                // writes the change, as it does that the type is known.
                for (size_t k = 0; k < a.pins.size(); ++k) {
                    exchange(w[0], a.pins[k].number, b.pins[k].number);
                }
                break;
            }
            case EcoKind::SetAttr: {
                std::vector<std::pair<std::string, std::string>>& list = attributes[w[0]];
                // The first attribute of that name gets the new value in place; a name not found
                // is added at the end.
                auto it = std::find_if(list.begin(), list.end(),
                                       [&](const auto& a) { return a.first == w[1]; });
                if (it == list.end()) {
                    list.push_back({w[1], w[2]});
                } else {
                    it->second = w[2];
                }
                break;
            }
            case EcoKind::DelAttr:
                std::erase_if(attributes[w[0]], [&](const auto& a) { return a.first == w[1]; });
                break;
            // Placement is not part of this model and the comparer writes neither kind, so there
            // is nothing to update.
            case EcoKind::Place:
            case EcoKind::Unplace:
                break;
        }
    }

    std::map<std::string, Part> parts;
    // The same connections as in nets, seen from the pin. A pin on no net has no entry here,
    // rather than an entry with an empty name.
    std::map<std::string, std::map<std::string, std::string>> pins;  // refdes -> pin -> net
    std::map<std::string, std::set<std::pair<std::string, std::string>>> nets;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> attributes;
    std::map<std::string, const AsciiPartType*> types;

  private:
    // Exchanges the nets of two pins of one part, either of which may be unconnected. With pin 1
    // on CLK and pin 2 on no net, pin 2 ends on CLK and pin 1 has no entry.
    void exchange(const std::string& refdes, const std::string& a, const std::string& b) {
        // Both names are copied first, since the loop below erases the entries they are read from.
        const std::string na = netOf(refdes, a), nb = netOf(refdes, b);
        for (const auto& [pin, net] : {std::pair{a, na}, std::pair{b, nb}}) {
            if (!net.empty()) {
                nets[net].erase({refdes, pin});
                pins[refdes].erase(pin);
            }
        }
        for (const auto& [pin, net] : {std::pair{a, nb}, std::pair{b, na}}) {
            if (!net.empty()) {
                nets[net].insert({refdes, pin});
                pins[refdes][pin] = net;
            }
        }
    }
};

class Comparer {
  public:
    Comparer(const AsciiDesign& newer, const AsciiDesign& older, const CompareOptions& options)
        : n_(newer), o_(older), opt_(options), w_(older) {}

    Result<Comparison> run();

  private:
    bool has(unsigned c) const { return (opt_.classes & c) != 0; }
    // Both designs must have the section: one without it says nothing about attributes, and
    // comparing it would report all of the other's as added or removed.
    bool attributesCompared() const {
        return opt_.attributeChanges && (n_.sections & kSectionAttributes) &&
               (o_.sections & kSectionAttributes);
    }
    const AsciiPartType* typeNew(const std::string& name) const { return findPartType(n_, name); }
    const AsciiPartType* typeOld(const std::string& name) const { return findPartType(o_, name); }

    Result<void> checkPartTypes();
    void putUnconnectedPins();
    void index();
    void matchByName();
    std::vector<std::string> signature(const Component& c, bool isNew) const;
    bool matchRenamedComponents();
    std::string netKey(const AsciiNet& n, bool isNew) const;
    bool matchRenamedNets();

    void emit(EcoKind kind, std::vector<std::string> operands);
    // Adds to the report only. The change itself goes through emit, and a caller that writes one
    // has to tell of it separately.
    void note(Group group, std::string what, std::string detail) {
        out_.differences.push_back({group, std::move(what), std::move(detail)});
    }
    void renames(std::vector<std::pair<std::string, std::string>> pending, EcoKind kind,
                 const std::function<bool(const std::string&)>& taken);
    void partTypeMissing(const std::string& partType, const std::string& refdes);
    std::optional<std::string> target(const std::string& refdes, const std::string& pin) const;
    bool presentInBoth(const Component& c) const;
    void components();
    void nets();
    void swaps(const std::string& refdes);
    void connections();
    void attributes();
    Result<void> verify() const;

    // A copy, because putUnconnectedPins may add pins and a net to it. The old design is only
    // referred to and is never changed.
    AsciiDesign n_;
    const AsciiDesign& o_;
    CompareOptions opt_;
    Working w_;
    Comparison out_;

    // Pointers into the component lists of the two designs, which must not grow once index has
    // run.
    std::unordered_map<std::string, const Component*> newParts_, oldParts_;
    std::unordered_map<std::string, std::string> newNetOfPin_, oldNetOfPin_;
    // Each pair of maps holds the same matches in both directions and must be filled together.
    // Having an entry is what counts as being matched; something that kept its name maps to
    // itself.
    std::unordered_map<std::string, std::string> partN2O_, partO2N_, netN2O_, netO2N_;
    std::vector<AsciiPartType> borrowed_;  // the new design's part types the old one lacks
    // The part types already warned about, so that each is told once however many parts use it.
    std::set<std::string> toldMissing_;
    int temporary_ = 0;
};

// Checks that a type used by the new design's parts has the same pin numbers in both designs, and
// collects the types that only the new design defines. A type missing from either side passes the
// check, as there is nothing to hold it against.
Result<void> Comparer::checkPartTypes() {
    for (const Component& c : n_.components) {
        const AsciiPartType* now = typeNew(c.partType);
        const AsciiPartType* before = typeOld(c.partType);
        if (now && before && sortedPins(now) != sortedPins(before)) {
            return Error{"part type " + c.partType +
                         " has other pin numbers in the new design than in the old one; an ECO "
                         "cannot change a part type"};
        }
    }
    // The part types the old design lacks: the ECO can name them (the layout application takes
    // them from its library), and they are used to check it.
    for (const AsciiPartType& p : n_.partTypes) {
        if (!typeOld(p.name)) {
            borrowed_.push_back(p);
        }
    }
    // A loop of its own, run when borrowed_ has its final size: adding to the vector can move its
    // elements, which would leave pointers taken earlier dangling.
    for (const AsciiPartType& p : borrowed_) {
        w_.types[p.name] = &p;
    }
    return {};
}

// With an unused net named in the options, puts every pin of the new design that is on no net onto
// that net. Parts whose type the new design does not define are passed over, since their pins are
// not known. It has to run before index, which records the net of each pin.
void Comparer::putUnconnectedPins() {
    if (opt_.unusedNet.empty()) {
        return;
    }
    std::unordered_set<std::string> connected;
    for (const AsciiNet& n : n_.nets) {
        for (const PinRef& p : n.pins) {
            connected.insert(pinKey(p.refdes, p.pin));
        }
    }
    std::vector<PinRef> loose;
    for (const Component& c : n_.components) {
        if (const AsciiPartType* type = typeNew(c.partType)) {
            for (const std::string& pin : pinNumbersOf(*type)) {
                if (!connected.count(pinKey(c.refdes, pin))) {
                    loose.push_back({c.refdes, pin});
                }
            }
        }
    }
    // Leaves before the net is made, so that a design without loose pins does not gain an empty
    // net that would be reported as added.
    if (loose.empty()) {
        return;
    }
    // If the design already has a net of that name, the loose pins join those on it.
    AsciiNet* net = findNet(n_, opt_.unusedNet);
    if (!net) {
        n_.nets.push_back({opt_.unusedNet, {}, 0});
        net = &n_.nets.back();
    }
    net->pins.insert(net->pins.end(), loose.begin(), loose.end());
}

void Comparer::index() {
    for (const Component& c : n_.components) {
        newParts_[c.refdes] = &c;
    }
    for (const Component& c : o_.components) {
        oldParts_[c.refdes] = &c;
    }
    for (const AsciiNet& n : n_.nets) {
        for (const PinRef& p : n.pins) {
            newNetOfPin_[pinKey(p.refdes, p.pin)] = n.name;
        }
    }
    for (const AsciiNet& n : o_.nets) {
        for (const PinRef& p : n.pins) {
            oldNetOfPin_[pinKey(p.refdes, p.pin)] = n.name;
        }
    }
}

// Components of one name are one component, unless the new part type has other pins: then the
// old one is removed and the new one added. Nets of one name are one net.
void Comparer::matchByName() {
    for (const Component& c : n_.components) {
        auto old = oldParts_.find(c.refdes);
        if (old == oldParts_.end()) {
            continue;
        }
        // The old design's definition comes first. Where both define the type, checkPartTypes has
        // already made sure that the pin numbers agree, so the new one matters only for types the
        // old design lacks.
        const AsciiPartType* now = typeOld(c.partType) ? typeOld(c.partType) : typeNew(c.partType);
        // The same type name is enough even if neither design defines it. Otherwise the pins
        // decide: going from a type with pins 1, 2 and 3 to another with pins 1, 2 and 3 keeps the
        // part and changes its type, while a type that adds a pin 4 leaves it unmatched.
        if (old->second->partType == c.partType ||
            sortedPins(now) == sortedPins(typeOld(old->second->partType))) {
            partN2O_[c.refdes] = c.refdes;
            partO2N_[c.refdes] = c.refdes;
        }
    }
    for (const AsciiNet& n : n_.nets) {
        // The pins are not looked at: a net that kept its name but has other pins is still the
        // same net, and the difference comes out as pin moves.
        if (findNet(o_, n.name)) {
            netN2O_[n.name] = n.name;
            netO2N_[n.name] = n.name;
        }
    }
}

// The nets of a component's pins, as names both designs share: the new name of a matched net,
// "?" for a net not matched yet, "-" for no net (or the net of unconnected pins). Sorted, so that
// swaps do not change it.
std::vector<std::string> Comparer::signature(const Component& c, bool isNew) const {
    const AsciiPartType* type = isNew ? typeNew(c.partType) : typeOld(c.partType);
    std::vector<std::string> sig;
    // Without a type the pins are unknown. The empty signature makes matchRenamedComponents pass
    // the part over.
    if (!type) {
        return sig;
    }
    const auto& netOfPin = isNew ? newNetOfPin_ : oldNetOfPin_;
    const auto& matched = isNew ? netN2O_ : netO2N_;
    for (const std::string& pin : pinNumbersOf(*type)) {
        auto net = netOfPin.find(pinKey(c.refdes, pin));
        // A pin on the net of unconnected pins ("-u") counts as unconnected: the option puts
        // the new design's loose pins there, and a renamed component must still be found.
        if (net == netOfPin.end() || (!opt_.unusedNet.empty() && net->second == opt_.unusedNet)) {
            sig.push_back("-");
            continue;
        }
        auto m = matched.find(net->second);
        // Both sides use the new design's name. If the old net CLOCK was matched to the new net
        // CLK, a pin on either gives "=CLK", so the signatures can be compared as text.
        sig.push_back(m == matched.end() ? "?" : "=" + (isNew ? net->second : m->second));
    }
    std::sort(sig.begin(), sig.end());
    return sig;
}

// A component only the old design has and one only the new design has are one component
// renamed when they have the same part type and their pins are on the same matched nets, and
// no other such pair has that part type and those nets.
bool Comparer::matchRenamedComponents() {
    // For each key, the old parts and then the new parts that have it. All are collected before
    // any match is recorded, so the result of a pass does not depend on the order of the parts.
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> groups;
    auto keyOf = [&](const Component& c, bool isNew) -> std::optional<std::string> {
        std::vector<std::string> sig = signature(c, isNew);
        // At least one pin must be on a matched net. Signatures made only of "?" and "-" would
        // pair parts that merely have the same type.
        if (std::none_of(sig.begin(), sig.end(),
                         [](const std::string& s) { return s[0] == '='; })) {
            return std::nullopt;  // nothing ties it to the other design
        }
        std::string key = c.partType;
        for (const std::string& s : sig) {
            key += '\n' + s;
        }
        return key;
    };
    for (const Component& c : o_.components) {
        // A name that is in both designs is left out even when unmatched: that part was given a
        // type with other pins and is to be removed and added again, not renamed.
        if (!partO2N_.count(c.refdes) && !newParts_.count(c.refdes)) {
            if (std::optional<std::string> key = keyOf(c, false)) {
                groups[*key].first.push_back(c.refdes);
            }
        }
    }
    for (const Component& c : n_.components) {
        if (!partN2O_.count(c.refdes) && !oldParts_.count(c.refdes)) {
            if (std::optional<std::string> key = keyOf(c, true)) {
                groups[*key].second.push_back(c.refdes);
            }
        }
    }
    bool found = false;
    for (const auto& [key, sides] : groups) {
        // Two old parts that fit one new part are not guessed at. A later pass may still tell them
        // apart: two resistors that both read "=GND" and "?" differ once the nets behind the "?"
        // are matched to different nets.
        if (sides.first.size() == 1 && sides.second.size() == 1) {
            partO2N_[sides.first[0]] = sides.second[0];
            partN2O_[sides.second[0]] = sides.first[0];
            found = true;
        }
    }
    return found;
}

// The pins of a net on matched components, named as in the new design; empty when it has none.
std::string Comparer::netKey(const AsciiNet& n, bool isNew) const {
    // Pins of unmatched parts are left out, so a net that also gained a pin of an added part can
    // still be recognised. Old part names are translated: if R5 became R7, an old net with R1.1
    // and R5.2 has the same key as a new net with R1.1 and R7.2.
    std::vector<std::string> pins;
    for (const PinRef& p : n.pins) {
        if (isNew) {
            if (partN2O_.count(p.refdes)) {
                pins.push_back(pinKey(p.refdes, p.pin));
            }
        } else if (auto m = partO2N_.find(p.refdes); m != partO2N_.end()) {
            pins.push_back(pinKey(m->second, p.pin));
        }
    }
    // The order in which a design lists the pins of a net carries no meaning and must not change
    // the key.
    std::sort(pins.begin(), pins.end());
    std::string key;
    for (const std::string& p : pins) {
        key += p + '\n';
    }
    return key;
}

// A net only the old design has and one only the new design has are one net renamed when
// they hold the same pins of matched components, and no other such pair holds those pins.
bool Comparer::matchRenamedNets() {
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> groups;
    for (const AsciiNet& n : o_.nets) {
        if (!netO2N_.count(n.name) && !findNet(n_, n.name)) {
            // A net with no pin on a matched part is passed over; with an empty key all such nets
            // would look alike.
            if (std::string key = netKey(n, false); !key.empty()) {
                groups[key].first.push_back(n.name);
            }
        }
    }
    for (const AsciiNet& n : n_.nets) {
        if (!netN2O_.count(n.name) && !findNet(o_, n.name)) {
            if (std::string key = netKey(n, true); !key.empty()) {
                groups[key].second.push_back(n.name);
            }
        }
    }
    bool found = false;
    for (const auto& [key, sides] : groups) {
        if (sides.first.size() == 1 && sides.second.size() == 1) {
            netO2N_[sides.first[0]] = sides.second[0];
            netN2O_[sides.second[0]] = sides.first[0];
            found = true;
        }
    }
    return found;
}

// The one way a change gets into the ECO. Applying it to the working design here is what keeps
// that design equal to the old one plus the changes written so far, on which the later steps rely.
void Comparer::emit(EcoKind kind, std::vector<std::string> operands) {
    EcoChange change{kind, std::move(operands), 0};
    // Applied before it is stored, since storing moves the operands out.
    w_.apply(change);
    out_.eco.changes.push_back(std::move(change));
}

// Renames in an order in which each new name is free when it is given; names that go round in
// a cycle pass through a temporary name that neither design uses.
void Comparer::renames(std::vector<std::pair<std::string, std::string>> pending, EcoKind kind,
                       const std::function<bool(const std::string&)>& taken) {
    // Each pair is the present name and the wanted one. The caller's test looks at the working
    // design, which emit updates, so a rename can free the name that another pair waits for, in
    // this pass or the next.
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            if (!taken(it->second)) {
                emit(kind, {it->first, it->second});
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        if (!progress) {
            std::string temporary;
            do {
                temporary = "$DELTA" + std::to_string(++temporary_);
            } while (taken(temporary) || newParts_.count(temporary) || oldParts_.count(temporary) ||
                     findNet(n_, temporary) || findNet(o_, temporary));
            // Given A to B and B to A, neither name is free, so A becomes the temporary name; then
            // B can become A, and in the next pass the temporary name becomes B. The pair keeps
            // its goal and only its starting name changes.
            emit(kind, {pending.front().first, temporary});
            pending.front().first = temporary;
        }
    }
}

void Comparer::partTypeMissing(const std::string& partType, const std::string& refdes) {
    // The insertion succeeds only the first time, so the warning names the first part met with
    // that type.
    if (!typeOld(partType) && toldMissing_.insert(partType).second) {
        out_.warnings.push_back("part type " + partType + " (of " + refdes +
                                ") is not defined in the old design; the layout application "
                                "needs it in its library to apply the ECO");
    }
}

// Takes a part of the new design; one that was renamed counts as present too.
bool Comparer::presentInBoth(const Component& c) const {
    return partN2O_.count(c.refdes) > 0;
}

void Comparer::components() {
    if (!has(kClassPart)) {
        return;
    }
    // Removals go first: a part whose new type has other pins is removed and added again under the
    // same name, so the old one must be gone before AddPart is written.
    for (const Component& c : o_.components) {
        if (!partO2N_.count(c.refdes)) {
            emit(EcoKind::DelPart, {c.refdes});
            note(Group::Components, "removed",
                 word(c.refdes) + " (" + word(c.partType) + ", " + word(c.decal) + ")");
        }
    }
    std::vector<std::pair<std::string, std::string>> pending;
    for (const Component& c : n_.components) {
        auto old = partN2O_.find(c.refdes);
        if (old != partN2O_.end() && old->second != c.refdes) {
            pending.push_back({old->second, c.refdes});
            note(Group::Components, "renamed", word(old->second) + " to " + word(c.refdes));
        }
    }
    renames(pending, EcoKind::RenPart,
            [&](const std::string& name) { return w_.parts.count(name) > 0; });
    if (opt_.partChanges) {
        for (const Component& c : n_.components) {
            if (!presentInBoth(c)) {
                continue;
            }
            // Found under the new name because the renames are already applied. It must be a copy:
            // ChgPart alters the entry in the working design, and the note written after it still
            // needs the former type.
            const Working::Part now = w_.parts[c.refdes];
            if (now.partType != c.partType) {
                partTypeMissing(c.partType, c.refdes);
                emit(EcoKind::ChgPart, {c.refdes, c.partType});
                note(Group::Components, "changed",
                     word(c.refdes) + ": part type " + word(now.partType) + " to " +
                         word(c.partType));
            }
            if (now.decal != c.decal) {
                emit(EcoKind::ChgDecal, {c.refdes, c.decal});
                note(Group::Components, "changed",
                     word(c.refdes) + ": decal " + word(now.decal) + " to " + word(c.decal));
            }
        }
    }
    // The added parts start without connections or attributes; connections and attributes supply
    // them afterwards.
    for (const Component& c : n_.components) {
        if (!presentInBoth(c)) {
            partTypeMissing(c.partType, c.refdes);
            emit(EcoKind::AddPart, {c.refdes, c.partType, c.decal});
            note(Group::Components, "added",
                 word(c.refdes) + " (" + word(c.partType) + ", " + word(c.decal) + ")");
        }
    }
}

void Comparer::nets() {
    if (!has(kClassNet)) {
        return;
    }
    // Removing a net also takes its pins off it in the working design, so these are not
    // disconnected one by one later.
    for (const AsciiNet& n : o_.nets) {
        if (!netO2N_.count(n.name)) {
            emit(EcoKind::DelNet, {n.name});
            note(Group::Nets, "removed", word(n.name));
        }
    }
    std::vector<std::pair<std::string, std::string>> pending;
    for (const AsciiNet& n : n_.nets) {
        auto old = netN2O_.find(n.name);
        if (old != netN2O_.end() && old->second != n.name) {
            pending.push_back({old->second, n.name});
            note(Group::Nets, "renamed", word(old->second) + " to " + word(n.name));
        }
    }
    renames(pending, EcoKind::RenNet,
            [&](const std::string& name) { return w_.nets.count(name) > 0; });
    // An added net is empty at first and gets its pins from the Connect changes that connections
    // writes.
    for (const AsciiNet& n : n_.nets) {
        if (!netN2O_.count(n.name)) {
            emit(EcoKind::AddNet, {n.name});
            note(Group::Nets, "added", word(n.name));
        }
    }
}

// The net a pin of the new design is to be on, by its name in the working design: "" for none,
// nullopt when the ECO does not make that net.
std::optional<std::string> Comparer::target(const std::string& refdes,
                                            const std::string& pin) const {
    auto it = newNetOfPin_.find(pinKey(refdes, pin));
    if (it == newNetOfPin_.end()) {
        return std::string();
    }
    // The new name is right in both cases. When net changes are written, the net has been renamed
    // or added by now; when they are not, nets were matched by name only, so a matched net has the
    // same name in both designs.
    if (netN2O_.count(it->second) || has(kClassNet)) {
        return it->second;
    }
    return std::nullopt;
}

// Gates, then pins within a gate, are swapped where that puts pins on their nets: each swap
// written puts at least one gate or pin where the new design has it.
void Comparer::swaps(const std::string& refdes) {
    // The type as the ECO has left it, so after a change of type the swap rules are those of the
    // new one.
    const AsciiPartType* type = w_.typeOf(refdes);
    if (!type) {
        return;
    }
    auto current = [&](const std::string& pin) { return w_.netOf(refdes, pin); };
    auto wanted = [&](const std::string& pin) { return target(refdes, pin).value_or(kUnknown); };
    // A gate's nets with the pins it may swap among themselves taken as a set.
    auto gateKey = [&](size_t g, bool goal) {
        // Nets of fixed pins come first in pin order, then for each swap code a marker and its
        // nets, sorted. A gate with pins 1 and 2 under code 1 on DATA and CLK, and fixed pin 3 on
        // OUT, gives OUT, the marker, CLK, DATA. Exchanging pins 1 and 2 does not change it, so
        // gates are not swapped for what a pin swap can do.
        std::vector<std::string> key;
        std::map<int, std::vector<std::string>> swappable;
        for (const AsciiPin& p : type->gates[g].pins) {
            std::string net = goal ? wanted(p.number) : current(p.number);
            if (p.pinSwap == 0) {
                key.push_back(std::move(net));
            } else {
                swappable[p.pinSwap].push_back(std::move(net));
            }
        }
        for (auto& [code, nets] : swappable) {
            std::sort(nets.begin(), nets.end());
            // The marker starts with a line feed, which no net name holds, so it cannot be
            // mistaken for a net; the number after it keeps it different from kUnknown.
            key.push_back("\n" + std::to_string(code));
            key.insert(key.end(), nets.begin(), nets.end());
        }
        return key;
    };
    std::map<int, std::vector<size_t>> classes;
    for (size_t g = 0; g < type->gates.size(); ++g) {
        // Swap type 0 means that the gate may not be swapped. The others may change places only
        // with gates of the same type number.
        if (type->gates[g].swapType != 0) {
            classes[type->gates[g].swapType].push_back(g);
        }
    }
    for (const auto& [swapType, gates] : classes) {
        for (size_t i : gates) {
            // If a pin's net will not be made, the goal holds kUnknown, which no present net
            // equals, so no swap is written for this gate.
            const std::vector<std::string> goal = gateKey(i, true);
            if (gateKey(i, false) == goal) {
                continue;
            }
            for (size_t j : gates) {
                // Gate j must hold now just what gate i is to have, and must not be right already,
                // or the swap would undo it. The keys are worked out afresh each time because
                // every swap written changes the working design.
                if (j == i || type->gates[j].pins.size() != type->gates[i].pins.size() ||
                    gateKey(j, false) == gateKey(j, true) || gateKey(j, false) != goal) {
                    continue;
                }
                emit(EcoKind::SwapGate, {refdes, gateLetter(i), gateLetter(j)});
                note(Group::Pins, "swapped",
                     "gates " + gateLetter(i) + " and " + gateLetter(j) + " of " + word(refdes));
                break;
            }
        }
    }
    // Pins come after gates, because a gate swap brings the right set of nets but perhaps in
    // another order among the swappable pins.
    for (const AsciiGate& gate : type->gates) {
        std::map<int, std::vector<std::string>> groups;
        for (const AsciiPin& p : gate.pins) {
            if (p.pinSwap != 0) {
                groups[p.pinSwap].push_back(p.number);
            }
        }
        for (const auto& [code, pins] : groups) {
            for (const std::string& p : pins) {
                const std::string goal = wanted(p);
                if (goal == kUnknown || current(p) == goal) {
                    continue;
                }
                std::optional<std::string> best;
                for (const std::string& q : pins) {
                    const std::string other = wanted(q);
                    // The partner q must be on the net that p wants, must not be right where it
                    // is, and must have a known goal of its own.
                    if (q == p || other == kUnknown || current(q) == other || current(q) != goal) {
                        continue;
                    }
                    // The first partner found is kept unless a later one puts both pins right.
                    // With pins 1, 2 and 3 on A, B and C wanting B, C and A, pin 1 swaps with 2,
                    // which leaves 2 on A; pin 2 then swaps with 3 and all three are right in two
                    // swaps.
                    if (!best || current(p) == other) {
                        best = q;  // a swap that puts both pins right is the best
                    }
                }
                if (best) {
                    emit(EcoKind::SwapPin,
                         {formatPinRef({refdes, p}), formatPinRef({refdes, *best})});
                    note(Group::Pins, "swapped",
                         "pins " + pinText(refdes, p) + " and " + pinText(refdes, *best));
                }
            }
        }
    }
}

// Swaps are written first and change the working design, so that only the pins they could not
// settle are disconnected and connected below.
void Comparer::connections() {
    if (has(kClassPcb)) {
        for (const Component& c : n_.components) {
            if (presentInBoth(c)) {
                swaps(c.refdes);
            }
        }
    }
    if (!has(kClassPin)) {
        return;
    }
    struct Move {
        std::string refdes, pin, from, to;
    };
    // All moves are worked out before any is written. In the ECO every Disconnect then stands
    // ahead of every Connect, so a pin has left its former net before it joins another.
    std::vector<Move> moves;
    for (const Component& c : n_.components) {
        if (!presentInBoth(c) && !has(kClassPart)) {
            continue;  // not added: the ECO has no such component
        }
        const AsciiPartType* type = w_.typeOf(c.refdes);
        // The pins of a part whose type is defined nowhere are not known, so no moves can be made
        // for it.
        if (!type) {
            continue;
        }
        for (const std::string& pin : pinNumbersOf(*type)) {
            std::optional<std::string> goal = target(c.refdes, pin);
            const std::string now = w_.netOf(c.refdes, pin);
            // No goal means that the ECO does not make the net, and the pin stays where it is. An
            // empty goal is different: the pin is to be on no net and gets a Disconnect alone.
            if (goal && *goal != now) {
                moves.push_back({c.refdes, pin, now, *goal});
            }
        }
    }
    for (const Move& m : moves) {
        if (!m.from.empty()) {
            emit(EcoKind::Disconnect, {m.from, formatPinRef({m.refdes, m.pin})});
        }
    }
    for (const Move& m : moves) {
        if (!m.to.empty()) {
            emit(EcoKind::Connect, {m.to, formatPinRef({m.refdes, m.pin})});
        }
        const std::string pin = pinText(m.refdes, m.pin);
        // From and to always differ, so they cannot both be empty. A pin whose old net was removed
        // has an empty from and is told as connected, not moved.
        if (m.from.empty()) {
            note(Group::Pins, "connected", pin + " to " + word(m.to));
        } else if (m.to.empty()) {
            note(Group::Pins, "disconnected", pin + " from " + word(m.from));
        } else {
            note(Group::Pins, "moved", pin + " from " + word(m.from) + " to " + word(m.to));
        }
    }
}

void Comparer::attributes() {
    // Part changes are needed as well, because only then is each part of the new design sure to
    // exist in the working design under its new name.
    if (!has(kClassPart) || !attributesCompared()) {
        return;
    }
    std::map<std::string, std::vector<const ComponentAttribute*>> wanted;
    for (const ComponentAttribute& a : n_.attributes) {
        wanted[a.refdes].push_back(&a);
    }
    for (const Component& c : n_.components) {
        // A copy, since emit changes the list in the working design while the loops below still
        // read the former values.
        const std::vector<std::pair<std::string, std::string>> now = w_.attributes[c.refdes];
        const std::vector<const ComponentAttribute*>& goal = wanted[c.refdes];
        for (const ComponentAttribute* a : goal) {
            auto it = std::find_if(now.begin(), now.end(),
                                   [&](const auto& x) { return x.first == a->name; });
            if (it != now.end() && it->second == a->value) {
                continue;
            }
            emit(EcoKind::SetAttr, {c.refdes, a->name, a->value});
            note(Group::Components, "changed",
                 word(c.refdes) + ": attribute " + word(a->name) +
                     (it == now.end() ? " added, " : " from " + quoteWord(it->second) + " to ") +
                     quoteWord(a->value));
        }
        // What is left over on the old side: attributes the new design's part does not have. Those
        // of removed parts need no change of their own, as they went with the part.
        for (const auto& [name, value] : now) {
            // The name is captured by a reference of its own: not every compiler lets a lambda
            // capture a structured binding.
            if (std::none_of(goal.begin(), goal.end(),
                             [&n = name](const ComponentAttribute* a) { return a->name == n; })) {
                emit(EcoKind::DelAttr, {c.refdes, name});
                note(Group::Components, "changed",
                     word(c.refdes) + ": attribute " + word(name) + " removed (was " +
                         quoteWord(value) + ")");
            }
        }
    }
}

// The ECO applied to the old design as the layout application applies it; with every class of
// change it must give the new design in everything compared.
Result<void> Comparer::verify() const {
    // Starts again from the old design and uses applyEco rather than the working design, so a
    // mistake in Working::apply is not simply repeated by the check.
    AsciiDesign applied = o_;
    // Stands in for the library of the layout application, so that parts of types the old design
    // lacks can be added or changed here.
    applied.partTypes.insert(applied.partTypes.end(), borrowed_.begin(), borrowed_.end());
    if (Result<void> r = applyEco(applied, out_.eco); !r) {
        return Error{"the ECO made does not apply to the old design (" + r.error() + ")"};
    }
    // With some classes left out the result is not meant to equal the new design; it is enough
    // that the ECO applies.
    if (opt_.classes != kAllClasses) {
        return {};
    }
    auto parts = [&](const AsciiDesign& d) {
        std::map<std::string, std::pair<std::string, std::string>> m;
        for (const Component& c : d.components) {
            // With part changes switched off, types and decals may differ, so both sides get the
            // same empty pair and only the names of the parts are compared.
            m[c.refdes] = opt_.partChanges ? std::pair{c.partType, c.decal}
                                           : std::pair<std::string, std::string>{};
        }
        return m;
    };
    // Sets of pins, as their order on a net does not matter. A net without pins still has its
    // entry, so a missing empty net is noticed.
    auto netsOf = [](const AsciiDesign& d) {
        std::map<std::string, std::set<std::string>> m;
        for (const AsciiNet& n : d.nets) {
            std::set<std::string>& pins = m[n.name];
            for (const PinRef& p : n.pins) {
                pins.insert(pinKey(p.refdes, p.pin));
            }
        }
        return m;
    };
    auto attributesOf = [&](const AsciiDesign& d) {
        std::map<std::pair<std::string, std::string>, std::string> m;
        // When attributes are not compared both maps stay empty and so are equal.
        if (attributesCompared()) {
            for (const ComponentAttribute& a : d.attributes) {
                m[{a.refdes, a.name}] = a.value;
            }
        }
        return m;
    };
    if (parts(applied) != parts(n_) || netsOf(applied) != netsOf(n_) ||
        attributesOf(applied) != attributesOf(n_)) {
        return Error{"the ECO made does not turn the old design into the new one"};
    }
    return {};
}

Result<Comparison> Comparer::run() {
    if ((n_.sections & kNeededSections) != kNeededSections ||
        (o_.sections & kNeededSections) != kNeededSections) {
        return Error{"a design to compare lacks its part types, parts or nets section"};
    }
    if (Result<void> r = checkPartTypes(); !r) {
        return Error{r.error()};
    }
    // The order matters: index reads the nets as completed here, matchByName uses the part index,
    // and the rename matching starts from the matches by name.
    putUnconnectedPins();
    index();
    matchByName();
    // Repeated because each match may make others possible: a matched net fills in part
    // signatures, and a matched part adds pins to net keys. Each further pass needs a new match
    // from the one before, so the loop ends.
    for (bool found = true; found;) {
        found = false;
        if (has(kClassPart)) {
            // The call stands before the "or", so it is made whatever found holds.
            found = matchRenamedComponents() || found;
        }
        if (has(kClassNet)) {
            found = matchRenamedNets() || found;
        }
    }
    // Pins are compared by part and net names, so both must have been removed, renamed and added
    // before connections runs.
    components();
    nets();
    connections();
    attributes();
    if (!out_.eco.changes.empty()) {
        if (Result<void> r = verify(); !r) {
            return Error{r.error()};
        }
    }
    return out_;
}

const char* groupTitle(Group group) {
    switch (group) {
        case Group::Components:
            return "Components";
        case Group::Nets:
            return "Nets";
        case Group::Pins:
            return "Pins";
    }
    return "";
}

}  // namespace

Result<Comparison> compareDesigns(const AsciiDesign& newer, const AsciiDesign& older,
                                  const CompareOptions& options) {
    // The comparer refers to the older design and points into it only during this call.
    return Comparer(newer, older, options).run();
}

std::string formatReport(const Comparison& comparison, const ReportNames& names) {
    auto design = [](const std::string& tool, const std::string& file) {
        // Without a tool name the line has the file name alone, with no leading comma.
        return (tool.empty() ? std::string() : tool + ", ") + file;
    };
    std::string text = "Design differences\n";
    text += "New design: " + design(names.newTool, names.newFile) + "\n";
    text += "Old design: " + design(names.oldTool, names.oldFile) + "\n";
    text += "The changes below turn the old design into the new one.\n";
    // The groups come in this fixed order, and inside each the differences stay in the order they
    // were noted. A group without any gets no heading.
    for (Group group : {Group::Components, Group::Nets, Group::Pins}) {
        std::string lines;
        for (const Difference& d : comparison.differences) {
            if (d.group == group) {
                std::string what = d.what;
                // Pads to 13 characters but never cuts a longer word. "added" gets eight spaces
                // and "disconnected" one, so the details line up.
                what.resize(std::max<size_t>(what.size(), 13), ' ');
                lines += "  " + what + " " + d.detail + "\n";
            }
        }
        if (!lines.empty()) {
            text += "\n" + std::string(groupTitle(group)) + "\n" + lines;
        }
    }
    const size_t count = comparison.differences.size();
    // Only a count of one takes the singular; equal designs give "0 differences".
    text += "\n" + std::to_string(count) + (count == 1 ? " difference\n" : " differences\n");
    return text;
}

}  // namespace qv::deltanet
