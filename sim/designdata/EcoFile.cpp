/*
 * Turns ECO text into an Eco and back. EcoParser compares the header as a whole line, then takes
 * the rest as words: *FROM* and *TO* fill the two optional tools, a lone *END* finishes, and
 * anything else must be a change whose form is checked before it is stored. The first fault ends
 * the parse, so no partial Eco is returned.
 */
#include "designdata/EcoFile.h"

#include "designdata/Names.h"
#include "designdata/TextFile.h"
#include "designdata/TextLines.h"
#include "designdata/Words.h"

namespace qv::designdata {
namespace {

class EcoParser {
  public:
    EcoParser(std::string_view text, std::string_view fileName) : reader_(text, fileName) {}
    Result<Eco> parse();

  private:
    Result<void> parseTool(std::optional<std::string>& tool);
    Result<void> parseChange();

    WordReader reader_;
    Eco eco_;
};

Result<Eco> EcoParser::parse() {
    TextLines& lines = reader_.lines();
    if (!lines.next() || lines.line() != kEcoHeader) {
        return errorAt(reader_.fileName(), 1,
                       "the first line is not \"" + std::string(kEcoHeader) + "\"");
    }
    while (reader_.next()) {
        const std::string_view key = reader_.keyword();
        // *END* counts only when it is alone on its line; with more words it goes on to
        // parseChange, which refuses it as an unknown change.
        if (key == "*END*" && reader_.views().size() == 1) {
            return std::move(eco_);
        }
        Result<void> r = key == "*FROM*" ? parseTool(eco_.from)
                         : key == "*TO*" ? parseTool(eco_.to)
                                         : parseChange();
        if (!r) {
            return Error{r.error()};
        }
    }
    // The loop also ends when the reader itself failed; that fault is reported in preference to
    // the missing *END*.
    if (reader_.failed()) {
        return reader_.fault();
    }
    return reader_.error("the file ends without *END*");
}

// *FROM* and *TO*: once each, before the changes.
Result<void> EcoParser::parseTool(std::optional<std::string>& tool) {
    const std::string key(reader_.keyword());
    if (reader_.views().size() != 2) {
        return reader_.error("expected \"" + key + " <tool>\"");
    }
    // *TO* may stand before *FROM*, as each call looks only at its own tool and at the changes.
    if (tool || !eco_.changes.empty()) {
        return reader_.error(key + " is given twice or after a change");
    }
    tool = std::string(reader_.views()[1]);
    return {};
}

Result<void> EcoParser::parseChange() {
    std::optional<EcoKind> kind = ecoKindOf(reader_.keyword());
    if (!kind) {
        return reader_.error("unknown change \"" + std::string(reader_.keyword()) + "\"");
    }
    const auto& w = reader_.views();
    EcoChange change{*kind, std::vector<std::string>(w.begin() + 1, w.end()), reader_.line()};
    if (Result<void> r = checkChangeForm(change); !r) {
        return reader_.error(r.error());
    }
    eco_.changes.push_back(std::move(change));
    return {};
}

}  // namespace

Result<Eco> parseEco(std::string_view text, std::string_view fileName) {
    return EcoParser(text, fileName).parse();
}

Result<Eco> readEco(const std::string& path) {
    Result<std::string> text = loadTextFile(path);
    if (!text) {
        return Error{text.error()};
    }
    // The Eco holds strings of its own, so it can outlive the text loaded here.
    return parseEco(text.value(), path);
}

std::string writeEco(const Eco& eco) {
    std::string text(kEcoHeader);
    text += '\n';
    if (eco.from) {
        appendLine(text, "", {"*FROM*", *eco.from});
    }
    if (eco.to) {
        appendLine(text, "", {"*TO*", *eco.to});
    }
    // ecoLineOf works out line numbers from this layout, one line per change after the tools, so
    // the two must be changed together.
    for (const EcoChange& change : eco.changes) {
        text += describeChange(change);
        text += '\n';
    }
    text += "*END*\n";
    return text;
}

}  // namespace qv::designdata
