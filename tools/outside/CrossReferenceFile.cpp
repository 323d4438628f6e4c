/*
 * Builds the cross reference text in one string: first each distinct schematic net name paired
 * with itself, then the netlist's components with their symbol instances and pins. Two look-up
 * tables, pin to net and reference designator to instances, are filled before the pin section, so
 * that it can be written in one sweep. Net names, reference designators and pin numbers go through
 * one shared checker. It reports what the format cannot carry but does not stop the writing, so a
 * caller has to look at the report before using the text.
 */
#include "outside/CrossReferenceFile.h"

#include <unordered_map>
#include <unordered_set>

#include "designdata/NameSets.h"

namespace qv::outside {

using namespace designdata;

namespace {

constexpr std::string_view kNetSection = "Net_Cross_Reference";
constexpr std::string_view kNetSectionEnd = "End_Net_Cross_Reference";
constexpr std::string_view kPinSection = "Pin_Cross_Reference";
constexpr std::string_view kPinSectionEnd = "End_Pin_Cross_Reference";

bool isPlainWord(std::string_view name) {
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

    // Reports at most one fault per call, testing for the quote, then the end marker, then the
    // bracket. A net name is tested against the end marker of the section being written, so a net
    // called End_Pin_Cross_Reference passes in the Net section and fails in the Pin section.
    void check(std::string_view what, const std::string& name, std::string_view end,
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
            reported_.insert(std::string(what) + "\n" + name + "\n" + std::string(end)).second) {
            report_.error(std::string(what) + " \"" + name + "\" " + fault +
                          " and cannot be written to the cross reference file");
        }
    }

  private:
    ProblemReport& report_;
    // Keys join the kind, the name and the end marker, so a net with a double quote can be
    // reported once for each section.
    std::unordered_set<std::string> reported_;
};

}  // namespace

std::string crossReferenceWord(const std::string& name) {
    return isPlainWord(name) ? name : "\"" + name + "\"";
}

namespace {

// Appends the name as crossReferenceWord writes it.
void appendWord(std::string& text, std::string_view name) {
    if (isPlainWord(name)) {
        text += name;
    } else {
        text += '"';
        text += name;
        text += '"';
    }
}

}  // namespace

std::string writeCrossReference(const SchematicDesign& design, const AsciiDesign& netlist,
                                ProblemReport& report) {
    NameCheck names(report);
    std::string text;

    // Net section: every schematic net, under the same name on the board.
    text += kNetSection;
    text += '\n';
    // Net names already written: a net drawn on three sheets gives one line.
    NameSet listed;
    for (const Sheet& sheet : design.sheets) {
        for (const SchematicNet& net : sheet.nets) {
            if (listed.insert(net.name)) {
                names.check("net", net.name, kNetSectionEnd);
                appendWord(text, net.name);
                text += ' ';
                appendWord(text, net.name);
                text += '\n';
            }
        }
    }
    text += kNetSectionEnd;
    text += '\n';

    // Pin section: components in the order of the netlist, each instance with its pins.
    NamePairMap<const std::string*> netOfPin;  // (refdes, pin) -> its net
    // Counted up front so that the table is sized once for all pins.
    size_t pins = 0;
    for (const AsciiNet& n : netlist.nets) {
        pins += n.pins.size();
    }
    netOfPin.reserve(pins);
    for (const AsciiNet& n : netlist.nets) {
        for (const PinRef& p : n.pins) {
            // The first net that lists a pin keeps it. The table holds pointers to names inside
            // `netlist`, which must stay unchanged while the table is in use.
            netOfPin.try_emplace(NamePair{p.refdes, p.pin}, &n.name);
        }
    }
    // A component drawn as several symbols has several entries here, in sheet order.
    NameMap<std::vector<const Instance*>> instances;
    for (const Sheet& sheet : design.sheets) {
        for (const Instance& instance : sheet.instances) {
            instances[instance.refdes].push_back(&instance);
        }
    }
    text += kPinSection;
    text += '\n';
    // A named empty string lets `net` below be a reference on both branches, without copying the
    // name.
    static const std::string kNoNet;
    for (const Component& c : netlist.components) {
        names.check("reference designator", c.refdes, kPinSectionEnd, true);
        text += "( ";
        appendWord(text, c.refdes);
        text += '\n';
        // A component without instances is still written, as its opening line and closing bracket
        // alone.
        for (const Instance* instance : instances[c.refdes]) {
            text += "  ( ";
            appendWord(text, instance->gate);
            text += ' ';
            appendWord(text, instance->id);
            text += '\n';
            for (const InstancePin& pin : instance->pins) {
                names.check("pin number", pin.number, kPinSectionEnd);
                const std::string* const* on = netOfPin.find(NamePair{c.refdes, pin.number});
                const std::string& net = on ? **on : kNoNet;
                if (!net.empty()) {
                    names.check("net", net, kPinSectionEnd);
                }
                // A pin on no net has an empty net word.
                text += "    ( ";
                // Pin 3 on net +5V is written ( 3 "+5V" ), because the plus sign forces quotes; on
                // no net it is ( 3 "" ).
                appendWord(text, pin.number);
                text += ' ';
                if (net.empty()) {
                    text += "\"\"";
                } else {
                    appendWord(text, net);
                }
                text += " )\n";
            }
            text += "  )\n";
        }
        text += ")\n";
    }
    text += kPinSectionEnd;
    text += '\n';
    return text;
}

}  // namespace qv::outside
