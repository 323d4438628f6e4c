/*
 * Fills a part type record step by step and answers whether it already holds a pin or name. Each
 * add operation checks its input first and writes the entry and raises the counts last, so a
 * refused call leaves the record as it was. Gates and pins depend on order: addGate reserves a run
 * of slots in the shared pin table, addPin fills them one after another, and the next gate is
 * accepted only when that run is full. Attributes and pin names are packed into byte areas whose
 * fill positions are kept in private members, next to a bit set of the last gate's pin numbers.
 */
#include "libtext/PartTypeRecord.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qv::libtext {

namespace {

// memcpy of a view that may be empty (an empty view may carry a null pointer, which memcpy
// must not be given).
void copyBytes(void* to, std::string_view text, std::size_t limit = std::string_view::npos) {
    std::size_t n = std::min(text.size(), limit);
    if (n > 0) {
        std::memcpy(to, text.data(), n);
    }
}

// Copies text into a fixed field and zeroes the rest (the field must have room for the NUL).
template <std::size_t N>
void putText(std::array<char, N>& field, std::string_view text) {
    // Clearing first keeps bytes of a longer old text from staying behind the new one, and the
    // limit N - 1 leaves the last byte as the NUL.
    field.fill(0);
    copyBytes(field.data(), text, N - 1);
}

template <std::size_t N>
std::string_view fieldText(const std::array<char, N>& field) {
    return std::string_view(field.data(), ::strnlen(field.data(), N));
}

// Texts come from lines of a file: a NUL ends them as it would end a C string.
std::string_view untilNul(std::string_view text) {
    // Texts are short: a plain loop beats a library call.
    return text.substr(
        0, static_cast<std::size_t>(std::find(text.begin(), text.end(), '\0') - text.begin()));
}

}  // namespace

const char* recordFillName(RecordFill result) {
    switch (result) {
        case RecordFill::Ok:
            return "ok";
        case RecordFill::Full:
            return "full";
        case RecordFill::TooLong:
            return "too long";
        case RecordFill::Invalid:
            return "invalid";
        case RecordFill::Duplicate:
            return "duplicate";
    }
    return "?";
}

// Every other member starts zero through its initializer: zeroing the tables once more here
// doubled the cost of each new record.
PartTypeRecord::PartTypeRecord() {
    putText(logicFamily, "UND");
}

// Clears whole tables whatever the counts say, so it also suits a record whose fields were set
// directly. openGatePins_ may keep old bits: with openGate_ at -1 they are not consulted, and
// addGate empties them.
void PartTypeRecord::reset() {
    name.fill(0);
    units = 'I';
    headerField10 = alphaPinCount = signalPinCount = gateCount = attributeCount = 0;
    decalCount = 0;
    headerField9 = 0;
    putText(logicFamily, "UND");
    atLineText.fill(0);
    attributes.fill(0);
    gates.fill(GateEntry{});
    pins.fill(PinEntry{});
    signalPins.fill(SignalPinEntry{});
    for (auto& n : alphaPinNames) {
        n.fill(0);
    }
    pinNameText.fill(0);
    for (auto& n : decalNames) {
        n.fill(0);
    }
    for (auto& gate : gateDecalNames) {
        for (auto& n : gate) {
            n.fill(0);
        }
    }
    attributeUsed_ = pinNameUsed_ = 0;
    pinsFilled_ = pinsReserved_ = 0;
    openGate_ = -1;
}

// The counts say how much of each table to clear, so they must be set to zero only after the
// tables. Entries beyond the counts are not touched.
void PartTypeRecord::clearFilled() {
    const int gatesUsed = std::clamp<int>(gateCount, 0, kMaxGates);
    // The decal names go first because their number stands in the gate entries, which are cleared
    // right after.
    for (int g = 0; g < gatesUsed; ++g) {
        const int names = std::clamp<int>(gates[g].nameCount, 0, kMaxGateNames);
        for (int n = 0; n < names; ++n) {
            gateDecalNames[g][n].fill(0);
        }
    }
    std::fill_n(gates.begin(), gatesUsed, GateEntry{});
    // Uses the pins really written, not the sum of the gates' pin counts, as the last gate may
    // have been left half filled.
    std::fill_n(pins.begin(), std::clamp(pinsFilled_, 0, kMaxPins), PinEntry{});
    std::fill_n(signalPins.begin(), std::clamp<int>(signalPinCount, 0, kMaxSignalPins),
                SignalPinEntry{});
    for (int i = 0; i < std::clamp<int>(alphaPinCount, 0, kMaxAlphaPins); ++i) {
        alphaPinNames[i].fill(0);
    }
    for (int i = 0; i < std::clamp<int>(decalCount, 0, kMaxDecals); ++i) {
        decalNames[i].fill(0);
    }
    std::fill_n(attributes.begin(), std::min(attributeUsed_, attributes.size()), 0);
    std::fill_n(pinNameText.begin(), std::min(pinNameUsed_, pinNameText.size()), 0);
    name.fill(0);
    units = 'I';
    headerField10 = alphaPinCount = signalPinCount = gateCount = attributeCount = 0;
    decalCount = 0;
    headerField9 = 0;
    putText(logicFamily, "UND");
    atLineText.fill(0);
    attributeUsed_ = pinNameUsed_ = 0;
    pinsFilled_ = pinsReserved_ = 0;
    openGate_ = -1;
}

