/*
 * Converts one sheet between its text and a Sheet, in both directions. Parsing checks the header
 * against the design and number asked for, then hands each INSTANCE or NET block to its own
 * method, which consumes lines up to the block's END; the first error ends the parse. Only the
 * form of the lines is judged here, while rules between objects, such as unique ids, are left to
 * validateDesign. Writing follows the order of the vectors, so that order survives a round trip.
 */
#include "designdata/SheetFile.h"

#include <iterator>
#include <vector>

#include "designdata/Numbers.h"
#include "designdata/TextLines.h"
#include "designdata/Words.h"

namespace qv::designdata {
namespace {

// Serves for a single parse() call, which moves the finished sheet out. The methods pass the
// current line to each other through reader_: whoever calls next() changes what all of them see.
class SheetParser {
  public:
    SheetParser(std::string_view text, std::string_view design, int number)
        : reader_(text, sheetFileName(design, number)), design_(design), number_(number) {}

    Result<Sheet> parse();

  private:
    Result<void> parseHeader();
    Result<void> expectLine(std::string_view keyword, size_t words, std::string_view form);
    Result<void> parseInstance();
    Result<void> parseNet();
    Error endMissing(std::string_view block) const;

    WordReader reader_;
    std::string design_;
    int number_;
    Sheet sheet_;
    // The pins of the instance and the connections of the segment being read, moved into
    // lists of their exact size at its end (a list grown one line at a time holds up to twice
    // the room it needs); kept for their storage.
    std::vector<InstancePin> pins_;
    std::vector<Connection> connections_;
};

Result<Sheet> SheetParser::parse() {
    if (Result<void> header = parseHeader(); !header) {
        return Error{header.error()};
    }
    // A block method returns with its END as the current line, so this next() lands on the line
    // that opens the following block.
    while (reader_.next()) {
        // Only a starting value: every branch below assigns the real outcome.
        Result<void> block = Error{};
        if (reader_.keyword() == "INSTANCE") {
            block = parseInstance();
        } else if (reader_.keyword() == "NET") {
            block = parseNet();
        } else {
            block = reader_.error("expected INSTANCE or NET, found \"" +
                                  std::string(reader_.keyword()) + "\"");
        }
        if (!block) {
            return Error{block.error()};
        }
    }
    // next() returns false both at the end of the text and on a line it cannot read; failed()
    // tells the two apart, so a broken line does not pass for a complete sheet.
    if (reader_.failed()) {
        return reader_.fault();
    }
    // The explicit move is needed because a member, unlike a local variable, would be copied on
    // return.
    return std::move(sheet_);
}

Result<void> SheetParser::parseHeader() {
    TextLines& lines = reader_.lines();
    if (!lines.next() || lines.line() != kSheetHeader) {
        return errorAt(reader_.fileName(), 1,
                       "the first line is not \"" + std::string(kSheetHeader) + "\"");
    }
    if (Result<void> r = expectLine("DESIGN", 2, "DESIGN <design>"); !r) {
        return r;
    }
    // The name inside the file must agree with the name it was found under, so a sheet file copied
    // or renamed to another design is refused. The SHEET line below does the same for the number.
    if (reader_.views()[1] != design_) {
        return reader_.error("DESIGN " + std::string(reader_.views()[1]) +
                             " in the file of design " + design_);
    }
    if (Result<void> r = expectLine("SHEET", 2, "SHEET <number>"); !r) {
        return r;
    }
    if (parseInteger(reader_.views()[1], 1, number_) != number_) {
        return reader_.error("SHEET " + std::string(reader_.views()[1]) + " in the file of sheet " +
                             std::to_string(number_));
    }
    return {};
}

// Moves to the next line and checks that it is `keyword` with `words` words in all.
Result<void> SheetParser::expectLine(std::string_view keyword, size_t words,
                                     std::string_view form) {
    if (!reader_.next()) {
        return reader_.failed()
                   ? reader_.fault()
                   : reader_.error("the file ends before \"" + std::string(form) + "\"");
    }
    // The count includes the keyword itself, hence 2 for "DESIGN <design>"; an extra word is
    // refused just like a missing one.
    if (reader_.keyword() != keyword || reader_.views().size() != words) {
        return reader_.error("expected \"" + std::string(form) + "\"");
    }
    return {};
}

// Called when next() has run out inside a block. A fault of the reader takes precedence, because
// the missing END is then only its consequence.
Error SheetParser::endMissing(std::string_view block) const {
    return reader_.failed() ? reader_.fault()
                            : reader_.error(std::string(block) + " is not closed by END");
}

Result<void> SheetParser::parseInstance() {
    // A reference to the reader's word list, not a copy: it holds the INSTANCE line here and the
    // words of each later line after next(). Whatever must outlive the line is therefore copied
    // into strings.
    const auto& w = reader_.views();
    if (w.size() != 5) {
        return reader_.error("expected \"INSTANCE <id> <refdes> <part type> <gate>\"");
    }
    // The reference stays valid through the loop because no other instance is added to the sheet
    // until this method returns.
    Instance& instance = sheet_.instances.emplace_back(
        Instance{std::string(w[1]), std::string(w[2]), std::string(w[3]), std::string(w[4]), {},
                 {}, reader_.line()});
    auto opening = [&] { return "INSTANCE " + instance.id; };
    pins_.clear();
    while (reader_.next()) {
        const std::string_view key = reader_.keyword();
        // The word count is part of the match, so "END" followed by anything falls through to the
        // error below.
        if (key == "END" && w.size() == 1) {
            // Only now are the pins stored in the instance. The emptied strings stay behind in
            // pins_ until the next INSTANCE clears it.
            instance.pins.assign(std::make_move_iterator(pins_.begin()),
                                 std::make_move_iterator(pins_.end()));
            return {};
        }
        if (key == "ATTR" && w.size() == 3) {
            instance.attributes.push_back({std::string(w[1]), std::string(w[2])});
        } else if (key == "PIN" && w.size() == 3) {
            pins_.push_back({std::string(w[1]), std::string(w[2]), reader_.line()});
        } else {
            return reader_.error(
                "expected \"ATTR <name> <value>\", \"PIN <number> <name>\" or "
                "END in " +
                opening());
        }
    }
    return endMissing(opening());
}

Result<void> SheetParser::parseNet() {
    const auto& w = reader_.views();
    if (w.size() != 2) {
        return reader_.error("expected \"NET <name>\"");
    }
    SchematicNet& net =
        sheet_.nets.emplace_back(SchematicNet{std::string(w[1]), {}, reader_.line()});
    auto opening = [&] { return "NET " + net.name; };
    // The connections read go to the last segment when the next one or END comes.
    auto endSegment = [&] {
        // Without a segment there is nothing to store: a CONN before the first SEGMENT is refused
        // below, so connections_ is empty in that case.
        if (!net.segments.empty()) {
            net.segments.back().connections.assign(std::make_move_iterator(connections_.begin()),
                                                   std::make_move_iterator(connections_.end()));
        }
        connections_.clear();
    };
    connections_.clear();
    while (reader_.next()) {
        const std::string_view key = reader_.keyword();
        if (key == "END" && w.size() == 1) {
            endSegment();
            return {};
        }
        if (key == "SEGMENT" && w.size() <= 2) {
            // Must come before push_back, while back() is still the segment the connections belong
            // to. For SEGMENT A, two CONN, SEGMENT B, one CONN, END, the two go to A here when B
            // opens, and the one goes to B at END.
            endSegment();
            net.segments.push_back(
                {w.size() == 2 ? std::string(w[1]) : std::string(), {}, reader_.line()});
        } else if (key == "CONN" && w.size() == 3) {
            if (net.segments.empty()) {
                return reader_.error("CONN before the first SEGMENT of " + opening());
            }
            connections_.push_back({std::string(w[1]), std::string(w[2]), reader_.line()});
        } else {
            return reader_.error(
                "expected \"SEGMENT [<label>]\", \"CONN <instance id> <pin "
                "number>\" or END in " +
                opening());
        }
    }
    return endMissing(opening());
}

}  // namespace

// Relative to the project folder, for example "SCH/adder.2" for sheet 2 of "adder". The parser
// also uses it as the file name in its messages.
std::string sheetFileName(std::string_view design, int number) {
    return "SCH/" + std::string(design) + "." + std::to_string(number);
}

Result<Sheet> parseSheet(std::string_view text, std::string_view design, int number) {
    return SheetParser(text, design, number).parse();
}

std::string writeSheet(const SchematicDesign& design, int number) {
    std::string text(kSheetHeader);
    text += '\n';
    appendLine(text, "", {"DESIGN", design.name});
    appendLine(text, "", {"SHEET", std::to_string(number)});
    const Sheet* sheet = findSheet(design, number);
    // A number the design does not have yields the three header lines alone, not an error.
    if (!sheet) {
        return text;
    }
    for (const Instance& i : sheet->instances) {
        appendLine(text, "", {"INSTANCE", i.id, i.refdes, i.partType, i.gate});
        // Attributes are written ahead of pins, although parseInstance accepts the two mixed; a
        // file that mixed them comes back regrouped, with the order inside each group kept.
        for (const Attribute& a : i.attributes) {
            appendLine(text, "  ", {"ATTR", a.name, a.value});
        }
        for (const InstancePin& p : i.pins) {
            appendLine(text, "  ", {"PIN", p.number, p.name});
        }
        text += "END\n";
    }
    for (const SchematicNet& n : sheet->nets) {
        appendLine(text, "", {"NET", n.name});
        for (const Segment& s : n.segments) {
            // No label is written as a bare keyword, which parseNet reads back as an empty label.
            if (s.label.empty()) {
                text += "  SEGMENT\n";
            } else {
                appendLine(text, "  ", {"SEGMENT", s.label});
            }
            for (const Connection& c : s.connections) {
                appendLine(text, "    ", {"CONN", c.instanceId, c.pinNumber});
            }
        }
        text += "END\n";
    }
    return text;
}

}  // namespace qv::designdata
