/*
 * Reads, checks and writes the part type definitions file. Reading goes line by line: the header
 * first, then blocks from PARTTYPE to END, each collected in a local part type and added to the
 * result at its END. The parser refuses wrong forms and a wrong order of lines; rules about the
 * content, such as unique pin numbers, are left to validatePartTypeDefinitions, which runs on the
 * finished result and serves definitions made in code as well. Reading and checking both stop at
 * the first fault. The writer does no checks and puts the lines in an order that the parser
 * accepts.
 */
#include "designdata/PartTypeFile.h"

#include <map>
#include <set>
#include <unordered_set>

#include "designdata/NameSets.h"
#include "designdata/Numbers.h"
#include "designdata/TextLines.h"
#include "designdata/Words.h"

namespace qv::designdata {
namespace {

// Where the lines of one PARTTYPE block have got to.
struct BlockState {
    // The first three tell that the line was given, so that a second one is refused; decals is
    // also asked at END, since that line is required.
    bool decals = false;
    bool units = false;
    bool family = false;
    bool inGate = false;   // the previous line was GATE or PIN
    bool signals = false;  // a SIGNAL line was read
};

class PartTypeParser {
  public:
    // One parser reads one text: parse() moves the definitions out at its end, so it is to be
    // called once.
    PartTypeParser(std::string_view text, std::string_view fileName) : reader_(text, fileName) {}
    Result<PartTypeDefinitions> parse();

  private:
    Result<void> parsePartType();
    Result<void> parseLine(PartTypeDefinition& p, BlockState& state);
    Result<void> parseOnce(PartTypeDefinition& p, bool& seen);
    Result<void> parseGate(PartTypeDefinition& p, BlockState& state);
    Result<void> parsePin(PartTypeDefinition& p, const BlockState& state);
    Result<void> parseSignal(PartTypeDefinition& p, BlockState& state);
    // The reader adds the place of the current line, so this must be called before the reader
    // moves on.
    Error wrongForm(std::string_view form) const {
        return reader_.error("expected \"" + std::string(form) + "\"");
    }