RecordFill PartTypeRecord::setName(std::string_view text) {
    text = untilNul(text);
    // An empty name is refused with the same result as one of more than 40 characters.
    if (text.empty() || text.size() > name.size() - 1) {
        return RecordFill::TooLong;
    }
    putText(name, text);
    return RecordFill::Ok;
}

void PartTypeRecord::setLogicFamily(std::string_view text) {
    // Longer texts are cut, not refused: "ABCD" is kept as "ABC", which leaves the fourth byte for
    // the NUL.
    putText(logicFamily, untilNul(text).substr(0, 3));
}

RecordFill PartTypeRecord::setAtLineText(std::string_view text) {
    text = untilNul(text);
    // An empty text is accepted here, unlike in setName, and clears the field.
    if (text.size() > static_cast<std::size_t>(kMaxAtLineText)) {
        return RecordFill::TooLong;
    }
    putText(atLineText, text);
    return RecordFill::Ok;
}

RecordFill PartTypeRecord::addDecalName(std::string_view text) {
    text = untilNul(text);
    if (decalCount >= kMaxDecals) {
        return RecordFill::Full;
    }
    if (text.empty() || text.size() > NameField{}.size() - 1) {
        return RecordFill::TooLong;
    }
    putText(decalNames[decalCount], text);
    ++decalCount;
    return RecordFill::Ok;
}

RecordFill PartTypeRecord::addAttribute(std::string_view attrName, std::string_view value) {
    attrName = untilNul(attrName);
    value = untilNul(value);
    if (attrName.size() > static_cast<std::size_t>(kMaxAttributeName)) {
        return RecordFill::TooLong;
    }
    // The two extra bytes are the 0x01 between name and value and the closing NUL: "TOL" with "5%"
    // needs 3 + 1 + 2 + 1 = 7 bytes.
    std::size_t need = attrName.size() + 1 + value.size() + 1;
    // attributeUsed_ never passes the size of the area, so this subtraction cannot wrap round. As
    // an entry takes at least 2 bytes, the area holds at most 16384 of them, which fits the 16-bit
    // attributeCount.
    if (need > attributes.size() - attributeUsed_) {
        return RecordFill::Full;
    }
    std::uint8_t* out = attributes.data() + attributeUsed_;
    copyBytes(out, attrName);
    out[attrName.size()] = 0x01;
    copyBytes(out + attrName.size() + 1, value);
    out[need - 1] = 0;
    attributeUsed_ += need;
    ++attributeCount;
    return RecordFill::Ok;
}

bool PartTypeRecord::lastGateComplete() const {
    // Also true before the first gate (0 and 0) and right after a gate without pins, so addGate
    // can go on in both cases.
    return pinsFilled_ == pinsReserved_;
}

RecordFill PartTypeRecord::addGate(std::int16_t pinCount, std::uint8_t swapType) {
    if (gateCount >= kMaxGates) {
        return RecordFill::Full;
    }
    // A gate that still lacks pins blocks the next one; otherwise the new gate's first pin would
    // land in the slots reserved for the old gate.
    if (pinCount < -1 || pinCount > kMaxPins || !lastGateComplete()) {
        return RecordFill::Invalid;
    }
    GateEntry gate;
    // With -1 the entry keeps its zero defaults, so the given swap type is dropped. A count of 0
    // reserves nothing either but does keep the swap type.
    if (pinCount >= 0) {
        if (pinsReserved_ + pinCount > kMaxPins) {
            return RecordFill::Full;
        }
        gate.pinCount = pinCount;
        gate.swapType = swapType;
    }
    gates[gateCount] = gate;
    // The start must be noted before pinsReserved_ grows. After gates of 14 and 2 pins a third
    // gate starts at 16, and opening it with 4 pins raises pinsReserved_ to 20.
    openGate_ = gateCount;
    openGateStart_ = pinsReserved_;
    openGatePinCount_ = gate.pinCount;
    openGatePins_.reset();
    ++gateCount;
    pinsReserved_ += gate.pinCount;
    return RecordFill::Ok;
}

