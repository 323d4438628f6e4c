/*
 * Turns a schematic project into the tables of an ASCII design, and tells which decal a component
 * gets. netlistProject works in passes that build on each other: it indexes the part type
 * definitions, merges the instances of each reference designator into one component, writes the
 * components with their part types, and then gathers net pins through the instance index made
 * while merging. First appearance decides the order of the result and, where values differ, which
 * one is used. Problems are reported and the work goes on, so a design is returned even when the
 * report holds errors.
 */
#include "outside/Netlist.h"

#include <unordered_map>

#include "designdata/AsciiChecks.h"
#include "designdata/NameSets.h"
#include "designdata/Names.h"

namespace qv::outside {

using namespace designdata;

namespace {

inline constexpr const char* kDecalAttribute = "DECAL";

// One component while its instances are gathered.
struct Gathered {
    std::string partType;
    std::string decal;
    // Null until an instance with a DECAL value is met; it then names that instance in the message
    // about a differing one.
    const Instance* decalFrom = nullptr;
    std::vector<Attribute> attributes;
    // Runs parallel to `attributes`: entry i is the source of attribute i, so both must grow
    // together.
    std::vector<const Instance*> attributeFrom;  // the instance each value came from
};

}  // namespace

// Keeps the order of gates, pins and signals. The definition's logic family, units, attributes and
// signal dimensions are not carried over.
AsciiPartType asciiPartType(const PartTypeDefinition& definition) {
    AsciiPartType p;
    p.name = definition.name;
    p.decals = definition.decals;
    for (const GateDefinition& g : definition.gates) {
        AsciiGate gate;
        gate.swapType = g.swapType;
        for (const PinDefinition& pin : g.pins) {
            gate.pins.push_back({pin.number, pin.pinSwap, pin.name});
        }
        p.gates.push_back(std::move(gate));
    }
    for (const SignalDefinition& s : definition.signals) {
        p.signals.push_back({s.number, s.signal});
    }
    return p;
}

AsciiDesign netlistProject(const SchematicProject& project, ProblemReport& report) {
    const SchematicDesign& design = project.design;
    AsciiDesign out;
    out.sections = kSectionPartTypes | kSectionParts | kSectionNets | kSectionAttributes;

    // The first definition of each part type name, as findPartTypeDefinition finds it.
    NameMap<const PartTypeDefinition*> definitions;
    for (const PartTypeDefinition& p : project.partTypes.partTypes) {
        definitions.try_emplace(p.name, &p);
    }
    auto definitionOf = [&](std::string_view name) -> const PartTypeDefinition* {
        const PartTypeDefinition* const* found = definitions.find(name);
        return found ? *found : nullptr;
    };

    // Components and their attributes, in the order of first appearance.
    std::vector<std::string_view> order;
    NameMap<Gathered> gathered;
    // Turns a connection's instance id into its instance, and so into a reference designator, when
    // the nets are gathered.
    NameMap<const Instance*> instances;
    for (const Sheet& sheet : design.sheets) {
        for (const Instance& instance : sheet.instances) {
            instances.try_emplace(instance.id, &instance);
            auto [found, fresh] = gathered.try_emplace(instance.refdes);
            Gathered& g = *found;
            if (fresh) {
                // The views in `order` point into the project's instances, which stay unchanged
                // while this function runs.
                order.push_back(instance.refdes);
                g.partType = instance.partType;
            }
            for (const Attribute& a : instance.attributes) {
                // DECAL is settled here and never joins the other attributes. With DIP14 on one
                // instance and SO14 on a later one, DIP14 stays and an error is reported; an
                // instance without the attribute does not count as differing.
                if (a.name == kDecalAttribute) {
                    if (a.value.empty()) {
                        report.error("instance " + instance.id + " (" + instance.refdes +
                                     "): its DECAL attribute is empty");
                    } else if (!g.decalFrom) {
                        g.decal = a.value;
                        g.decalFrom = &instance;
                    } else if (g.decal != a.value) {
                        report.error(instance.refdes + ": the DECAL attributes of its instances "
                                     "differ (" + g.decal + " on " + g.decalFrom->id + ", " +
                                     a.value + " on " + instance.id + ")");
                    }
                    continue;
                }
                size_t i = 0;
                // The search goes by position to keep the order of first appearance; i reaching
                // the size means the name is new to this component.
                while (i < g.attributes.size() && g.attributes[i].name != a.name) {
                    ++i;
                }
                if (i == g.attributes.size()) {
                    g.attributes.push_back(a);
                    g.attributeFrom.push_back(&instance);
                } else if (g.attributes[i].value != a.value) {
                    report.warning(instance.refdes + ": attribute " + a.name + " is \"" +
                                   g.attributes[i].value + "\" on " + g.attributeFrom[i]->id +
                                   " and \"" + a.value + "\" on " + instance.id +
                                   "; the first is used");
                }
            }
        }
    }

    // Part types in the order of first use.
    NameMap<bool> typeWritten;
    for (const std::string_view refdes : order) {
        Gathered& g = gathered[refdes];
        const PartTypeDefinition* definition = definitionOf(g.partType);
        if (!definition) {  // readProject has refused such a design already
            report.error(std::string(refdes) + ": part type " + g.partType + " is not defined");
            continue;
        }
        // A part type shared by several components is written once, at the first component that
        // uses it.
        if (!typeWritten[g.partType]) {
            typeWritten[g.partType] = true;
            out.partTypes.push_back(asciiPartType(*definition));
        }
        // Without a DECAL value the part type's first decal is used, or an empty one when it lists
        // none.
        if (!g.decalFrom) {
            g.decal = definition->decals.empty() ? std::string() : definition->decals.front();
        }
        out.components.push_back({std::string(refdes), g.partType, g.decal, 0});
        for (const Attribute& a : g.attributes) {
            out.attributes.push_back({std::string(refdes), a.name, a.value, 0});
        }
    }

    // Nets by name across the sheets.
    NameMap<size_t> netIndex;
    // The reference points into `out.nets` and can go bad when a later call adds a net, so it must
    // be used before the next call.
    auto netNamed = [&](const std::string& name) -> AsciiNet& {
        // The index offered is the position a new net is about to take; for a known name the
        // stored index stays.
        auto [index, fresh] = netIndex.try_emplace(name, out.nets.size());
        if (fresh) {
            out.nets.push_back({name, {}, 0});
        }
        return out.nets[*index];
    };
    for (const Sheet& sheet : design.sheets) {
        for (const SchematicNet& net : sheet.nets) {
            // Called before any pin is seen, which is what keeps a net without pins in the result.
            AsciiNet& target = netNamed(net.name);
            for (const Segment& segment : net.segments) {
                for (const Connection& c : segment.connections) {
                    if (const Instance* const* found = instances.find(c.instanceId)) {
                        target.pins.push_back({(*found)->refdes, c.pinNumber});
                    }
                }
            }
        }
    }
    for (const Component& c : out.components) {
        const PartTypeDefinition* definition = definitionOf(c.partType);
        // `definition` cannot be null: a component was added above only when its part type had
        // one.
        for (const SignalDefinition& s : definition->signals) {
            // If U1 has signal pin 14 on GND, U1 pin 14 goes behind the pins drawn on net GND, or
            // starts that net when no sheet has it.
            netNamed(s.signal).pins.push_back({c.refdes, s.number});
        }
    }
    // Tested last, because signal pins may have filled a net that has no pins on the sheets.
    for (const AsciiNet& n : out.nets) {
        if (n.pins.empty()) {
            report.warning("net " + n.name + " has no pins");
        }
    }
    // Checks the finished tables as a whole; a failure becomes one more error in the report.
    if (Result<void> r = validateAsciiDesign(out, design.name); !r) {
        report.error("the netlist of design " + design.name + " is not valid: " + r.error());
    }
    return out;
}

std::string decalOf(const SchematicProject& project, const std::string& refdes) {
    std::vector<const Instance*> found = instancesOf(project.design, refdes);
    if (found.empty()) {
        return {};
    }
    // The first instance that carries the attribute decides, so one without it does not hide a
    // later one that has it.
    for (const Instance* instance : found) {
        if (std::optional<std::string> decal =
                attributeValue(instance->attributes, kDecalAttribute)) {
            return *decal;
        }
    }
    const PartTypeDefinition* definition =
        findPartTypeDefinition(project.partTypes, found.front()->partType);
    return definition && !definition->decals.empty() ? definition->decals.front() : std::string();
}

}  // namespace qv::outside