    WordReader reader_;
    PartTypeDefinitions definitions_;
};

// Reads the whole file. The header is compared as a whole line, before the reader splits anything
// into words; an extra space in it is a fault.
Result<PartTypeDefinitions> PartTypeParser::parse() {
    TextLines& lines = reader_.lines();
    if (!lines.next() || lines.line() != kPartTypesHeader) {
        return errorAt(reader_.fileName(), 1,
                       "the first line is not \"" + std::string(kPartTypesHeader) + "\"");
    }
    // next() returns false both at the end of the text and on a fault of the reader, so failed()
    // must be asked after the loop. Without that, a broken line would pass for the end of the
    // file.
    while (reader_.next()) {
        if (reader_.keyword() != "PARTTYPE" || reader_.views().size() != 2) {
            return wrongForm("PARTTYPE <name>");
        }
        if (Result<void> r = parsePartType(); !r) {
            // The failure is wrapped anew because a Result<void> does not convert to a Result of
            // definitions.
            return Error{r.error()};
        }
    }
    if (reader_.failed()) {
        return reader_.fault();
    }
    // This comes after the last block because names must be unique over the whole file. The `line`
    // members set while reading let its messages point into the text.
    if (Result<void> r = validatePartTypeDefinitions(definitions_, reader_.fileName()); !r) {
        return Error{r.error()};
    }
    // A member is not moved by a plain return, so the move is spelled out to spare a copy of the
    // definitions.
    return std::move(definitions_);
}

// Reads one block; the reader stands on its PARTTYPE line at the start and on its END line on
// success. A block that fails is never added to definitions_.
Result<void> PartTypeParser::parsePartType() {
    PartTypeDefinition partType;
    // Name and line are taken here, before the loop moves the reader to the next line.
    partType.name = std::string(reader_.views()[1]);
    partType.line = reader_.line();
    BlockState state;
    while (reader_.next()) {
        // END with further words does not close the block: it goes on to parseLine, which reports
        // it as an unknown line.
        if (reader_.keyword() == "END" && reader_.views().size() == 1) {
            if (!state.decals) {
                return reader_.error("PARTTYPE " + partType.name + " has no DECALS line");
            }
            definitions_.partTypes.push_back(std::move(partType));
            return {};
        }
        if (Result<void> r = parseLine(partType, state); !r) {
            return r;
        }
    }
    // The text ended inside the block, or the reader failed; its own fault goes first, as the
    // missing END may just follow from it.
    return reader_.failed() ? reader_.fault()
                            : reader_.error("PARTTYPE " + partType.name + " is not closed by END");
}

// Sends one line of a block to its method and keeps state.inGate up to date.
Result<void> PartTypeParser::parseLine(PartTypeDefinition& p, BlockState& state) {
    const std::string_view key = reader_.keyword();
    const auto& w = reader_.views();
    // PIN is handled before inGate is cleared, so a run of PIN lines stays in its gate. Any other
    // line ends the run: after GATE, PIN, ATTR, a further PIN is refused.
    if (key == "PIN") {
        return parsePin(p, state);
    }
    state.inGate = false;
    // The flag of the keyword is passed by reference, for parseOnce to test and set.
    if (key == "DECALS" || key == "UNITS" || key == "FAMILY") {
        return parseOnce(p, key == "DECALS"  ? state.decals
                            : key == "UNITS" ? state.units
                                             : state.family);
    }
    if (key == "ATTR") {
        if (w.size() != 3) {
            return wrongForm("ATTR <name> <value>");
        }
        // Repeated attribute names are accepted here and refused by the check after reading.
        p.attributes.push_back({std::string(w[1]), std::string(w[2])});
        return {};
    }
    if (key == "GATE") {
        return parseGate(p, state);
    }
    if (key == "SIGNAL") {
        return parseSignal(p, state);
    }
    return reader_.error("unknown line \"" + std::string(key) + "\" in PARTTYPE " + p.name);
}

// DECALS, UNITS and FAMILY, each given at most once.
Result<void> PartTypeParser::parseOnce(PartTypeDefinition& p, bool& seen) {
    const std::string_view key = reader_.keyword();
    const auto& w = reader_.views();
    if (seen) {
        return reader_.error(std::string(key) + " is given twice in PARTTYPE " + p.name);
    }
    seen = true;
    if (key == "DECALS") {
        // The keyword is a word too, so 16 decals make 17 words.
        if (w.size() < 2 || w.size() > kMaxDecals + 1) {
            return wrongForm("DECALS <decal>... (1 to 16 decals)");
        }
        // Copies the words after the keyword; the order matters, since the first decal is the
        // default.
        p.decals.assign(w.begin() + 1, w.end());
    } else if (key == "UNITS") {
        if (w.size() != 2 || (w[1] != "I" && w[1] != "M")) {
            return wrongForm("UNITS I|M");
        }
        p.units = w[1] == "I" ? Units::Mils : Units::Millimetres;
    } else {
        if (w.size() != 2) {
            return wrongForm("FAMILY <text>");
        }
        p.family = std::string(w[1]);
    }
    return {};
}

Result<void> PartTypeParser::parseGate(PartTypeDefinition& p, BlockState& state) {
    const auto& w = reader_.views();
    if (w.size() != 2) {
        return wrongForm("GATE <swap type>");
    }
    // Gates come before signals. A PIN after a SIGNAL needs no such test, because the SIGNAL line
    // has cleared inGate.
    if (state.signals) {
        return reader_.error("GATE after a SIGNAL line in PARTTYPE " + p.name);
    }
    std::optional<int> swap = parseInteger(w[1], 0, kMaxSwapCode);
    if (!swap) {
        return reader_.error("the swap type \"" + std::string(w[1]) + "\" is not a number from 0 to 255");
    }
    // The gate starts without pins, and the PIN lines that follow fill it. Its letter is not
    // stored: it follows from the position in the list.
    p.gates.push_back({*swap, {}, reader_.line()});
    // Set after the gate is in the list, since parsePin takes this flag as proof that there is a
    // last gate.
    state.inGate = true;
    return {};
}

Result<void> PartTypeParser::parsePin(PartTypeDefinition& p, const BlockState& state) {
    const auto& w = reader_.views();
    if (w.size() != 5) {
        return wrongForm("PIN <number> <pin swap> <type letter> <name>");
    }
    if (!state.inGate) {
        return reader_.error("PIN outside a gate (it must follow GATE or another PIN)");
    }
    std::optional<int> swap = parseInteger(w[2], 0, kMaxSwapCode);
    if (!swap) {
        return reader_.error("the pin swap \"" + std::string(w[2]) + "\" is not a number from 0 to 255");
    }
    // The length is tested first, so that w[3][0] exists.
    if (w[3].size() != 1 || kPinTypeLetters.find(w[3][0]) == std::string_view::npos) {
        return reader_.error("the pin type \"" + std::string(w[3]) + "\" is not one of " +
                             std::string(kPinTypeLetters));
    }
    // back() is the gate of the current run: inGate is true only after parseGate has added one to
    // this part type.
    p.gates.back().pins.push_back(
        {std::string(w[1]), *swap, w[3][0], std::string(w[4]), reader_.line()});
    return {};
}

Result<void> PartTypeParser::parseSignal(PartTypeDefinition& p, BlockState& state) {
    const auto& w = reader_.views();
    if (w.size() != 4) {
        return wrongForm("SIGNAL <number> <dimension> <signal name>");
    }
    std::optional<double> dimension = parseDecimal(w[2]);
    // parseDecimal takes negative numbers, so the sign is tested here. "-0" reads as 0 and passes.
    if (!dimension || *dimension < 0) {
        return reader_.error("the dimension \"" + std::string(w[2]) + "\" is not a number from 0");
    }
    p.signals.push_back({std::string(w[1]), *dimension, std::string(w[3]), reader_.line()});
    // From here on a GATE line in this block is refused.
    state.signals = true;
    return {};
}

// Checks one part type; `file` names it in messages.
class PartTypeChecker {
  public:
    PartTypeChecker(const PartTypeDefinition& p, std::string_view file) : p_(p), file_(file) {}
    Result<void> run();