RecordFill PartTypeRecord::addGateName(std::string_view text) {
    text = untilNul(text);
    if (gateCount == 0) {
        return RecordFill::Invalid;
    }
    // The name goes to the last gate whether or not its pins are complete.
    GateEntry& gate = gates[gateCount - 1];
    if (gate.nameCount >= kMaxGateNames) {
        return RecordFill::Full;
    }
    if (text.empty() || text.size() > NameField{}.size() - 1) {
        return RecordFill::TooLong;
    }
    putText(gateDecalNames[gateCount - 1][gate.nameCount], text);
    ++gate.nameCount;
    return RecordFill::Ok;
}

RecordFill PartTypeRecord::addPin(std::int16_t pinNumber, std::uint8_t pinSwap, char pinType,
                                  std::string_view pinName) {
    pinName = untilNul(pinName);
    // Without a gate, or with the last gate's slots all used, there is no place for a pin, so the
    // result is Full and not Invalid.
    if (gateCount == 0 || lastGateComplete()) {
        return RecordFill::Full;
    }
    if (pinNumber < 1 || pinNumber > kMaxPinNumber || pinType == 0 || !isPinTypeLetter(pinType)) {
        return RecordFill::Invalid;
    }
    // Only the last gate is searched: the same pin number may stand in several gates.
    if (gateHasPin(gateCount - 1, pinNumber)) {
        return RecordFill::Duplicate;
    }
    PinEntry pin;
    pin.pinNumber = pinNumber;
    pin.pinSwap = pinSwap;
    pin.pinType = pinType;
    pin.nameOffset = -1;
    if (!pinName.empty()) {
        // The check counts the NUL as well. It comes after all the other checks because the name
        // is written to the area straight away, and a later refusal would leave it there without a
        // pin.
        if (pinName.size() + 1 > pinNameText.size() - pinNameUsed_) {
            return RecordFill::Full;
        }
        // The offset fits 16 bits: a name takes at least 2 bytes of the 32768, so the last
        // possible start is 32766.
        pin.nameOffset = static_cast<std::int16_t>(pinNameUsed_);
        copyBytes(pinNameText.data() + pinNameUsed_, pinName);
        pinNameText[pinNameUsed_ + pinName.size()] = 0;
        pinNameUsed_ += pinName.size() + 1;
    }
    pins[pinsFilled_] = pin;
    ++pinsFilled_;
    // The bit set describes the gate addGate opened, so a pin is noted only while that gate is
    // still the last by gateCount.
    if (gateCount - 1 == openGate_) {
        openGatePins_.set(static_cast<std::size_t>(pinNumber));
    }
    return RecordFill::Ok;
}

RecordFill PartTypeRecord::addSignalPin(std::int16_t pinNumber, std::int32_t dimension,
                                        std::string_view signalName) {
    signalName = untilNul(signalName);
    if (signalPinCount >= kMaxSignalPins) {
        return RecordFill::Full;
    }
    if (pinNumber < 1 || pinNumber > kMaxPinNumber || dimension < 0 ||
        dimension > kMaxSignalDimension) {
        return RecordFill::Invalid;
    }
    if (signalName.empty() || signalName.size() > static_cast<std::size_t>(kMaxSignalName)) {
        return RecordFill::TooLong;
    }
    // Signal pins belong to no gate, so their numbers must be unique in the whole record. The
    // search is linear over at most 255 entries.
    if (hasSignalPin(pinNumber)) {
        return RecordFill::Duplicate;
    }
    SignalPinEntry& entry = signalPins[signalPinCount];
    entry.pinNumber = pinNumber;
    entry.dimension = dimension;
    putText(entry.signalName, signalName);
    ++signalPinCount;
    return RecordFill::Ok;
}

RecordFill PartTypeRecord::addAlphaPinName(std::string_view text) {
    text = untilNul(text);
    if (alphaPinCount >= kMaxAlphaPins) {
        return RecordFill::Full;
    }
    if (text.empty() || text.size() > static_cast<std::size_t>(kMaxAlphaPinName)) {
        return RecordFill::TooLong;
    }
    // The search runs only after the length check, so the text has 1 to 4 characters here.
    if (hasAlphaPinName(text)) {
        return RecordFill::Duplicate;
    }
    putText(alphaPinNames[alphaPinCount], text);
    ++alphaPinCount;
    return RecordFill::Ok;
}

