// Reading one part type item into a record: the grammar and every check, in the order the
// problems are reported. Storing and logging live in PartTypesReader.cpp.

#include <algorithm>
#include <bitset>
#include <string>
#include <string_view>

#include "libimport/LineScanner.h"
#include "libimport/PartTypesReader.h"
#include "libtext/LibrarySection.h"
#include "libtext/Units.h"

namespace qv::libimport {

namespace {

// Catalogue messages of the grammar's checks.
enum : int {
    kMsgBadHeader = 81,
    kMsgBadGateLine = 82,
    kMsgPinTokenNotNumber = 83,
    kMsgSignalPinFields = 84,
    kMsgGateCount = 87,
    kMsgGatePinCount = 88,
    kMsgNameTooLong = 90,
    kMsgDecalTooLong = 91,
    kMsgSignalNameTooLong = 94,
    kMsgSignalPinCount = 189,
    kMsgPinNumber = 191,
    kMsgDimensionRange = 194,
    kMsgSignalPinTwice = 198,
    kMsgSwapGatesDiffer = 203,
    kMsgPinTwiceInGate = 204,
    kMsgAlphaTooLong = 605,
    kMsgAlphaTwice = 606,
    kMsgAlphaCount = 607,
    kMsgPinType = 941,
    kMsgDimensionNotNumber = 1211,
    kMsgEndOfFile = 1614,
};

// How much of each kind of line is upper-cased before it is scanned.
constexpr std::size_t kShortUpperCase = 80;
constexpr std::size_t kLongUpperCase = 256;
// The width limit cuts inside a word: from "123456789012" the dimension takes "12345678901", and
// the "2" left over is scanned as the next field.
constexpr std::size_t kMaxDimensionText = 11;

// Parses one item; parsePartType makes a new one for each call. Every step returns kReaderStored
// to let run go on, or a rejection or end of file code that run hands back at once. The record is
// filled along the way, so after any other code it holds only what was read up to the problem.
class Parser {
  public:
    Parser(LineReader& lines, int version, libtext::PartTypeRecord& record, ItemProblem& problem)
        : lines_(lines), version_(version), record_(record), problem_(problem) {}

    int run();

  private:
    int header();
    int attributes(int lineCount);
    int gates(int gateCount);
    int gatePins(int pinCount);
    int signalPins(int count);
    int alphaPinNames(int count);

    // Records problem `message` with the current line; returns kReaderRejected.
    int fail(int message, std::vector<ProblemValue> values = {});
    // The file ended inside the item; logged with message 1614 unless quiet.
    int endOfFile(bool quiet = false);

    // The next non-blank line, with its first `upper` characters upper-cased; false at end of
    // file.
    bool next(std::size_t upper);

    static char gateLetter(int gate) { return static_cast<char>('A' + gate); }

