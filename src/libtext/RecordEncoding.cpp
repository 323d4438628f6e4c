#include "libtext/RecordEncoding.h"

#include <algorithm>
#include <cstring>

#include "platform/Assert.h"

namespace qv::libtext {

namespace {

// How much of each table the encoding holds. Counts are taken as the record gives them but
// never beyond a table, and the packed areas are measured by walking their strings inside the
// area, so a record whose fields were set by hand cannot make the encoder read past it.
struct Extent {
    int attributes = 0;
    std::size_t attributeBytes = 0;
    int gates = 0;
    int pins = 0;
    int signalPins = 0;
    int alphaPins = 0;
    std::size_t pinNameBytes = 0;
    int decals = 0;
    int gateNames = 0;  // sum of the gates' name counts

    std::size_t size() const {
        return kEncodedHeaderSize + attributeBytes + 4u * gates + 6u * pins + 56u * signalPins +
               5u * alphaPins + pinNameBytes + 41u * (decals + gateNames);
    }
};

// Length of count NUL-terminated strings packed from the start of area, with their NULs.
std::size_t packedLength(const std::uint8_t* area, std::size_t areaSize, int count) {
    std::size_t at = 0;
    for (int i = 0; i < count && at < areaSize; ++i) {
        const void* nul = std::memchr(area + at, 0, areaSize - at);
        at = nul ? static_cast<const std::uint8_t*>(nul) - area + 1 : areaSize;
    }
    return at;
}

Extent measure(const PartTypeRecord& r) {
    Extent e;
    e.attributes = std::max<int>(r.attributeCount, 0);
    e.attributeBytes = packedLength(r.attributes.data(), r.attributes.size(), e.attributes);
    e.gates = std::clamp<int>(r.gateCount, 0, kMaxGates);
    int namedPins = 0;
    for (int g = 0; g < e.gates; ++g) {
        e.pins += std::max<int>(r.gates[g].pinCount, 0);
        e.gateNames += std::clamp<int>(r.gates[g].nameCount, 0, kMaxGateNames);
    }
    e.pins = std::min(e.pins, kMaxPins);
    for (int p = 0; p < e.pins; ++p) {
        if (r.pins[p].nameOffset != -1) {
            ++namedPins;
        }
    }
    e.pinNameBytes = packedLength(r.pinNameText.data(), r.pinNameText.size(), namedPins);
    e.signalPins = std::clamp<int>(r.signalPinCount, 0, kMaxSignalPins);
    e.alphaPins = std::clamp<int>(r.alphaPinCount, 0, kMaxAlphaPins);
    e.decals = std::clamp<int>(r.decalCount, 0, kMaxDecals);
    return e;
}

class Writer {
  public:
    explicit Writer(std::uint8_t* out) : out_(out) {}

    void bytes(const void* data, std::size_t n) {
        std::memcpy(out_ + at_, data, n);
        at_ += n;
    }
    void u8(std::uint8_t v) { out_[at_++] = v; }
    void i16(std::int16_t v) {
        auto u = static_cast<std::uint16_t>(v);
        u8(static_cast<std::uint8_t>(u & 0xff));
        u8(static_cast<std::uint8_t>(u >> 8));
    }
    void i32(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            u8(static_cast<std::uint8_t>((u >> shift) & 0xff));
        }
    }
    std::size_t position() const { return at_; }

  private:
    std::uint8_t* out_;
    std::size_t at_ = 0;
};

}  // namespace

std::size_t encodedSize(const PartTypeRecord& record) {
    return measure(record).size();
}

int encode(PartTypeRecord& record, std::string_view entryKey, std::span<std::uint8_t> buffer) {
    const Extent e = measure(record);
    if (!QV_REQUIRE(buffer.size() >= e.size())) {
        return -2;
    }
    // The stored name is the key the entry was made under.
    std::size_t nul = entryKey.find('\0');
    entryKey = entryKey.substr(0, std::min({nul, entryKey.size(), record.name.size() - 1}));
    record.name.fill(0);
    std::memcpy(record.name.data(), entryKey.data(), entryKey.size());

    Writer w(buffer.data());
    w.bytes(record.name.data(), record.name.size());
    w.u8(static_cast<std::uint8_t>(record.units));
    w.i16(record.headerField10);
    w.i16(record.alphaPinCount);
    w.i16(record.signalPinCount);
    w.i16(record.gateCount);
    w.i16(record.attributeCount);
    w.u8(static_cast<std::uint8_t>(record.decalCount));
    w.u8(record.headerField9);
    w.bytes(record.logicFamily.data(), record.logicFamily.size());
    w.bytes(record.atLineText.data(), record.atLineText.size());

    w.bytes(record.attributes.data(), e.attributeBytes);
    for (int g = 0; g < e.gates; ++g) {
        const GateEntry& gate = record.gates[g];
        w.i16(gate.pinCount);
        w.u8(gate.swapType);
        w.u8(static_cast<std::uint8_t>(gate.nameCount));
    }
    for (int p = 0; p < e.pins; ++p) {
        const PinEntry& pin = record.pins[p];
        w.i16(pin.pinNumber);
        w.i16(pin.nameOffset);
        w.u8(pin.pinSwap);
        w.u8(static_cast<std::uint8_t>(pin.pinType));
    }
    for (int s = 0; s < e.signalPins; ++s) {
        const SignalPinEntry& sig = record.signalPins[s];
        w.i16(sig.pinNumber);
        w.i16(0);
        w.i32(sig.dimension);
        w.bytes(sig.signalName.data(), sig.signalName.size());
    }
    for (int a = 0; a < e.alphaPins; ++a) {
        w.bytes(record.alphaPinNames[a].data(), record.alphaPinNames[a].size());
    }
    w.bytes(record.pinNameText.data(), e.pinNameBytes);
    for (int d = 0; d < e.decals; ++d) {
        w.bytes(record.decalNames[d].data(), record.decalNames[d].size());
    }
    for (int g = 0; g < e.gates; ++g) {
        int names = std::clamp<int>(record.gates[g].nameCount, 0, kMaxGateNames);
        for (int n = 0; n < names; ++n) {
            w.bytes(record.gateDecalNames[g][n].data(), record.gateDecalNames[g][n].size());
        }
    }
    QV_REQUIRE(w.position() == e.size());
    return 0;
}

}  // namespace qv::libtext
