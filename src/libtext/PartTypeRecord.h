#pragma once
// A part type as it is built in memory while it is read from an ASCII library file, before it
// is encoded into a part type library. The tables have the fixed widths of the stored
// encoding; the code that fills a record goes through the add/set operations below, which
// refuse anything that would not fit instead of writing past a table.

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

namespace qv::libtext {

inline constexpr int kMaxDecals = 16;
inline constexpr int kMaxGates = 100;
inline constexpr int kMaxGateNames = 4;
inline constexpr int kMaxPins = 2048;  // over all gates together
inline constexpr int kMaxPinNumber = 2048;
inline constexpr int kMaxSignalPins = 255;
inline constexpr int kMaxAlphaPins = 2048;
inline constexpr int kMaxAlphaPinName = 4;
inline constexpr int kMaxSignalName = 47;
inline constexpr int kMaxAttributeName = 255;
inline constexpr int kMaxAtLineText = 127;
inline constexpr std::size_t kAttributeAreaSize = 32768;
inline constexpr std::size_t kPinNameAreaSize = 32768;
inline constexpr std::int32_t kMaxSignalDimension = 9525000;  // 250 mils in internal units
inline constexpr std::string_view kPinTypeLetters = "SBCOTLZPGU";

// Whether c is one of kPinTypeLetters (asked for every pin read).
inline bool isPinTypeLetter(char c) {
    switch (c) {
        case 'S':
        case 'B':
        case 'C':
        case 'O':
        case 'T':
        case 'L':
        case 'Z':
        case 'P':
        case 'G':
        case 'U':
            return true;
        default:
            return false;
    }
}

using NameField = std::array<char, 41>;  // a name of up to 40 characters and its NUL

struct GateEntry {
    std::int16_t pinCount = 0;  // 0..2048
    std::uint8_t swapType = 0;  // 0 none, 1..254 swap class, 255 an "S" block
    std::int8_t nameCount = 0;  // 0..4 names in gateDecalNames
};

struct PinEntry {
    std::int16_t pinNumber = 0;   // 1..2048
    std::int16_t nameOffset = 0;  // into pinNameText, -1 without a name
    std::uint8_t pinSwap = 0;
    char pinType = 0;  // one of kPinTypeLetters
};

struct SignalPinEntry {
    std::int16_t pinNumber = 0;  // 1..2048
    std::int32_t dimension = 0;  // internal units, 0..kMaxSignalDimension
    std::array<char, 48> signalName{};
};

// What an add or set operation made of its input.
enum class RecordFill {
    Ok = 0,
    Full,       // the table or packed area has no room for it
    TooLong,    // a name or text longer than its field (or empty where one is required)
    Invalid,    // a value outside its range, or out of order (a pin with no gate open)
    Duplicate,  // a pin number or name the record holds already
};

// Readable name of a fill result, for messages and tests.
const char* recordFillName(RecordFill result);

struct PartTypeRecord {
    PartTypeRecord();

    // Back to the initial state: every byte zero, units "I", logic family "UND".
    void reset();
    // The same for a record filled only through the add and set operations below (and the
    // plain fields of the fixed header): zeroes only what those can have written, a few
    // hundred bytes for a usual part type instead of the whole record.
    void clearFilled();

    // ---- fixed header (stored verbatim by the encoding) ----
    NameField name{};
    char units = 'I';  // "I" mils, "M" metric
    std::int16_t headerField10 = 0;
    std::int16_t alphaPinCount = 0;
    std::int16_t signalPinCount = 0;
    std::int16_t gateCount = 0;
    std::int16_t attributeCount = 0;
    std::int8_t decalCount = 0;
    std::uint8_t headerField9 = 0;
    std::array<char, 4> logicFamily{};
    std::array<char, 128> atLineText{};

    // ---- tables ----
    std::array<std::uint8_t, kAttributeAreaSize> attributes{};  // name 0x01 value NUL, packed
    std::array<GateEntry, kMaxGates> gates{};
    std::array<PinEntry, kMaxPins> pins{};  // gate after gate
    std::array<SignalPinEntry, kMaxSignalPins> signalPins{};
    std::array<std::array<char, 5>, kMaxAlphaPins> alphaPinNames{};
    std::array<std::uint8_t, kPinNameAreaSize> pinNameText{};  // NUL-terminated, packed
    std::array<NameField, kMaxDecals> decalNames{};
    std::array<std::array<NameField, kMaxGateNames>, kMaxGates> gateDecalNames{};

    // ---- filling ----
    // Each add operation appends one entry and counts it in the matching count field
    // (attributeCount, decalCount, gateCount, signalPinCount, alphaPinCount); a reader keeps
    // the numbers it still expects to read on its own. Nothing is changed when the result is
    // not Ok.

    RecordFill setName(std::string_view text);        // 1..40 characters, stored as given
    void setLogicFamily(std::string_view text);       // first three characters kept
    RecordFill setAtLineText(std::string_view text);  // at most 127 characters
    RecordFill addDecalName(std::string_view text);   // 1..40 characters, at most 16 names
    RecordFill addAttribute(std::string_view attrName, std::string_view value);

    // Opens the next gate with room for pinCount pins; -1 makes an empty gate (no pins, swap
    // type 0). The previous gate must have all its pins.
    RecordFill addGate(std::int16_t pinCount, std::uint8_t swapType);
    RecordFill addGateName(std::string_view text);  // to the gate opened last
    // A pin of the gate opened last; an empty name means the pin has none.
    RecordFill addPin(std::int16_t pinNumber, std::uint8_t pinSwap, char pinType,
                      std::string_view pinName);
    RecordFill addSignalPin(std::int16_t pinNumber, std::int32_t dimension,
                            std::string_view signalName);
    RecordFill addAlphaPinName(std::string_view text);

    // ---- queries ----
    int pinsFilled() const { return pinsFilled_; }  // pin entries written so far
    int pinStart(int gate) const;  // index of the gate's first pin (sum of earlier counts)
    bool gateHasPin(int gate, std::int16_t pinNumber) const;
    bool hasSignalPin(std::int16_t pinNumber) const;
    bool hasAlphaPinName(std::string_view text) const;
    std::size_t attributeBytes() const { return attributeUsed_; }
    std::size_t pinNameBytes() const { return pinNameUsed_; }
    // The pin's name, empty when it has none or its offset leads nowhere.
    std::string_view pinName(const PinEntry& pin) const;

  private:
    bool lastGateComplete() const;

    std::size_t attributeUsed_ = 0;
    std::size_t pinNameUsed_ = 0;
    int pinsFilled_ = 0;
    int pinsReserved_ = 0;  // sum of the pin counts of the gates opened so far
    // The gate addGate opened last and the pin numbers addPin put into it since, so that the
    // duplicate check of a pin needs no search of the gate. Trusted only while that gate is
    // still the last one, with the pin count and start it was opened with.
    int openGate_ = -1;
    int openGateStart_ = 0;
    std::int16_t openGatePinCount_ = 0;
    std::bitset<kMaxPinNumber + 1> openGatePins_;
};

}  // namespace qv::libtext