  private:
    Result<void> checkNames();
    Result<void> checkPinNumber(std::string_view number, int line);
    Result<void> checkGates();
    Error fault(int line, std::string_view text) const {
        return errorAt(file_, line, "PARTTYPE " + p_.name + ": " + std::string(text));
    }

    // A reference, as the part type must outlive the checker; pins_ holds views into its pin
    // numbers.
    const PartTypeDefinition& p_;
    std::string_view file_;
    // Pin numbers met so far, over the gates and the signals together. It is never cleared, so
    // each part type needs a checker of its own.
    ShortNameSet pins_;
};

// Gates go before signals, so when a signal pin repeats the number of a gate pin, the message
// names the SIGNAL line.
Result<void> PartTypeChecker::run() {
    if (Result<void> r = checkNames(); !r) {
        return r;
    }
    if (Result<void> r = checkGates(); !r) {
        return r;
    }
    for (const SignalDefinition& s : p_.signals) {
        if (Result<void> r = checkPinNumber(s.number, s.line); !r) {
            return r;
        }
        // Written as a negated range so that NaN, which definitions made in code could hold, fails
        // too: every comparison with NaN is false.
        if (!isName(s.signal) || !(s.dimension >= 0 && s.dimension <= kMaxDecimal)) {
            return fault(s.line, "signal pin " + s.number + ": empty signal name or bad dimension");
        }
    }
    return {};
}

Result<void> PartTypeChecker::checkNames() {
    if (p_.decals.empty() || p_.decals.size() > kMaxDecals) {
        return fault(p_.line, "it needs 1 to 16 decals");
    }
    for (const std::string& d : p_.decals) {
        if (!isName(d) || d.find(':') != std::string::npos) {
            return fault(p_.line, "decal \"" + d + "\" is empty or holds \":\"");
        }
    }
    if (!isName(p_.family)) {
        return fault(p_.line, "the family is empty");
    }
    ShortNameSet names;
    for (const Attribute& a : p_.attributes) {
        // insert comes last, so only a valid name enters the set. The value may be empty, but may
        // not hold a line feed.
        if (!isName(a.name) || hasLineFeed(a.value) || !names.insert(a.name)) {
            return fault(p_.line,
                         "attribute \"" + a.name + "\" is empty, given twice or holds a line feed");
        }
    }
    return {};
}

// Checks the form of a number and records it in pins_. It is called once for each pin, as a second
// call with the same number reports a duplicate.
Result<void> PartTypeChecker::checkPinNumber(std::string_view number, int line) {
    if (!isName(number) || number.find('.') != std::string_view::npos) {
        return fault(line, "pin number \"" + std::string(number) + "\" is empty or holds \".\"");
    }
    if (!pins_.insert(number)) {
        return fault(line, "pin " + std::string(number) + " is given twice");
    }
    return {};
}

// Checks the gates in order, gate A first, and fills pins_ with their pin numbers.
Result<void> PartTypeChecker::checkGates() {
    // More gates than this would run out of letters, and the messages below call gateLetter with
    // the index.
    if (p_.gates.size() > kMaxGates) {
        return fault(p_.line, "more than 26 gates");
    }
    // Swap type -> pin count of the first gate that has it.
    std::map<int, size_t> pinsOfSwapType;
    for (size_t g = 0; g < p_.gates.size(); ++g) {
        const GateDefinition& gate = p_.gates[g];
        if (gate.swapType < 0 || gate.swapType > kMaxSwapCode) {
            return fault(gate.line, "gate " + gateLetter(g) + ": swap type out of 0 to 255");
        }
        for (const PinDefinition& pin : gate.pins) {
            if (Result<void> r = checkPinNumber(pin.number, pin.line); !r) {
                return r;
            }
            // The pin name may be empty. The ranges are tested again because definitions made in
            // code have not been through the parser.
            if (pin.pinSwap < 0 || pin.pinSwap > kMaxSwapCode || hasLineFeed(pin.name) ||
                kPinTypeLetters.find(pin.type) == std::string_view::npos) {
                return fault(pin.line, "pin " + pin.number + ": bad pin swap, type or name");
            }
        }
        // emplace keeps the count of the first gate. With swap type 1 on gate A with 4 pins and on
        // gate B with 3, B finds 4 and is reported. Type 0 enters the map as well, but its gates
        // cannot be swapped, so their counts may differ.
        auto [it, fresh] = pinsOfSwapType.emplace(gate.swapType, gate.pins.size());
        if (gate.swapType != 0 && !fresh && it->second != gate.pins.size()) {
            return fault(gate.line,
                         "gate " + gateLetter(g) + " has " + std::to_string(gate.pins.size()) +
                             " pins, an earlier gate of swap type " +
                             std::to_string(gate.swapType) + " " + std::to_string(it->second));
        }
    }
    return {};
}

}  // namespace

Result<PartTypeDefinitions> parsePartTypeDefinitions(std::string_view text,
                                                     std::string_view fileName) {
    return PartTypeParser(text, fileName).parse();
}

// UNITS and FAMILY are written even when they hold the defaults, so equal definitions give equal
// text. Line numbers are not written.
std::string writePartTypeDefinitions(const PartTypeDefinitions& definitions) {
    std::string text(kPartTypesHeader);
    text += '\n';
    for (const PartTypeDefinition& p : definitions.partTypes) {
        appendLine(text, "", {"PARTTYPE", p.name});
        // DECALS takes a varying number of words, so the line is put together word by word.
        text += "  DECALS";
        for (const std::string& d : p.decals) {
            text += ' ';
            appendWord(text, d);
        }
        text += '\n';
        appendLine(text, "  ", {"UNITS", p.units == Units::Mils ? "I" : "M"});
        appendLine(text, "  ", {"FAMILY", p.family});
        for (const Attribute& a : p.attributes) {
            appendLine(text, "  ", {"ATTR", a.name, a.value});
        }
        // Gates must come before signals and pins right after their gate, or the parser would
        // refuse the text.
        for (const GateDefinition& g : p.gates) {
            appendLine(text, "  ", {"GATE", std::to_string(g.swapType)});
            for (const PinDefinition& pin : g.pins) {
                appendLine(text, "    ",
                           {"PIN", pin.number, std::to_string(pin.pinSwap),
                            std::string(1, pin.type), pin.name});
            }
        }
        for (const SignalDefinition& s : p.signals) {
            appendLine(text, "  ", {"SIGNAL", s.number, formatDecimal(s.dimension), s.signal});
        }
        text += "END\n";
    }
    return text;
}

Result<void> validatePartTypeDefinitions(const PartTypeDefinitions& definitions,
                                         std::string_view fileName) {
    // Views into the definitions, which do not change during the check.
    std::unordered_set<std::string_view> names;
    for (const PartTypeDefinition& p : definitions.partTypes) {
        if (!isName(p.name)) {
            return errorAt(fileName, p.line, "a part type without a name");
        }
        if (!names.insert(p.name).second) {
            return errorAt(fileName, p.line, "part type " + p.name + " is defined twice");
        }
        // A new checker for each part type, so that two part types can use the same pin numbers.
        if (Result<void> r = PartTypeChecker(p, fileName).run(); !r) {
            return r;
        }
    }
    return {};
}

}  // namespace qv::designdata
