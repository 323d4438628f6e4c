/*
 * Writes part type definitions as the text of a layout library file. For each definition
 * ItemBuilder fills a binary record, formatPartType turns the record into an item, and readBack
 * parses that item again and compares the two records in encoded form. Only an item that comes
 * back the same is added to the text; otherwise an error is reported and the next definition
 * follows. The two records are reused for all definitions, and the unit mode of libtext is shared
 * state that is put back after use.
 */
#include "outside/TroxPartTypes.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/MessageCatalogue.h"
#include "designdata/Numbers.h"
#include "libimport/LineReader.h"
#include "libimport/PartTypesReader.h"
#include "libimport/PartTypesWriter.h"
#include "libtext/PartTypeRecord.h"
#include "libtext/RecordEncoding.h"
#include "libtext/Units.h"

namespace qv::outside {

using designdata::PartTypeDefinition;
using libtext::PartTypeRecord;
using libtext::RecordFill;

namespace {

// Most attribute lines an item can announce: the count is read as a signed 8-bit number.
constexpr size_t kMaxAttributes = 127;

// The reader upper-cases the header, pin token and signal lines before it scans them; the
// record is filled with what reading gives, so that the text reads back as the record.
std::string upper(std::string_view text) {
    // Only ASCII letters change and the length stays, so a length test gives the same answer
    // before and after upper-casing.
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// A field that the reader scans as one blank-separated word: printable ASCII without blanks.
bool isTroxWord(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        // Bytes above 127 are refused either way: as a signed char they are negative and fall
        // under the first test, as an unsigned one they exceed '~'.
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

// "1" to "2048" without leading zeros.
std::optional<int> numericPin(const std::string& number) {
    // At most four digits keep std::stoi within range. "0" and "007" are refused here, "2049" by
    // the range test below.
    if (number.empty() || number[0] == '0' || number.size() > 4) {
        return std::nullopt;
    }
    for (char c : number) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    int value = std::stoi(number);
    if (value < 1 || value > libtext::kMaxPinNumber) {
        return std::nullopt;
    }
    return value;
}

const char* fillText(RecordFill fill) {
    switch (fill) {
        case RecordFill::Full:
            return "more than the library holds";
        case RecordFill::TooLong:
            return "too long or empty";
        case RecordFill::Invalid:
            return "not valid";
        case RecordFill::Duplicate:
            return "given twice";
        case RecordFill::Ok:
            break;
    }
    return "";
}

// Builds the record of one part type; every problem is reported, false when any is an error.
class ItemBuilder {
  public:
    // Expects a cleared record, since decals, gates and pins are added to what it already holds.
    ItemBuilder(const PartTypeDefinition& definition, PartTypeRecord& record, ProblemReport& report)
        : d_(definition), r_(record), report_(report) {}

    bool build();

  private:
    // Does not stop the build by itself, so one run can report several problems of a part type.
    void fail(const std::string& text) {
        report_.error("part type " + d_.name + " cannot be written to the library file: " + text);
        ok_ = false;
    }
    // Leaves ok_ alone: the part type is still written, without the dropped piece.
    void drop(const std::string& text) {
        report_.warning("part type " + d_.name + ": " + text +
                        "; it is left out of the library file");
    }
    void check(RecordFill fill, const std::string& what) {
        if (fill != RecordFill::Ok) {
            fail(what + " is " + fillText(fill));
        }
    }
    // On false the error has already been reported, so the caller only has to skip the piece.
    bool word(const std::string& what, const std::string& text, size_t maxLength) {
        if (!isTroxWord(text)) {
            fail(what + " \"" + text + "\" holds a blank or a character outside printable ASCII");
            return false;
        }
        if (text.size() > maxLength) {
            fail(what + " \"" + text + "\" is longer than " + std::to_string(maxLength) +
                 " characters");
            return false;
        }
        return true;
    }
    void attributes();
    void pinNumbering();
    void gates();
    void signals();

    const PartTypeDefinition& d_;
    PartTypeRecord& r_;
    ProblemReport& report_;
    // Cleared by fail and never set again within a build.
    bool ok_ = true;
    std::unordered_map<std::string, int> number_;  // pin number -> the number in the file
    // Upper-cased names in file order: entry i belongs to file pin number i + 1. Stays empty when
    // all pin numbers are numeric.
    std::vector<std::string> alphaNames_;
};

// The order of the steps matters: the units must be set before signals() converts dimensions, and
// pinNumbering() must fill number_ before gates() and signals() look pins up in it.
bool ItemBuilder::build() {
    if (word("its name", d_.name, 40)) {
        check(r_.setName(upper(d_.name)), "its name");
    }
    r_.units = d_.units == designdata::Units::Millimetres ? 'M' : 'I';
    // Cut to three characters first, so "CMOS" is stored as "CMO" and a long family name is no
    // error.
    const std::string family = upper(d_.family.substr(0, 3));
    if (word("its logic family", family, 3)) {
        r_.setLogicFamily(family);
    }
    for (const std::string& decal : d_.decals) {
        if (word("decal", decal, 40)) {
            check(r_.addDecalName(upper(decal)), "decal " + decal);
        }
    }
    attributes();
    pinNumbering();
    // After a failure number_ may lack pins, and looking up a missing one would quietly give 0, so
    // nothing that uses it runs.
    if (ok_) {
        gates();
        signals();
        for (const std::string& name : alphaNames_) {
            check(r_.addAlphaPinName(name), "alphanumeric pin " + name);
        }
    }
    return ok_;
}

void ItemBuilder::attributes() {
    // Counts the attributes stored, not those seen, so a dropped one takes no place among the 127.
    size_t written = 0;
    for (const designdata::Attribute& a : d_.attributes) {
        const std::string what = "attribute \"" + a.name + "\"";
        const std::string_view v = a.value;
        if (a.name.find('\x01') != std::string::npos || a.value.find('\x01') != std::string::npos ||
            a.name.size() > static_cast<size_t>(libtext::kMaxAttributeName)) {
            drop(what + " has a name longer than 255 characters or a byte 1");
        } else if (!v.empty() &&
                   (libimport::isTrimmedByte(v.front()) || libimport::isTrimmedByte(v.back()))) {
            // Such bytes are trimmed in reading, so the value would come back changed. The test
            // for an empty value stands first because front() and back() need a character.
            drop(what + " has a value that begins or ends with a blank or a byte above 127");
        } else if (written == kMaxAttributes) {
            drop(what + " is one more than the 127 attributes an item can have");
        } else if (r_.addAttribute(a.name, a.value) != RecordFill::Ok) {
            drop(what + " does not fit the 32768 bytes of an item's attributes");
        } else {
            ++written;
        }
    }
}

// Pin numbers of 1 to 2048 stand as they are. Other pin numbers are alphanumeric pins: the
// part type's pins (gates in order, then signal pins) are numbered 1, 2, ... in the file, and
// the alphanumeric names list their own numbers in that order.
void ItemBuilder::pinNumbering() {
    // The order is fixed here, gates before signal pins, because a position in this list becomes
    // the file's number of an alphanumeric pin.
    std::vector<std::string> numbers;
    for (const designdata::GateDefinition& g : d_.gates) {
        for (const designdata::PinDefinition& p : g.pins) {
            numbers.push_back(p.number);
        }
    }
    for (const designdata::SignalDefinition& s : d_.signals) {
        numbers.push_back(s.number);
    }
    // A single pin that is not numeric makes all of them alphanumeric: pins 5, 6 and EP are
    // numbered 1, 2 and 3 in the file, with "5", "6" and "EP" as their names. A part type without
    // pins counts as numeric.
    bool numeric = true;
    for (const std::string& n : numbers) {
        numeric = numeric && numericPin(n).has_value();
    }
    if (numeric) {
        for (const std::string& n : numbers) {
            // The value is present, because the loop above has tested every number.
            number_[n] = *numericPin(n);
        }
        return;
    }
    if (numbers.size() > static_cast<size_t>(libtext::kMaxAlphaPins)) {
        fail("it has more than 2048 alphanumeric pins");
        return;
    }
    // Holds upper-cased names, so pins a1 and A1 clash: the record would store the same name for
    // both.
    std::set<std::string> seen;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const std::string name = upper(numbers[i]);
        if (!word("alphanumeric pin", numbers[i], libtext::kMaxAlphaPinName)) {
            continue;
        }
        if (!seen.insert(name).second) {
            fail("alphanumeric pin " + numbers[i] + " is the same as another in upper case");
            continue;
        }
        // A refused name puts these numbers out of step with alphaNames_, but the failure has
        // cleared ok_ and build then uses neither.
        number_[numbers[i]] = static_cast<int>(i + 1);
        alphaNames_.push_back(name);
    }
}

void ItemBuilder::gates() {
    for (size_t g = 0; g < d_.gates.size(); ++g) {
        const designdata::GateDefinition& gate = d_.gates[g];
        // Used in messages only; the record gets its gates by order.
        const std::string letter(1, static_cast<char>('A' + g));
        // Tested before the cast below, so that the count fits its 16-bit argument.
        if (gate.pins.size() > static_cast<size_t>(libtext::kMaxPins)) {
            fail("gate " + letter + " has more than 2048 pins");
            return;
        }
        check(r_.addGate(static_cast<std::int16_t>(gate.pins.size()),
                         static_cast<std::uint8_t>(gate.swapType)),
              "gate " + letter);
        // addPin is not told which gate it fills, so pins must directly follow the addGate of
        // their own gate, and a refused gate ends the work.
        if (!ok_) {
            return;
        }
        for (const designdata::PinDefinition& p : gate.pins) {
            const std::string name = upper(p.name);
            if (!word("the name of pin " + p.number, p.name, libtext::kPinNameAreaSize)) {
                return;
            }
            // The record gets the pin's number in the file, while the message names the pin as the
            // definition does.
            check(r_.addPin(static_cast<std::int16_t>(number_[p.number]),
                            static_cast<std::uint8_t>(p.pinSwap), p.type, name),
                  "pin " + p.number);
            if (!ok_) {
                return;
            }
        }
    }
}

void ItemBuilder::signals() {
    // The unit mode is global and decides how toInternal converts, so it is set to the record's
    // unit for the loop and restored after it. A failing signal pin therefore uses continue; a
    // return inside the loop would leave the mode changed.
    const int savedMode = libtext::getUnitMode();
    libtext::setUnitFromLetter(r_.units);
    for (const designdata::SignalDefinition& s : d_.signals) {
        const std::int32_t dimension = libtext::toInternal(s.dimension);
        // The limit is compared after conversion, so it holds alike for dimensions in mils and in
        // millimetres.
        if (dimension == libtext::kOutOfRange || dimension < 0 ||
            dimension > libtext::kMaxSignalDimension) {
            fail("the dimension " + designdata::formatDecimal(s.dimension) + " of signal pin " +
                 s.number + " is more than 250 mils");
            continue;
        }
        if (word("signal", s.signal, libtext::kMaxSignalName)) {
            check(r_.addSignalPin(static_cast<std::int16_t>(number_[s.number]), dimension,
                                  upper(s.signal)),
                  "signal pin " + s.number);
        }
    }
    libtext::setUnitMode(savedMode);
}

// What reading the item back as the only one of a version 3 file gives.
struct ReadBack {
    // Stays false on every early way out, so only a completed comparison can set it.
    bool same = false;
    libimport::ItemProblem problem;  // message 0 when the item was read without a problem
};

// `parsed` is a cleared record to read into.
ReadBack readBack(const std::string& item, PartTypeRecord& expected, PartTypeRecord& parsed) {
    ReadBack out;
    // fmemopen takes a writable buffer, hence the copy. It is declared before `file` so that it
    // outlives the stream.
    std::string text = item;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fmemopen(text.data(), text.size(), "r"),
                                                         &std::fclose);
    if (!file) {
        return out;
    }
    // Saved so that whatever unit mode reading the item sets does not reach the caller.
    const int savedMode = libtext::getUnitMode();
    libimport::LineReader lines(file.get());
    // The first line is loaded before the parser starts. The item must then be stored, no line may
    // be left over, and the name must match.
    if (lines.readLine() &&
        libimport::parsePartType(lines, 3, parsed, out.problem) == libimport::kReaderStored &&
        !lines.readLine() && std::string_view(parsed.name.data()) == expected.name.data()) {
        // Both records are encoded under the same key, so the bytes differ only if the contents
        // do; the name has been compared above. A failed encoding counts as a difference.
        const std::string key(expected.name.data());
        std::vector<std::uint8_t> a(libtext::encodedSize(expected));
        std::vector<std::uint8_t> b(libtext::encodedSize(parsed));
        out.same = libtext::encode(expected, key, a) == 0 && libtext::encode(parsed, key, b) == 0 &&
                   a == b;
    }
    libtext::setUnitMode(savedMode);
    return out;
}

}  // namespace

// Returns the text even when part types had to be left out, so the errors in `report` are the only
// sign of an incomplete file. The pointers must not be null, and items follow the order of
// `partTypes`.
std::string writeTroxPartTypes(const std::vector<const PartTypeDefinition*>& partTypes,
                               const std::string& cataloguePath, ProblemReport& report) {
    std::string text = std::string(kTroxPartTypesHeader) + "\n";
    // Maps an upper-cased name to the first definition's name as it was spelled.
    std::unordered_map<std::string, std::string> byUpperName;
    // Two records for every part type, cleared after each: a new record is over 100 KB zeroed
    // whole, which cost more than building and reading back most part types.
    auto record = std::make_unique<PartTypeRecord>();
    auto parsed = std::make_unique<PartTypeRecord>();
    for (const PartTypeDefinition* definition : partTypes) {
        // Clearing at the top of the loop also covers the passes that end early with continue.
        record->clearFilled();
        parsed->clearFilled();
        // The name is entered before the item is built, so a definition that fails later still
        // counts for the clash. With Abc and ABC the second gets a warning that names both, and
        // its item is still built.
        auto [it, fresh] = byUpperName.emplace(upper(definition->name), definition->name);
        if (!fresh) {
            report.warning("part types " + it->second + " and " + definition->name +
                           " are one part type in a layout library, whose names are upper case");
        }
        // The builder has already reported the reasons, so nothing is added here.
        if (!ItemBuilder(*definition, *record, report).build()) {
            continue;
        }
        const std::string item = libimport::formatPartType(*record);
        ReadBack back = readBack(item, *record, *parsed);
        // Two cases are told apart: the parser gave a message number, or the item was read but
        // came back different.
        if (!back.same) {
            std::string why = "it would not read back as it is";
            if (back.problem.message != 0) {
                // The catalogue is opened only for a refusal. If it has no such text, the error
                // shows the word message and the number, for example (message 57).
                std::optional<std::string> message =
                    catalogue::ReadMessageTextFrom(cataloguePath, back.problem.message);
                why = "the library import would refuse it (" +
                      (message ? "\"" + *message + "\"" : std::string("message")) + " " +
                      std::to_string(back.problem.message) + ")";
            }
            report.error("part type " + definition->name +
                         " cannot be written to the library file: " + why);
            continue;
        }
        // Each item is set off from what stands before it by a line feed. Without any item the
        // text is the header, an empty line and *END*.
        text += "\n" + item;
    }
    text += "\n*END*\n";
    return text;
}

}  // namespace qv::outside
