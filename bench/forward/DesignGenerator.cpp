/*
 * Builds a pseudo-random schematic project in memory and writes it out as text files. One
 * generator, seeded from the shape, drives each choice: part types are made first, then components
 * are drawn from them and split into gate instances on sheets. Each sheet's pins are then pooled,
 * shuffled and cut into nets. Since all steps draw from the same generator, adding, removing or
 * reordering a draw changes everything generated after it. Instances point into the list of part
 * types, which therefore stays unchanged until the last file is written.
 */
#include "DesignGenerator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qv::bench {

namespace {

struct Pin {
    int number = 0;
    int pinSwap = 0;
    char type = 'U';
    std::string name;
};

struct Gate {
    int swapType = 0;
    std::vector<Pin> pins;
};

struct PartType {
    std::string name;
    std::string decals;  // as the DECALS line gives them
    std::string family;
    std::string description;
    std::string prefix;  // of its reference designators
    std::vector<Gate> gates;
    std::vector<std::pair<int, std::string>> signals;
    bool discrete = false;
};

// One placed gate, not one component: the gates of a component share its refdes, each with an id
// of its own. `type` is borrowed from writeProject's list, and `gate` indexes that type's gates
// from 0.
struct Instance {
    std::string id;
    std::string refdes;
    const PartType* type = nullptr;
    int gate = 0;
    std::string value;  // the component's Value attribute, on its first instance only
};

// Logic with gates of the given pin numbers (the last pin of each gate the output) and the
// supply on two signal pins.
PartType logic(const std::string& name, const std::string& description,
               const std::vector<std::vector<int>>& gates, int vcc, int gnd, int dip) {
    PartType t;
    t.name = name;
    t.decals = "DIP" + std::to_string(dip) + " SO" + std::to_string(dip);
    t.family = "HC";
    t.description = description;
    t.prefix = "U";
    for (size_t g = 0; g < gates.size(); ++g) {
        Gate gate;
        gate.swapType = 1;
        for (size_t p = 0; p < gates[g].size(); ++p) {
            // For the first gate {1, 2, 3}, pins 1 and 2 become 1A and 1B with swap class 1 and
            // type L, and pin 3 becomes 1Y with swap class 0 and type S.
            bool output = p + 1 == gates[g].size();
            std::string pinName = std::to_string(g + 1) + (output ? "Y" : std::string(1, 'A' + p));
            gate.pins.push_back({gates[g][p], output ? 0 : 1, output ? 'S' : 'L', pinName});
        }
        t.gates.push_back(gate);
    }
    // The supply pins belong to no gate, so they reach the part types file but never a sheet,
    // where only gate pins are listed.
    t.signals = {{vcc, "VCC"}, {gnd, "GND"}};
    return t;
}

PartType singleGate(const std::string& name, const std::string& decal, const std::string& family,
                    const std::string& description, const std::string& prefix, int pins,
                    bool swappable) {
    PartType t;
    t.name = name;
    t.decals = decal;
    t.family = family;
    t.description = description;
    t.prefix = prefix;
    // The pin count alone decides this, so a pin header drawn with 2 pins is discrete too and
    // joins the resistors and capacitors in the pool of two-pin parts.
    t.discrete = pins == 2;
    Gate gate;
    const char types[] = "LSBOTPGU";
    for (int p = 1; p <= pins; ++p) {
        std::string pinName = pins == 2 ? std::to_string(p) : "P" + std::to_string(p);
        // Parts with more than two pins cycle through the eight type letters, so pin 9 gets L
        // again; the modulus must match the number of letters.
        gate.pins.push_back({p, swappable ? 1 : 0, pins == 2 ? 'U' : types[(p - 1) % 8], pinName});
    }
    t.gates.push_back(gate);
    return t;
}

// Kinds repeat every ten types, so 200 types hold 20 from each case. The running number in the
// name keeps names unique, and type 0 is a multi-gate part, so any count above zero gives at least
// one type that is not discrete.
std::vector<PartType> makePartTypes(int count, std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<PartType> types;
    for (int i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", i);
        switch (i % 10) {
            case 0:
                types.push_back(logic(std::string("QNAND") + number, "Quad 2-input NAND gate",
                                      {{1, 2, 3}, {4, 5, 6}, {9, 10, 8}, {12, 13, 11}}, 14, 7, 14));
                break;
            case 1:
                types.push_back(logic(std::string("HEXINV") + number, "Hex inverter",
                                      {{1, 2}, {3, 4}, {5, 6}, {9, 8}, {11, 10}, {13, 12}}, 14, 7,
                                      14));
                break;
            case 2:
                types.push_back(logic(std::string("DUAL4IN") + number, "Dual 4-input gate",
                                      {{1, 2, 3, 4, 5}, {9, 10, 11, 12, 13}}, 16, 8, 16));
                break;
            case 3:
                types.push_back(singleGate(std::string("RES") + number, "R0805", "RES",
                                           "Chip resistor", "R", 2, true));
                break;
            case 4:
                types.push_back(singleGate(std::string("CAP") + number, "C0805", "CAP",
                                           "Ceramic capacitor", "C", 2, true));
                break;
            case 5:
                types.push_back(singleGate(std::string("DIODE") + number, "SOD123", "DIO",
                                           "Small signal diode", "D", 2, false));
                break;
            case 6:
                types.push_back(singleGate(std::string("IND") + number, "L1210", "IND",
                                           "Chip inductor", "L", 2, true));
                break;
            case 7:
            case 8: {
                int pins = pick(3, 40);
                types.push_back(singleGate(std::string("IC") + number + "_" + std::to_string(pins),
                                           "QFN" + std::to_string(pins), "LIN", "Single-gate part",
                                           "U", pins, false));
                break;
            }
            default: {
                int pins = pick(2, 40);
                types.push_back(singleGate(std::string("HDR") + number + "_" + std::to_string(pins),
                                           "HDR1X" + std::to_string(pins), "CON", "Pin header", "J",
                                           pins, false));
                break;
            }
        }
    }
    return types;
}

void writePartTypes(std::ostream& out, const std::vector<PartType>& types) {
    out << "*QVSCH-PARTTYPES* V1\n";
    for (const PartType& t : types) {
        out << "PARTTYPE " << t.name << "\n  DECALS " << t.decals << "\n  UNITS I\n  FAMILY "
            << t.family << "\n  ATTR Description \"" << t.description << "\"\n";
        for (const Gate& g : t.gates) {
            out << "  GATE " << g.swapType << "\n";
            for (const Pin& p : g.pins) {
                out << "    PIN " << p.number << " " << p.pinSwap << " " << p.type << " " << p.name
                    << "\n";
            }
        }
        for (const auto& [number, signal] : t.signals) {
            out << "  SIGNAL " << number << " 12 " << signal << "\n";
        }
        out << "END\n";
    }
}

// Closes before testing the stream, so that an error in flushing the last buffered bytes is
// reported as well as a failed open or write.
bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

// Needs at least one sheet and one part type: components are dealt out modulo the sheet count, and
// the fallback draw expects a type that is not discrete. On failure it stops at once, leaving the
// files already written and the counts reached so far in `made`.
bool writeProject(const std::string& folder, const std::string& design, const DesignShape& shape,
                  GeneratedDesign& made) {
    // The same seed repeats the design only with the same standard library, as the standard fixes
    // the output of mt19937 but not that of the distributions or of std::shuffle.
    std::mt19937 rng(shape.seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::error_code ec;
    // The error code is not looked at here; if the folder is missing, the first file written into
    // it fails and ends the call with false.
    std::filesystem::create_directories(folder + "/SCH", ec);
    made = {};

    const std::vector<PartType> types = makePartTypes(shape.partTypes, rng);
    std::vector<const PartType*> discrete;
    std::vector<const PartType*> others;
    for (const PartType& t : types) {
        (t.discrete ? discrete : others).push_back(&t);
    }

    // Components: every part type once, then three in five two-pin parts.
    std::vector<std::vector<Instance>> sheets(shape.sheets);
    std::vector<int> idCounter(shape.sheets, 0);
    std::map<std::string, int> refdesCounter;
    const char* values[] = {"10k", "4k7", "100nF", "1uF", "33", "BAT54", "10uH", "470"};
    for (int c = 0; c < shape.components; ++c) {
        const PartType* type = nullptr;
        // With fewer components than part types, the later types appear on no sheet but are still
        // written to the part types file.
        if (c < static_cast<int>(types.size())) {
            type = &types[c];
        } else if (pick(0, 4) < 3 && !discrete.empty()) {
            type = discrete[pick(0, static_cast<int>(discrete.size()) - 1)];
        } else {
            type = others[pick(0, static_cast<int>(others.size()) - 1)];
        }
        // Counted per prefix, not per type, so logic and single-gate parts share the U series. The
        // first eight components become U1, U2, U3, R1, C1, D1, L1 and U4.
        const std::string refdes = type->prefix + std::to_string(++refdesCounter[type->prefix]);
        const int home = c % shape.sheets;
        int gates = static_cast<int>(type->gates.size());
        // One multi-gate part in five leaves its last gate unused.
        if (gates > 1 && pick(0, 4) == 0) {
            --gates;
        }
        // Gate 0 stays on the home sheet and carries the value. The sheet drawn for a later gate
        // may turn out to be the home sheet again.
        for (int g = 0; g < gates; ++g) {
            // One gate in ten after the first sits on another sheet.
            int sheet = (g > 0 && pick(0, 9) == 0) ? pick(0, shape.sheets - 1) : home;
            Instance instance;
            // Numbered by the sheet the gate lands on, not by its home: the seventh instance on
            // the second sheet is $2I7. Sheet and counter together make the id unique in the
            // project.
            instance.id =
                "$" + std::to_string(sheet + 1) + "I" + std::to_string(++idCounter[sheet]);
            instance.refdes = refdes;
            instance.type = type;
            instance.gate = g;
            if (g == 0) {
                // The bound 7 is the last index of `values` and has to follow its length.
                instance.value = type->discrete ? values[pick(0, 7)] : type->name;
            }
            sheets[sheet].push_back(instance);
            ++made.instances;
        }
    }

    for (int s = 0; s < shape.sheets; ++s) {
        std::ostringstream out;
        out << "*QVSCH-SHEET* V1\nDESIGN " << design << "\nSHEET " << (s + 1) << "\n";
        std::vector<std::pair<std::string, int>> pool;  // instance id, pin number
        for (const Instance& instance : sheets[s]) {
            // The gate letter depends on how many gates the type has, not on how many were placed,
            // so a dual part with one gate left is still written as gate A.
            out << "INSTANCE " << instance.id << " " << instance.refdes << " "
                << instance.type->name << " "
                << (instance.type->gates.size() > 1 ? std::string(1, 'A' + instance.gate) : "-")
                << "\n";
            if (!instance.value.empty()) {
                out << "  ATTR Value " << instance.value << "\n";
            }
            for (const Pin& p : instance.type->gates[instance.gate].pins) {
                out << "  PIN " << p.number << " " << p.name << "\n";
                pool.emplace_back(instance.id, p.number);
            }
            out << "END\n";
        }
        // Without the shuffle, nets would join neighbouring pins of the same instance, since the
        // pool is filled instance by instance. Nets then take consecutive runs from `next` on, so
        // no pin lands on two nets.
        std::shuffle(pool.begin(), pool.end(), rng);
        // The supplies take a few pins each, one pin in twelve stays unconnected, the rest
        // goes to nets of 2 to 5 pins; the first fifty are named alike on every sheet.
        size_t next = 0;
        // Writes a net of the next `pins` pins of the pool; gives how many it took.
        auto net = [&](const std::string& name, bool labelled, size_t pins) {
            // Does not move `next` itself; the caller adds the returned count. The clamp matters
            // at the end of the pool: with 24 pins and `next` at 20, a request for 5 takes 4.
            pins = std::min(pins, pool.size() - next);
            out << "NET " << name << "\n  SEGMENT " << (labelled ? name : "\"\"") << "\n";
            for (size_t i = next; i < next + pins; ++i) {
                out << "    CONN " << pool[i].first << " " << pool[i].second << "\n";
            }
            out << "END\n";
            made.pins += static_cast<int>(pins);
            ++made.nets;
            return pins;
        };
        // A pool of 600 pins gives 22 to each supply. A sheet with fewer than 4 pins gets no
        // supply nets, as both could not have their minimum of 2.
        const size_t supply = pool.size() / 30 + 2;
        if (pool.size() >= 2 * supply) {
            next += net("VCC", true, supply);
            next += net("GND", true, supply);
        }
        // For 600 pins this is 550. It limits where a net may start, not where it ends, so the
        // last net can run up to three pins into the part held back.
        const size_t connected = pool.size() - pool.size() / 12;
        // Leaves at least two pins for each net. Comparing by addition matters, because `next` can
        // end up above `connected` and an unsigned subtraction would wrap round. `k` runs on past
        // the shared names, so the first local net of sheet 2 is N2_50.
        for (int k = 0; next + 2 <= connected; ++k) {
            bool shared = k < 50;
            std::string name = shared ? "BUS" + std::to_string(k)
                                      : "N" + std::to_string(s + 1) + "_" + std::to_string(k);
            next += net(name, shared, static_cast<size_t>(pick(2, 5)));
        }
        if (!writeText(folder + "/SCH/" + design + "." + std::to_string(s + 1), out.str())) {
            return false;
        }
    }

    std::ostringstream partTypes;
    writePartTypes(partTypes, types);
    // The configuration is written only once the part types file has succeeded.
    return writeText(folder + "/parttypes.def", partTypes.str()) &&
           writeText(folder + "/forward.cfg",
                     "[Netlist]\nUnits=MILS\n[Rules]\n1=CLEARANCE 8\n2=TRACK_WIDTH 10\n"
                     "3=VIA_DIAMETER 24\n");
}

}  // namespace qv::bench