int PartTypeRecord::pinStart(int gate) const {
    int start = 0;
    // A gate number past the last one gives the total of all pins, and a negative one gives 0.
    // With pin counts 14, 0 and 2, gate 2 starts at 14 and gate 3, which does not exist, at 16.
    int last = std::min<int>(gate, std::clamp<int>(gateCount, 0, kMaxGates));
    for (int g = 0; g < last; ++g) {
        start += std::max<int>(gates[g].pinCount, 0);
    }
    return start;
}

bool PartTypeRecord::gateHasPin(int gate, std::int16_t pinNumber) const {
    if (gate < 0 || gate >= std::clamp<int>(gateCount, 0, kMaxGates)) {
        return false;
    }
    // The gate fields are public and may have changed since addGate. If count or start no longer
    // agree with what was noted then, the bit set is passed over and the pin table itself is
    // searched.
    if (gate == openGate_ && gate == gateCount - 1 && gates[gate].pinCount == openGatePinCount_ &&
        pinStart(gate) == openGateStart_ && pinsFilled_ <= openGateStart_ + openGatePinCount_) {
        return pinNumber >= 0 && pinNumber <= kMaxPinNumber &&
               openGatePins_.test(static_cast<std::size_t>(pinNumber));
    }
    int begin = pinStart(gate);
    // Slots that are reserved but not yet filled are left out by pinsFilled_, so their zero
    // entries are not taken for pins.
    int end = std::min({begin + static_cast<int>(gates[gate].pinCount), pinsFilled_, kMaxPins});
    for (int i = begin; i < end; ++i) {
        if (pins[i].pinNumber == pinNumber) {
            return true;
        }
    }
    return false;
}

bool PartTypeRecord::hasSignalPin(std::int16_t pinNumber) const {
    int n = std::clamp<int>(signalPinCount, 0, kMaxSignalPins);
    for (int i = 0; i < n; ++i) {
        if (signalPins[i].pinNumber == pinNumber) {
            return true;
        }
    }
    return false;
}

bool PartTypeRecord::hasAlphaPinName(std::string_view text) const {
    // A field holds its name up to a NUL: a text with a NUL, or longer than the field, is
    // none of them. Otherwise a field holds the text when its bytes up to the length of the
    // text match and a NUL follows (unless the text fills the field): one masked comparison
    // of the field's five bytes, as every name is compared with all names before it.
    constexpr std::size_t kField = std::tuple_size_v<std::array<char, 5>>;
    const std::size_t size = text.size();
    if (size > kField || untilNul(text).size() != size) {
        return false;
    }
    // Five bytes as one number, read in two loads straight from the field.
    auto packed = [](const char* p) {
        // The order of the bytes in the number depends on the machine, but text, mask and fields
        // are all loaded this way, so comparing for equality holds on any of them.
        std::uint32_t low = 0;
        std::memcpy(&low, p, sizeof low);
        return std::uint64_t{low} | (std::uint64_t{static_cast<unsigned char>(p[4])} << 32);
    };
    char wantBytes[kField] = {};
    char maskBytes[kField] = {};
    copyBytes(wantBytes, text);
    // For "A1" the mask covers three bytes: "A1" and its NUL. A field "A12" then differs in the
    // third byte, while whatever follows the NUL in a field does not count.
    std::memset(maskBytes, 0xff, std::min(size + 1, kField));  // the text and its NUL
    const std::uint64_t want = packed(wantBytes);
    const std::uint64_t mask = packed(maskBytes);
    int n = std::clamp<int>(alphaPinCount, 0, kMaxAlphaPins);
    for (int i = 0; i < n; ++i) {
        // want is zero wherever the mask is zero, so only the field's side needs masking.
        if ((packed(alphaPinNames[i].data()) & mask) == want) {
            return true;
        }
    }
    return false;
}

std::string_view PartTypeRecord::pinName(const PinEntry& pin) const {
    if (pin.nameOffset < 0 || static_cast<std::size_t>(pin.nameOffset) >= pinNameText.size()) {
        return {};
    }
    const char* start = reinterpret_cast<const char*>(pinNameText.data()) + pin.nameOffset;
    // The length is limited to the rest of the area, so a name without a NUL ends with the area.
    return std::string_view(start, ::strnlen(start, pinNameText.size() - pin.nameOffset));
}

}  // namespace qv::libtext
