/*
 * Parses the text of a design or board file into an AsciiDesign and checks the result. The first
 * line decides between the two kinds, the units line follows, and then a loop takes section
 * headers and hands the lines between them to the parser of the current section. Line parsers
 * check only the form of their own line and append to the design, so whatever depends on several
 * lines, such as unique names or known components, is left to validateAsciiDesign at the end. The
 * first fault stops the reading and is returned in place of a design.
 */
#include "designdata/AsciiChecks.h"
#include "designdata/AsciiFile.h"
#include "designdata/Names.h"
#include "designdata/Numbers.h"
#include "designdata/TextFile.h"
#include "designdata/TextLines.h"
#include "designdata/Words.h"

namespace qv::designdata {
namespace {

// Ties a header line to its section bit. The index in kSectionOrder doubles as the section's rank,
// so moving an entry changes which files are accepted.
struct SectionKind {
    std::string_view keyword;
    unsigned bit;
};

// In the order the sections must appear.
constexpr SectionKind kSectionOrder[] = {
    {"*RULES*", kSectionRules}, {"*PARTTYPES*", kSectionPartTypes},
    {"*PARTS*", kSectionParts}, {"*PLACEMENT*", kSectionPlacement},
    {"*NETS*", kSectionNets},   {"*ATTRIBUTES*", kSectionAttributes},
};
constexpr int kSectionCount = sizeof kSectionOrder / sizeof kSectionOrder[0];
constexpr std::string_view kEndLine = "*END*";

// The position of a section header line in kSectionOrder; kSectionCount for *END*; -1 for
// any other line.
int sectionIndex(const std::vector<std::string_view>& words) {
    // A header must stand alone on its line; "*NETS* x" has two words and is handled as a body
    // line of the current section.
    if (words.size() != 1) {
        return -1;
    }
    for (int i = 0; i < kSectionCount; ++i) {
        if (words[0] == kSectionOrder[i].keyword) {
            return i;
        }
    }
    return words[0] == kEndLine ? kSectionCount : -1;
}

// Serves one parse: the state is not reset and parse() moves the design out. The expected first
// line is held as a view, so its text must outlive the parser, while the design gets its own
// copies of the words.
class AsciiParser {
  public:
    AsciiParser(std::string_view text, std::string_view designFirstLine, std::string_view fileName)
        : reader_(text, fileName), designFirstLine_(designFirstLine) {}

    Result<AsciiDesign> parse();

  private:
    Result<void> parseStart();
    Result<void> parseSections();
    Result<void> parseRules();
    Result<void> parseBodyLine();
    Result<void> parsePartTypeLine();
    Result<void> parsePartLine();
    Result<void> parsePlacementLine();
    Result<void> parseNetLine();
    Result<void> parseAttributeLine();
    // Puts the outer quotes around `form`. A form that lists alternatives therefore carries the
    // inner quotes itself, as in A", "B, to come out as "A", "B".
    Error wrongForm(std::string_view form) const {
        return reader_.error("expected \"" + std::string(form) + "\"");
    }

