/*
 * Describes each kind of change by one table row holding its keyword, the kinds of its operands
 * and its usage text. Keyword lookup runs both ways over that table, checkChangeForm tests
 * operands against the row's letters, and describeChange and ecoLineOf supply the text and line
 * number for messages. No design is consulted here, so a change that passes can still fail when it
 * is applied.
 */
#include "designdata/Eco.h"

#include "designdata/AsciiDesign.h"
#include "designdata/Names.h"
#include "designdata/Numbers.h"
#include "designdata/Words.h"

namespace qv::designdata {
namespace {

// Operand kinds, one letter each: n name, v value (any text), p pin, g gate letter,
// d decimal, s side, a rotation.
struct EcoForm {
    EcoKind kind;
    std::string_view keyword;
    // One letter per operand, so the length is also the required count: "np" asks for two words, a
    // name and then a pin.
    std::string_view operands;
    std::string_view usage;
};

constexpr EcoForm kForms[] = {
    {EcoKind::RenPart, "RENPART", "nn", "<old> <new>"},
    {EcoKind::ChgPart, "CHGPART", "nn", "<refdes> <part type>"},
    {EcoKind::ChgDecal, "CHGDECAL", "nn", "<refdes> <decal>"},
    {EcoKind::AddPart, "ADDPART", "nnn", "<refdes> <part type> <decal>"},
    {EcoKind::DelPart, "DELPART", "n", "<refdes>"},
    {EcoKind::AddNet, "ADDNET", "n", "<net>"},
    {EcoKind::DelNet, "DELNET", "n", "<net>"},
    {EcoKind::RenNet, "RENNET", "nn", "<old> <new>"},
    {EcoKind::Connect, "CONNECT", "np", "<net> <refdes>.<pin>"},
    {EcoKind::Disconnect, "DISCONNECT", "np", "<net> <refdes>.<pin>"},
    {EcoKind::SwapPin, "SWAPPIN", "pp", "<refdes>.<pin> <refdes>.<pin>"},
    {EcoKind::SwapGate, "SWAPGATE", "ngg", "<refdes> <gate> <gate>"},
    {EcoKind::SetAttr, "SETATTR", "nnv", "<refdes> <name> <value>"},
    {EcoKind::DelAttr, "DELATTR", "nn", "<refdes> <name>"},
    {EcoKind::Place, "PLACE", "nddsa", "<refdes> <x> <y> TOP|BOTTOM <rotation>"},
    {EcoKind::Unplace, "UNPLACE", "n", "<refdes>"},
};

const EcoForm& formOf(EcoKind kind) {
    for (const EcoForm& f : kForms) {
        if (f.kind == kind) {
            return f;
        }
    }
    // Not reached for the enumerators of EcoKind, as each has its row above. A new kind needs a
    // row too, or it would be treated as RENPART.
    return kForms[0];
}

bool operandFits(char kind, const std::string& word) {
    switch (kind) {
        case 'n':
            return isName(word);
        case 'v':
            return !hasLineFeed(word);
        case 'p':
            return !hasLineFeed(word) && parsePinRef(word).has_value();
        case 'g':
            return gateIndex(word).has_value();
        case 'd':
            return parseDecimal(word).has_value();
        case 's':
            return word == "TOP" || word == "BOTTOM";
        // Zero is allowed and 360 is not: 359.5 fits, while 360 and -90 are refused.
        case 'a': {
            std::optional<double> angle = parseDecimal(word);
            return angle && *angle >= 0 && *angle < 360;
        }
    }
    return false;
}

}  // namespace

std::string_view ecoKeyword(EcoKind kind) {
    return formOf(kind).keyword;
}

std::optional<EcoKind> ecoKindOf(std::string_view keyword) {
    for (const EcoForm& f : kForms) {
        if (f.keyword == keyword) {
            return f.kind;
        }
    }
    return std::nullopt;
}

std::string describeChange(const EcoChange& change) {
    std::vector<std::string> words = {std::string(ecoKeyword(change.kind))};
    words.insert(words.end(), change.operands.begin(), change.operands.end());
    return joinWords(words);
}

Result<void> checkChangeForm(const EcoChange& change) {
    const EcoForm& form = formOf(change.kind);
    bool fits = change.operands.size() == form.operands.size();
    // A wrong count makes `fits` false before the loop starts, so both indexes stay in range.
    for (size_t i = 0; fits && i < form.operands.size(); ++i) {
        fits = operandFits(form.operands[i], change.operands[i]);
    }
    if (!fits) {
        return Error{"expected \"" + std::string(form.keyword) + " " + std::string(form.usage) +
                     "\""};
    }
    return {};
}

int ecoLineOf(const Eco& eco, size_t index) {
    if (index < eco.changes.size() && eco.changes[index].line > 0) {
        return eco.changes[index].line;
    }
    return 2 + (eco.from ? 1 : 0) + (eco.to ? 1 : 0) + static_cast<int>(index);
}

}  // namespace qv::designdata
