/*
 * Turns a part type record into the lines of an ASCII item and tests such text by reading it
 * again. formatPartType writes header, attributes, gates, signal pins and alphanumeric pins in the
 * order parsePartType takes them, since the header's counts are what tells the reader where one
 * group ends and the next begins. It reports no problem itself: readsBackAs parses the finished
 * text into a new record and compares the encoded bytes, so a value that the text cannot carry
 * shows up there. Both steps touch the process-wide unit mode and put it back.
 */
#include "libimport/PartTypesWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "libimport/LineReader.h"
#include "libimport/PartTypesReader.h"
#include "libtext/RecordEncoding.h"
#include "libtext/Units.h"

namespace qv::libimport {

namespace {

// Token lines stay within the part of a line that reading upper-cases.
constexpr std::size_t kTokenLineWidth = 79;
constexpr std::size_t kMaxDimensionText = 11;

// A field that uses all N characters has no closing NUL, so the search for the end is bounded by
// N. The view points into the field and must not outlive the record.
template <std::size_t N>
std::string_view fieldText(const std::array<char, N>& field) {
    return std::string_view(field.data(), ::strnlen(field.data(), N));
}

// Appends blank-separated tokens as lines of at most kTokenLineWidth characters (a longer
// token has a line of its own).
class TokenLines {
  public:
    explicit TokenLines(std::string& out) : out_(out) {}
    // The last, partly filled line is written here. In the gate loop the object ends with each
    // gate, so that gate's pins are in the text before the next gate line is added.
    ~TokenLines() { flush(); }
    void add(const std::string& token) {
        // The 1 is the blank between tokens: with 74 characters in the line, a token of 4 still
        // fits (79), while one of 5 would make 80 and starts a new line.
        if (!line_.empty() && line_.size() + 1 + token.size() > kTokenLineWidth) {
            flush();
        }
        if (!line_.empty()) {
            line_ += ' ';
        }
        line_ += token;
    }
    void flush() {
        if (!line_.empty()) {
            out_ += line_;
            out_ += '\n';
            line_.clear();
        }
    }

  private:
    std::string& out_;
    std::string line_;
};

// The shortest text of at most 11 characters that reads back as value in the item's unit;
// the value in the unit with most decimals when none does (the check afterwards refuses it).
std::string dimensionText(std::int32_t value, char units) {
    // parseDimension takes no unit and works in the current mode, so the item's unit has to be set
    // before the trials and the caller's mode put back after them.
    const int saved = libtext::getUnitMode();
    libtext::setUnitFromLetter(units);
    const double factor = libtext::unitFactor();
    std::string best;
    // Decimals are added until the text parses back to exactly the stored integer. With a factor
    // of 1000, for example, 2540 is tried as "3" and "2.5", which give other values, and then as
    // "2.54", which is kept.
    for (int precision = 0; precision <= 10; ++precision) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", precision, value / factor);
        std::int32_t back = 0;
        if (std::strlen(text) <= kMaxDimensionText && libtext::parseDimension(text, back) == 0 &&
            back == value) {
            best = text;
            break;
        }
    }
    if (best.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "%.10f", value / factor);
        best = text;
    }
    libtext::setUnitMode(saved);
    return best;
}

// A quote inside the name is doubled so that the reader does not take it for the end: A"B becomes
// "A""B".
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

}  // namespace