    WordReader reader_;
    std::string_view designFirstLine_;
    AsciiDesign design_;
    // Starts at -1, below the first index, so whichever section comes first passes the order
    // check.
    int section_ = -1;        // index in kSectionOrder of the section being read
    // While this is true the current part type has at least one gate, which is what allows PIN to
    // use gates.back().
    bool inGate_ = false;     // the previous line was GATE or PIN
    bool inSignals_ = false;  // a SIGNAL line was read in the current part type
};

Result<AsciiDesign> AsciiParser::parse() {
    if (Result<void> r = parseStart(); !r) {
        return Error{r.error()};
    }
    if (Result<void> r = parseSections(); !r) {
        return Error{r.error()};
    }
    // Has to come before the checks, since these depend on which sections are present. A board
    // with net pins but no *PARTS* thus fails for unknown components, while a design without that
    // section is not held to it.
    if (design_.board) {
        design_.sections = kAllSections;
    }
    if (Result<void> r = validateAsciiDesign(design_, reader_.fileName()); !r) {
        return Error{r.error()};
    }
    // A member is not moved implicitly on return, so without std::move the whole design would be
    // copied.
    return std::move(design_);
}

// The first line is compared whole, as raw text, and not split into words. Only from the units
// line on does the word reader take over.
Result<void> AsciiParser::parseStart() {
    TextLines& lines = reader_.lines();
    const bool read = lines.next();
    if (read && lines.line() == kBoardFirstLine) {
        design_.board = true;
    } else if (!read || lines.line() != designFirstLine_) {
        // A reader of boards alone passes the board's first line as the design's too.
        const std::string board(kBoardFirstLine);
        // The line is given as 1 outright because an empty text has no current line to report.
        return errorAt(reader_.fileName(), 1,
                       designFirstLine_ == kBoardFirstLine
                           ? "the first line is not \"" + board + "\""
                           : "the first line is neither \"" + std::string(designFirstLine_) +
                                 "\" nor \"" + board + "\"");
    }
    // next() is false both at the end of the text and on a fault, and failed() tells the two
    // apart, so that a fault is reported as itself and not as a missing units line.
    if (!reader_.next()) {
        return reader_.failed() ? reader_.fault()
                                : reader_.error("the file ends before its *UNITS* line");
    }
    const auto& w = reader_.views();
    if (w.size() != 2 || w[0] != "*UNITS*" || (w[1] != "MILS" && w[1] != "MM")) {
        return wrongForm("*UNITS* MILS|MM");
    }
    design_.units = w[1] == "MILS" ? Units::Mils : Units::Millimetres;
    return {};
}

// Control passes between three cases per line: *END* stops, a header changes the section, and
// anything else goes to parseBodyLine.
Result<void> AsciiParser::parseSections() {
    while (reader_.next()) {
        const int index = sectionIndex(reader_.views());
        if (index == kSectionCount) {
            return {};  // *END*: nothing after it is read
        }
        if (index < 0) {
            if (Result<void> r = parseBodyLine(); !r) {
                return r;
            }
            continue;
        }
        // Sections may be left out but not repeated or moved back. After *PARTS* (index 2), *NETS*
        // (4) is accepted and *PARTTYPES* (1) is refused; a second *PARTS* fails because equal
        // counts as well.
        if (index <= section_) {
            return reader_.error(std::string(kSectionOrder[index].keyword) +
                                 " is given twice or out of order");
        }
        section_ = index;
        design_.sections |= kSectionOrder[index].bit;
        // The rules block is consumed here in one go, since its lines are raw text and could
        // otherwise be taken for headers or split into words.
        if (kSectionOrder[index].bit == kSectionRules) {
            if (Result<void> r = parseRules(); !r) {
                return r;
            }
        }
    }
    if (reader_.failed()) {
        return reader_.fault();
    }
    return {};
}

// The block after *RULES*: a "{" line, lines kept verbatim, the matching "}" line.
Result<void> AsciiParser::parseRules() {
    TextLines& lines = reader_.lines();
    // Kept so that a block without an end is reported where it starts and not at the end of the
    // text.
    const int start = lines.number();
    bool opened = false;
    while (!opened && lines.next()) {
        // Blank and comment lines are skipped only ahead of the opening brace; inside the block
        // they belong to the rules and are kept.
        if (isBlankOrComment(lines.line())) {
            continue;
        }
        if (lines.line() != "{") {
            return reader_.error("expected \"{\" to open the rules block");
        }
        opened = true;
    }
    // The opening brace is already counted and is not stored, and neither is its closing partner.
    int depth = 1;
    while (opened && lines.next()) {
        const std::string_view line = lines.line();
        // A carriage return that does not end the line would end it in the layout
        // application, and no writer could give the line back.
        if (line.find('\r') != std::string_view::npos) {
            return reader_.error("the rules line holds a carriage return inside it");
        }
        // Only the first character of a line counts, so "a {" leaves the depth alone. For the
        // lines "{ a", "}", "}" the depth goes 1, 2, 1, 0: the first two are stored and the third
        // closes the block.
        depth += line.starts_with('{') ? 1 : line.starts_with('}') ? -1 : 0;
        if (depth == 0) {
            // The closing line must be the brace alone. Text after it would be lost, as this line
            // is not stored.
            return line == "}" ? Result<void>()
                               : reader_.error("the rules block must end with a line \"}\"");
        }
        design_.rules.emplace_back(line);
    }
    return errorAt(reader_.fileName(), start, "the rules block is not closed");
}

Result<void> AsciiParser::parseBodyLine() {
    // Before the first header section_ is -1 and must not be used as an index; 0 matches no
    // section bit and so leads to the default case.
    switch (section_ < 0 ? 0 : kSectionOrder[section_].bit) {
        case kSectionPartTypes:
            return parsePartTypeLine();
        case kSectionParts:
            return parsePartLine();
        case kSectionPlacement:
            return parsePlacementLine();
        case kSectionNets:
            return parseNetLine();
        case kSectionAttributes:
            return parseAttributeLine();
        default:  // before the first section, or after the rules block
            return reader_.error("\"" + std::string(reader_.keyword()) + "\" outside a section");
    }
}

Result<void> AsciiParser::parsePartTypeLine() {
    const auto& w = reader_.views();
    const std::string_view key = reader_.keyword();
    // The flag is cleared up front and set again only by GATE and PIN, so other lines close the
    // gate without having to say so.
    const bool wasInGate = inGate_;
    inGate_ = false;
    if (key == "PARTTYPE") {
        if (w.size() != 3) {
            return wrongForm("PARTTYPE <name> <decal>[:<decal>...]");
        }
        AsciiPartType& partType = design_.partTypes.emplace_back(
            AsciiPartType{std::string(w[1]), {}, {}, {}, reader_.line()});
        // Splits at colons: "SO8:DIP8" gives "SO8" from 0 to 3, then start is 4 and no colon is
        // found. The length npos - start then runs past the end and substr cuts it to the rest,
        // "DIP8". The loop runs at least once, so there is at least one decal.
        for (size_t start = 0;;) {
            size_t colon = w[2].find(':', start);
            partType.decals.emplace_back(w[2].substr(start, colon - start));
            if (colon == std::string_view::npos) {
                break;
            }
            start = colon + 1;
        }
        inSignals_ = false;
        return {};
    }
    // Guards the back() below, which needs a part type to exist.
    if (design_.partTypes.empty()) {
        return reader_.error("\"" + std::string(key) + "\" before the first PARTTYPE");
    }
    AsciiPartType& partType = design_.partTypes.back();
    if (key == "GATE" && w.size() == 2) {
        std::optional<int> swap = parseInteger(w[1], 0, kMaxSwapCode);
        // Gates must come before the signals of a part type. The order error is reported first,
        // even if the swap type is bad too.
        if (!swap || inSignals_) {
            return reader_.error(inSignals_ ? "GATE after a SIGNAL line"
                                            : "the swap type \"" + std::string(w[1]) +
                                                  "\" is not a number from 0 to 255");
        }
        partType.gates.push_back({*swap, {}});
        inGate_ = true;
        return {};
    }
    if (key == "PIN" && w.size() == 4) {
        std::optional<int> swap = parseInteger(w[2], 0, kMaxSwapCode);
        // A PIN after a SIGNAL ends up here as well, because the SIGNAL line has closed the gate.
        if (!swap || !wasInGate) {
            return reader_.error(!wasInGate ? "PIN outside a gate (it must follow GATE or PIN)"
                                            : "the pin swap \"" + std::string(w[2]) +
                                                  "\" is not a number from 0 to 255");
        }
        partType.gates.back().pins.push_back({std::string(w[1]), *swap, std::string(w[3])});
        inGate_ = true;
        return {};
    }
    if (key == "SIGNAL" && w.size() == 3) {
        partType.signals.push_back({std::string(w[1]), std::string(w[2])});
        inSignals_ = true;
        return {};
    }
    // Reached by unknown keywords and also by known ones with the wrong number of words.
    return wrongForm(
        "GATE <swap type>\", \"PIN <number> <pin swap> <name>\" or \"SIGNAL "
        "<number> <signal name>");
}

Result<void> AsciiParser::parsePartLine() {
    const auto& w = reader_.views();
    if (w.size() != 3) {
        return wrongForm("<refdes> <part type> <decal>");
    }
    design_.components.push_back(
        {std::string(w[0]), std::string(w[1]), std::string(w[2]), reader_.line()});
    return {};
}

Result<void> AsciiParser::parsePlacementLine() {
    const auto& w = reader_.views();
    // UNPLACED is stored as a placement of its own with placed = false, which importIntoBoard can
    // tell apart from a component the file gives no placement.
    if (w.size() == 2 && w[1] == "UNPLACED") {
        design_.placements.push_back({std::string(w[0]), false, 0, 0, Side::Top, 0, reader_.line()});
        return {};
    }
    // These stay empty unless the line has five words, so the test below also covers the word
    // count: w[3] is looked at only once all three are set. The range of the rotation is left to
    // validateAsciiDesign.
    std::optional<double> x, y, rotation;
    if (w.size() == 5) {
        x = parseDecimal(w[1]);
        y = parseDecimal(w[2]);
        rotation = parseDecimal(w[4]);
    }
    if (!x || !y || !rotation || (w[3] != "TOP" && w[3] != "BOTTOM")) {
        return wrongForm("<refdes> <x> <y> TOP|BOTTOM <rotation>\" or \"<refdes> UNPLACED");
    }
    design_.placements.push_back(
        {std::string(w[0]), true, *x, *y, w[3] == "TOP" ? Side::Top : Side::Bottom, *rotation, reader_.line()});
    return {};
}

Result<void> AsciiParser::parseNetLine() {
    const auto& w = reader_.views();
    if (reader_.keyword() == "NET") {
        if (w.size() != 2) {
            return wrongForm("NET <name>");
        }
        design_.nets.push_back({std::string(w[1]), {}, reader_.line()});
        return {};
    }
    // Pin lines carry no keyword and add to the latest net, so a net can spread over as many lines
    // as it needs.
    if (design_.nets.empty()) {
        return reader_.error("pins before the first NET line");
    }
    std::vector<PinRef>& pins = design_.nets.back().pins;
    for (const std::string_view word : w) {
        // Splits at the last dot by the same rule as parsePinRef, so a refdes may hold dots and a
        // pin number may not.
        const size_t dot = word.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == word.size()) {
            return reader_.error("\"" + std::string(word) + "\" is not a pin <refdes>.<pin number>");
        }
        pins.push_back({std::string(word.substr(0, dot)), std::string(word.substr(dot + 1))});
    }
    return {};
}

Result<void> AsciiParser::parseAttributeLine() {
    const auto& w = reader_.views();
    if (w.size() != 3) {
        return wrongForm("<refdes> <name> <value>");
    }
    design_.attributes.push_back(
        {std::string(w[0]), std::string(w[1]), std::string(w[2]), reader_.line()});
    return {};
}

}  // namespace

Result<AsciiDesign> parseAsciiDesign(std::string_view text, std::string_view designFirstLine,
                                     std::string_view fileName) {
    return AsciiParser(text, designFirstLine, fileName).parse();
}

Result<AsciiDesign> readAsciiDesign(const std::string& path, std::string_view designFirstLine) {
    // The parser works on views into this text, which lives until the return; the design that
    // comes back does not refer to it.
    Result<std::string> text = loadTextFile(path);
    if (!text) {
        return Error{text.error()};
    }
    return parseAsciiDesign(text.value(), designFirstLine, path);
}

}  // namespace qv::designdata
