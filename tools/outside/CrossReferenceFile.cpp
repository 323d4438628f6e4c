#include "outside/CrossReferenceFile.h"

#include <unordered_map>
#include <unordered_set>

namespace qv::outside {

using namespace designdata;

namespace {

constexpr std::string_view kNetSection = "Net_Cross_Reference";
constexpr std::string_view kNetSectionEnd = "End_Net_Cross_Reference";
constexpr std::string_view kPinSection = "Pin_Cross_Reference";
constexpr std::string_view kPinSectionEnd = "End_Pin_Cross_Reference";

bool isPlainWord(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        const bool letterOrDigit =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

// Checks that `name` can stand in a line of the section that `end` closes.
class NameCheck {
  public:
    explicit NameCheck(ProblemReport& report) : report_(report) {}

    void check(const std::string& what, const std::string& name, std::string_view end,
               bool closesLevel = false) {
        std::string fault;
        if (name.find('"') != std::string::npos) {
            fault = "holds a double quote";
        } else if (name.find(end) != std::string::npos) {
            fault = "holds \"" + std::string(end) + "\"";
        } else if (closesLevel && name.find(')') != std::string::npos) {
            fault = "holds \")\"";
        }
        // Each fault once: the names of a component and its pins are checked again and again.
        if (!fault.empty() &&
            reported_.insert(what + "\n" + name + "\n" + std::string(end)).second) {
            report_.error(what + " \"" + name + "\" " + fault +
                          " and cannot be written to the cross reference file");
        }
    }

  private:
    ProblemReport& report_;
    std::unordered_set<std::string> reported_;
};

}  // namespace

std::string crossReferenceWord(const std::string& name) {
    return isPlainWord(name) ? name : "\"" + name + "\"";
}

std::string writeCrossReference(const SchematicDesign& design, const AsciiDesign& netlist,
                                ProblemReport& report) {
    NameCheck names(report);
    std::string text;

    // Net section: every schematic net, under the same name on the board.
    text += std::string(kNetSection) + "\n";
    std::unordered_set<std::string> listed;
    for (const Sheet& sheet : design.sheets) {
        for (const SchematicNet& net : sheet.nets) {
            if (listed.insert(net.name).second) {
                names.check("net", net.name, kNetSectionEnd);
                const std::string word = crossReferenceWord(net.name);
                text += word + " " + word + "\n";
            }
        }
    }
    text += std::string(kNetSectionEnd) + "\n";

    // Pin section: components in the order of the netlist, each instance with its pins.
    std::unordered_map<std::string, const std::string*> netOfPin;  // "refdes\npin"
    for (const AsciiNet& n : netlist.nets) {
        for (const PinRef& p : n.pins) {
            netOfPin.emplace(p.refdes + "\n" + p.pin, &n.name);
        }
    }
    std::unordered_map<std::string_view, std::vector<const Instance*>> instances;
    for (const Sheet& sheet : design.sheets) {
        for (const Instance& instance : sheet.instances) {
            instances[instance.refdes].push_back(&instance);
        }
    }
    text += std::string(kPinSection) + "\n";
    for (const Component& c : netlist.components) {
        names.check("reference designator", c.refdes, kPinSectionEnd, true);
        text += "( " + crossReferenceWord(c.refdes) + "\n";
        for (const Instance* instance : instances[c.refdes]) {
            text += "  ( " + crossReferenceWord(instance->gate) + " " +
                    crossReferenceWord(instance->id) + "\n";
            for (const InstancePin& pin : instance->pins) {
                names.check("pin number", pin.number, kPinSectionEnd);
                auto it = netOfPin.find(c.refdes + "\n" + pin.number);
                std::string net = it == netOfPin.end() ? std::string() : *it->second;
                if (!net.empty()) {
                    names.check("net", net, kPinSectionEnd);
                }
                // A pin on no net has an empty net word.
                text += "    ( " + crossReferenceWord(pin.number) + " " +
                        (net.empty() ? std::string("\"\"") : crossReferenceWord(net)) + " )\n";
            }
            text += "  )\n";
        }
        text += ")\n";
    }
    text += std::string(kPinSectionEnd) + "\n";
    return text;
}

}  // namespace qv::outside