    LineReader& lines_;
    int version_;
    libtext::PartTypeRecord& record_;
    ItemProblem& problem_;
    // A view into the reader's own buffer, which the next read overwrites. Text that has to
    // outlive the line must be copied before next is called.
    std::string_view line_;
};

// Blank lines are skipped, so a blank line inside an item does not end it, and line_ holds at
// least one character afterwards; attributes relies on that when it calls front(). The
// upper-casing is done in the reader's buffer, so a line reported by fail shows it too.
bool Parser::next(std::size_t upper) {
    auto line = lines_.readLine();
    if (!line) {
        return false;
    }
    upperCasePrefix(lines_.currentData(), line->size(), upper);
    line_ = lines_.current();
    return true;
}

int Parser::fail(int message, std::vector<ProblemValue> values) {
    problem_.message = message;
    problem_.values = std::move(values);
    problem_.withLine = true;
    // Copied rather than viewed, because the problem outlives the reader's buffer.
    problem_.line = std::string(lines_.current());
    return kReaderRejected;
}

// The item name set by run stays in the problem. Quiet leaves message 0 there, while the return
// code is the same in both cases.
int Parser::endOfFile(bool quiet) {
    problem_.message = quiet ? 0 : kMsgEndOfFile;
    problem_.values.clear();
    problem_.withLine = false;
    problem_.line.clear();
    return kReaderEndOfFile;
}

// The caller has already read the header line, so parsing starts at the reader's current line and
// not with next. The parts then follow in file order: attributes, gates, signal pins, alphanumeric
// pin names. Each count comes from the header, so a wrong count makes the following lines be read
// as the wrong kind.
int Parser::run() {
    problem_ = ItemProblem{};
    // The header and its counts.
    upperCasePrefix(lines_.currentData(), lines_.current().size(), kShortUpperCase);
    line_ = lines_.current();
    LineScanner scan(line_);
    std::string_view name, decalList, unit;
    int fields = 0;
    for (std::string_view* field : {&name, &decalList, &unit}) {
        auto w = scan.word();
        if (!w) {
            break;
        }
        *field = *w;
        ++fields;
    }
    // Set before the first check, so that a rejected header can still be reported under its name.
    problem_.itemName = std::string(name);
    if (fields < 3 || unit.size() != 1 || (unit[0] != 'I' && unit[0] != 'M')) {
        return fail(kMsgBadHeader);
    }
    // The unit goes to the text library as well as to the record. This has to precede signalPins,
    // whose calls to parseDimension and formatDimension pass no unit.
    libtext::setUnitFromLetter(unit[0]);
    record_.units = unit[0];

    // Fields 4 to 10 may be missing from the end; the first that does not scan ends them.
    std::string_view family = "UND";
    std::int16_t numbers[6] = {0, 0, 0, 0, 0, 0};
    // With "TTL 2 4 1 0" the family is TTL, followed by 2 attribute lines, 4 gates, 1 signal pin
    // and no alphanumeric names; the last two fields stay 0. The family takes four characters at
    // most, and anything left of a longer word stops the numbers.
    if (auto f = scan.word(4)) {
        family = *f;
        for (auto& n : numbers) {
            auto v = scan.shortNumber();
            if (!v) {
                break;
            }
            n = *v;
        }
    }
    const std::int16_t attributeField = numbers[0];
    const std::int16_t gateCount = numbers[1];
    const std::int16_t signalPinCount = numbers[2];
    const std::int16_t alphaPinCount = numbers[3];

    if (name.size() > libtext::kMaxItemName) {
        return fail(kMsgNameTooLong);
    }
    record_.setName(name);
    record_.setLogicFamily(family);
    record_.headerField9 = static_cast<std::uint8_t>(numbers[4] & 0xff);
    record_.headerField10 = numbers[5];

    // The three counts are checked before any further line is read, since they drive the loops
    // below. A count of 40000 arrives as -25536 in its 16-bit field and is refused by the test for
    // negative values.
    if (gateCount < 0 || gateCount > libtext::kMaxGates) {
        return fail(kMsgGateCount, {static_cast<long>(gateCount)});
    }
    if (signalPinCount < 0 || signalPinCount > libtext::kMaxSignalPins) {
        return fail(kMsgSignalPinCount, {static_cast<long>(signalPinCount)});
    }
    if (alphaPinCount < 0 || alphaPinCount > libtext::kMaxAlphaPins) {
        return fail(kMsgAlphaCount, {static_cast<long>(alphaPinCount)});
    }

    // Decal names: up to 16, the list ending early at an empty name. A name too long for its
    // field is measured where it stands and never copied.
    std::string_view list = decalList;
    // Kept apart because list shrinks in the loop, while the message for a too long name carries
    // the first name of the list.
    std::string_view firstDecal = list.substr(0, list.find(':'));
    for (int i = 0; i < libtext::kMaxDecals; ++i) {
        std::size_t colon = list.find(':');
        // For "DIP14:SO14" the first pass takes DIP14 and removes six characters; the second finds
        // no colon, takes the whole rest and ends the loop after adding it. A trailing colon
        // leaves an empty name, which ends the list without an error.
        std::string_view decal = list.substr(0, colon);
        if (decal.empty()) {
            break;
        }
        if (decal.size() > libtext::kMaxItemName) {
            return fail(kMsgDecalTooLong, {std::string(firstDecal)});
        }
        record_.addDecalName(decal);
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }

    // Only the low 8 bits of the attribute count, as a signed number: 128 and up mean none.
    int attributeLines = static_cast<std::int8_t>(attributeField & 0xff);
    // A field of 200 has become -56 here, so no attribute line is read; 258 has become 2.
    if (int r = attributes(attributeLines); r != kReaderStored) {
        return r;
    }
    if (int r = gates(gateCount); r != kReaderStored) {
        return r;
    }
    if (int r = signalPins(signalPinCount); r != kReaderStored) {
        return r;
    }
    return alphaPinNames(alphaPinCount);
}

int Parser::attributes(int lineCount) {
    for (int i = 0; i < lineCount; ++i) {
        // Nothing is upper-cased here, so attribute names and values keep their case.
        if (!next(0)) {
            return endOfFile();
        }
        // Only the first line can be the "@" text, and it counts as one of the lineCount lines. A
        // later line starting with "@" is read as an ordinary attribute.
        if (i == 0 && line_.front() == '@') {
            // line_ looks into the same buffer, so it shows the upper-cased text without being set
            // again.
            upperCasePrefix(lines_.currentData(), line_.size(), kLongUpperCase);
            if (record_.setAtLineText(line_.substr(1)) != libtext::RecordFill::Ok) {
                return fail(kMsgAtTextTooLong);
            }
            continue;
        }
        std::string attrName;
        std::string_view value;
        if (version_ == 3) {
            if (line_.front() == '"') {
                // A quoted name, "" standing for one quote; an unmatched quote runs to the end.
                std::size_t pos = 1;
                // The line "A ""B"" C" 5 gives the name A "B" C and the value 5: each doubled
                // quote adds one quote, and the single one after C closes the name.
                while (pos < line_.size()) {
                    if (line_[pos] == '"') {
                        if (pos + 1 < line_.size() && line_[pos + 1] == '"') {
                            attrName += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    attrName += line_[pos++];
                }
                while (pos < line_.size() && (line_[pos] == ' ' || line_[pos] == '\t')) {
                    ++pos;
                }
                value = line_.substr(pos);
            } else {
                // Without an opening quote the whole line is the name and the value stays empty.
                attrName = std::string(line_);
            }
        } else {
            // The first colon splits the line, so "!Cost:5:2" gives the name Cost and the value
            // 5:2. Without a colon the whole line is the name.
            std::size_t colon = line_.find(':');
            std::string_view n = line_.substr(0, colon);
            if (colon != std::string_view::npos) {
                value = line_.substr(colon + 1);
            }
            if (!n.empty() && n.front() == '!') {
                n.remove_prefix(1);
            }
            attrName = std::string(n);
        }
        // A long name is cut and not rejected, so names that differ only beyond the limit become
        // equal.
        if (attrName.size() > static_cast<std::size_t>(libtext::kMaxAttributeName)) {
            attrName.resize(libtext::kMaxAttributeName);
        }
        if (record_.addAttribute(attrName, value) != libtext::RecordFill::Ok) {
            return fail(kMsgAttributeAreaFull);
        }
    }
    return kReaderStored;
}

// Reads each gate line and then the pins of that gate. Every gate that passes adds exactly one
// entry, the one with pin count -1 included, so g is also its index in record_.gates. This holds
// only when the record comes in without gates.
int Parser::gates(int gateCount) {
    for (int g = 0; g < gateCount; ++g) {
        if (!next(kShortUpperCase)) {
            return endOfFile();
        }
        // The three forms in turn; each must give all its fields.
        std::string_view names;
        std::optional<std::int16_t> swap, pins;
        bool sBlock = false;
        {
            // Each form gets a new scanner, because a failed attempt has already moved past some
            // fields. A field is scanned only if the one before it was found, so pins alone tells
            // whether the form matched. "G:A:B 1 4" gives the names A:B, swap class 1 and 4 pins.
            LineScanner s(line_);
            if (s.literal("G:")) {
                auto n = s.word();
                swap = n ? s.shortNumber() : std::nullopt;
                pins = swap ? s.shortNumber() : std::nullopt;
                // Names are taken only once the whole form has matched; the other two forms carry
                // none and must find the list empty.
                if (pins) {
                    names = *n;
                }
            }
        }
        if (!pins) {
            LineScanner s(line_);
            swap = s.literal("G") ? s.shortNumber() : std::nullopt;
            pins = swap ? s.shortNumber() : std::nullopt;
        }
        if (!pins) {
            LineScanner s(line_);
            // The number after S must be there for the form to match, but it is not stored: "S 2
            // 3" opens a gate of 3 pins with swap type 255.
            swap = s.literal("S") ? s.shortNumber() : std::nullopt;
            pins = swap ? s.shortNumber() : std::nullopt;
            sBlock = true;
        }
        if (!pins) {
            return fail(kMsgBadGateLine);
        }
        // A pin count of -1 is a gate entry of its own: no names are taken and no pin lines are
        // read for it, so the next line read belongs to the next gate. It has to be tested before
        // the range check, which would refuse it.
        if (*pins == -1) {
            record_.addGate(-1, 0);
            continue;
        }
        if (*pins < 0 || *pins > libtext::kMaxPins) {
            return fail(kMsgGatePinCount, {ProblemLetter{gateLetter(g)}, static_cast<long>(*pins)});
        }
        // A G line keeps the low 8 bits of its swap number, so 258 is class 2.
        std::uint8_t swapType = sBlock ? 255 : static_cast<std::uint8_t>(*swap & 0xff);
        // The gate has to be added before its names and pins, since addGateName and addPin are
        // given no gate number.
        if (record_.addGate(*pins, swapType) != libtext::RecordFill::Ok) {
            return fail(kMsgTooManyPins, {ProblemLetter{gateLetter(g)}, static_cast<long>(*pins)});
        }
        // Gate names: up to four; an empty or too long name ends the list quietly.
        for (int i = 0; i < libtext::kMaxGateNames && !names.empty(); ++i) {
            std::size_t colon = names.find(':');
            std::string_view n = names.substr(0, colon);
            if (n.empty() || n.size() > libtext::kMaxItemName) {
                break;
            }
            record_.addGateName(n);
            names = colon == std::string_view::npos ? std::string_view{} : names.substr(colon + 1);
        }
        if (int r = gatePins(*pins); r != kReaderStored) {
            return r;
        }
        // Gates of one swap class must be alike, pin for pin.
        const libtext::GateEntry& gate = record_.gates[g];
        // Types 0 and 255 are left out of the comparison, so such gates may differ freely. The
        // check needs the pins of this gate in the record and therefore comes after gatePins.
        if (gate.swapType != 0 && gate.swapType != 255) {
            // The pins of all gates stand in one list, so each gate is compared from its own
            // starting index.
            int start = record_.pinStart(g);
            for (int h = 0; h < g; ++h) {
                const libtext::GateEntry& other = record_.gates[h];
                if (other.swapType != gate.swapType) {
                    continue;
                }
                bool same = other.pinCount == gate.pinCount;
                int otherStart = record_.pinStart(h);
                for (int p = 0; same && p < gate.pinCount; ++p) {
                    // Only the pin swap numbers are compared, in file order: 1, 1, 2 and 1, 2, 1
                    // differ. Pin numbers, types and names may be different.
                    same = record_.pins[start + p].pinSwap == record_.pins[otherStart + p].pinSwap;
                }
                if (!same) {
                    return fail(kMsgSwapGatesDiffer,
                                {ProblemLetter{gateLetter(g)}, ProblemLetter{gateLetter(h)}});
                }
            }
        }
    }
    return kReaderStored;
}

int Parser::gatePins(int pinCount) {
    // The gate was opened just before and gets its pins only here: the pin numbers it holds
    // are those seen below, which spares a search of the gate for every pin.
    std::bitset<libtext::kMaxPinNumber + 1> inGate;
    // Starts empty, so the first pin comes from a new line and never from the rest of the gate
    // line. Pins may spread over any number of lines, but what is left on the line after the last
    // pin is dropped, since the next gate starts with a new line as well.
    LineScanner tokens("");
    for (int p = 0; p < pinCount; ++p) {
        std::optional<std::string_view> token;
        while (!(token = tokens.word())) {
            if (!next(kShortUpperCase)) {
                return endOfFile();
            }
            tokens = LineScanner(line_);
        }
        // "3.1.U.CLK" is pin 3 with swap number 1, type U and the name CLK, while "3" alone keeps
        // swap 0, type U and no name. The first part that does not scan ends the token quietly,
        // and the defaults stand for the rest.
        LineScanner t(*token);
        auto number = t.shortNumber();
        if (!number) {
            return fail(kMsgPinTokenNotNumber);
        }
        std::int16_t pinSwap = 0;
        char type = 'U';
        std::string_view pinName;
        if (t.literal('.')) {
            if (auto s = t.shortNumber()) {
                pinSwap = *s;
                if (t.literal('.')) {
                    if (auto c = t.character()) {
                        type = *c;
                        if (t.literal('.')) {
                            // The token holds no blanks, so the name is all that remains of it,
                            // further dots included.
                            if (auto n = t.word()) {
                                pinName = *n;
                            }
                        }
                    }
                }
            }
        }
        // Must come before the bitset is used: a number outside the range would make test throw,
        // and a negative one would turn into a huge index.
        if (*number < 1 || *number > libtext::kMaxPinNumber) {
            return fail(kMsgPinNumber, {static_cast<long>(*number)});
        }
        // The bitset covers this gate only, so the same number in another gate is not noticed
        // here.
        if (inGate.test(static_cast<std::size_t>(*number))) {
            return fail(kMsgPinTwiceInGate, {static_cast<long>(*number)});
        }
        if (!libtext::isPinTypeLetter(type)) {
            return fail(kMsgPinType, {static_cast<long>(*number),
                                      static_cast<long>(static_cast<unsigned char>(type))});
        }
        if (record_.addPin(*number, static_cast<std::uint8_t>(pinSwap & 0xff), type, pinName) !=
            libtext::RecordFill::Ok) {
            return fail(kMsgPinNameAreaFull, {static_cast<long>(*number)});
        }
        inGate.set(static_cast<std::size_t>(*number));
    }
    return kReaderStored;
}

int Parser::signalPins(int count) {
    for (int i = 0; i < count; ++i) {
        if (!next(kLongUpperCase)) {
            // Unlike the other parts of an item, the file ending here sets no message.
            return endOfFile(true);
        }
        LineScanner s(line_);
        std::optional<std::int16_t> number;
        std::optional<std::string_view> dimensionText, signal;
        if (s.literal("SIGPIN")) {
            // Each field is scanned only if the one before it was found, so signal alone shows
            // whether the line is complete.
            number = s.shortNumber();
            dimensionText = number ? s.word(kMaxDimensionText) : std::nullopt;
            signal = dimensionText ? s.word() : std::nullopt;
        }
        if (!signal) {
            return fail(kMsgSignalPinFields);
        }
        std::int32_t dimension = 0;
        // The dimension text is judged before the pin number is, so a line wrong in both is
        // reported for its dimension.
        if (libtext::parseDimension(*dimensionText, dimension) != libtext::kDimensionValid) {
            return fail(kMsgDimensionNotNumber, {std::string(*dimensionText)});
        }
        if (*number < 1 || *number > libtext::kMaxPinNumber) {
            return fail(kMsgPinNumber, {static_cast<long>(*number)});
        }
        if (dimension < 0 || dimension > libtext::kMaxSignalDimension) {
            return fail(kMsgDimensionRange,
                        {static_cast<long>(*number), libtext::formatDimension(dimension)});
        }
        if (signal->size() > static_cast<std::size_t>(libtext::kMaxSignalName)) {
            return fail(kMsgSignalNameTooLong, {std::string(*signal)});
        }
        // Looks among the signal pins only; a number that a gate pin also uses is not compared
        // here.
        if (record_.hasSignalPin(*number)) {
            return fail(kMsgSignalPinTwice, {static_cast<long>(*number)});
        }
        record_.addSignalPin(*number, dimension, *signal);
    }
    return kReaderStored;
}

// Takes names word by word across as many lines as needed, starting on a new line; with a count of
// 0 no line is read.
int Parser::alphaPinNames(int count) {
    LineScanner tokens("");
    for (int i = 0; i < count; ++i) {
        std::optional<std::string_view> token;
        while (!(token = tokens.word())) {
            if (!next(kLongUpperCase)) {
                return endOfFile();
            }
            tokens = LineScanner(line_);
        }
        if (token->size() > static_cast<std::size_t>(libtext::kMaxAlphaPinName)) {
            return fail(kMsgAlphaTooLong, {std::string(*token)});
        }
        // The line has been upper-cased by now, so "a1" after "A1" is the same name and is
        // rejected.
        if (record_.hasAlphaPinName(*token)) {
            return fail(kMsgAlphaTwice, {std::string(*token)});
        }
        record_.addAlphaPinName(*token);
    }
    return kReaderStored;
}

}  // namespace

// The record should come in empty, since the parser only adds gates and pins and finds them again
// by index from 0. After a rejection the reader still stands on the line that caused it.
int parsePartType(LineReader& lines, int fileVersion, libtext::PartTypeRecord& record,
                  ItemProblem& problem) {
    return Parser(lines, fileVersion, record, problem).run();
}

}  // namespace qv::libimport