std::string formatPartType(const libtext::PartTypeRecord& r) {
    std::string out;
    const bool hasAtLine = r.atLineText[0] != 0;
    std::string decals;
    for (int i = 0; i < std::clamp<int>(r.decalCount, 0, libtext::kMaxDecals); ++i) {
        decals += (i > 0 ? ":" : "") + std::string(fieldText(r.decalNames[i]));
    }
    if (decals.empty()) {
        decals = ":";  // an empty list still takes the header's second field
    }
    // The "@" line is counted as an attribute line, because the reader takes it from the same
    // group: three attributes and an "@" text give a count of 4. The decal names above are joined
    // with colons to remain one header field.
    out += std::string(fieldText(r.name)) + " " + decals + " " + std::string(1, r.units) + " " +
           std::string(fieldText(r.logicFamily)) + " " +
           std::to_string(r.attributeCount + (hasAtLine ? 1 : 0)) + " " +
           std::to_string(r.gateCount) + " " + std::to_string(r.signalPinCount) + " " +
           std::to_string(r.alphaPinCount) + " " + std::to_string(r.headerField9) + " " +
           std::to_string(r.headerField10) + "\n";

    if (hasAtLine) {
        out += "@" + std::string(fieldText(r.atLineText)) + "\n";
    }
    // Attributes: name 0x01 value NUL, packed.
    std::size_t pos = 0;
    const char* area = reinterpret_cast<const char*>(r.attributes.data());
    for (int i = 0; i < r.attributeCount && pos < r.attributes.size(); ++i) {
        // The search for the NUL stops at the end of the area, so an unterminated last entry is
        // cut there. For TOL, 0x01, 5% the entry has 6 characters, pos moves on by 7 past the NUL,
        // and the line becomes "TOL" 5%.
        std::string_view entry(area + pos, ::strnlen(area + pos, r.attributes.size() - pos));
        pos += entry.size() + 1;
        // Without a 0x01 the search gives npos, and substr then takes the whole entry as the name.
        std::size_t mark = entry.find('\x01');
        std::string_view name = entry.substr(0, mark);
        std::string_view value =
            mark == std::string_view::npos ? std::string_view{} : entry.substr(mark + 1);
        out += quoted(name);
        // An entry with an empty value and one without any 0x01 give the same line here. Only the
        // byte comparison in readsBackAs tells whether the stored form is the one that comes back.
        if (!value.empty()) {
            out += " ";
            out += value;
        }
        out += "\n";
    }

    // The pins of all gates lie one after another in r.pins, so this index runs on across gates:
    // after a first gate of 14 pins, the second starts at entry 14.
    int pin = 0;
    for (int g = 0; g < std::clamp<int>(r.gateCount, 0, libtext::kMaxGates); ++g) {
        const libtext::GateEntry& gate = r.gates[g];
        // 255 marks a gate written as an "S" block rather than a swap number, so it has to be
        // tested before the two forms that print swapType.
        if (gate.swapType == 255) {
            out += "S0 " + std::to_string(gate.pinCount) + "\n";
        } else if (gate.nameCount > 0) {
            out += "G";
            for (int n = 0; n < std::min<int>(gate.nameCount, libtext::kMaxGateNames); ++n) {
                out += ":" + std::string(fieldText(r.gateDecalNames[g][n]));
            }
            out += " " + std::to_string(gate.swapType) + " " + std::to_string(gate.pinCount) + "\n";
        } else {
            out += "G" + std::to_string(gate.swapType) + " " + std::to_string(gate.pinCount) + "\n";
        }
        TokenLines tokens(out);
        // A pin count of zero or less writes no tokens, though the gate line above still shows it.
        // The second bound keeps the shared index inside the pin table when the counts add up to
        // too much.
        for (int p = 0; p < gate.pinCount && pin < libtext::kMaxPins; ++p, ++pin) {
            const libtext::PinEntry& entry = r.pins[pin];
            std::string token = std::to_string(entry.pinNumber) + "." +
                                std::to_string(entry.pinSwap) + "." + std::string(1, entry.pinType);
            std::string_view name = r.pinName(entry);
            // The dot is written only with a name, so an unnamed pin ends after its type.
            if (!name.empty()) {
                token += "." + std::string(name);
            }
            tokens.add(token);
        }
    }

    for (int i = 0; i < std::clamp<int>(r.signalPinCount, 0, libtext::kMaxSignalPins); ++i) {
        const libtext::SignalPinEntry& s = r.signalPins[i];
        out += "SIGPIN " + std::to_string(s.pinNumber) + " " + dimensionText(s.dimension, r.units) +
               " " + std::string(fieldText(s.signalName)) + "\n";
    }

    TokenLines alpha(out);
    for (int i = 0; i < std::clamp<int>(r.alphaPinCount, 0, libtext::kMaxAlphaPins); ++i) {
        alpha.add(std::string(fieldText(r.alphaPinNames[i])));
    }
    return out;
}

bool readsBackAs(const std::string& itemText, std::string_view key,
                 std::span<const std::uint8_t> encoded) {
    // The driver would end the file at such a line instead of reading the item.
    if (itemText.starts_with("*END*")) {
        return false;
    }
    // fmemopen wants a writable buffer, hence the copy. It is declared before the file so that it
    // is still there when the file is closed.
    std::string text = itemText;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fmemopen(text.data(), text.size(), "r"),
                                                         &std::fclose);
    if (!file) {
        return false;
    }
    const int savedMode = libtext::getUnitMode();
    LineReader lines(file.get());
    auto record = std::make_unique<libtext::PartTypeRecord>();
    ItemProblem problem;
    bool same = false;
    // The order matters: the first readLine makes the header the current line, as parsePartType
    // expects, and the last one must fail. Lines left over mean that the counts and the text
    // disagree, and the item does not pass.
    if (lines.readLine() && parsePartType(lines, 3, *record, problem) == kReaderStored &&
        !lines.readLine()) {
        std::vector<std::uint8_t> bytes(libtext::encodedSize(*record));
        // Comparing with both end iterators also compares the lengths, so a shorter or longer
        // encoding is unequal and nothing is read past either end.
        same = libtext::encode(*record, key, bytes) == 0 &&
               std::equal(bytes.begin(), bytes.end(), encoded.begin(), encoded.end());
    }
    libtext::setUnitMode(savedMode);
    return same;
}

}  // namespace qv::libimport
