/*
 * Turns a part type record into one run of bytes and back. The fixed header comes first, then the
 * tables in a set order, each only as long as its count, with numbers stored low byte first.
 * encodedSize and encode share measure, so a buffer of the size given by the first is enough for
 * the second while the record stays unchanged. decode has no stored table lengths to go by: it
 * works them out from the counts it has read, so both functions must keep the same order and the
 * same rules for counting.
 */
#include "libtext/RecordEncoding.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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

    // The factors are the stored bytes per entry, for example 2 + 2 + 1 + 1 = 6 for a pin and 2 +
    // 2 + 4 + 48 = 56 for a signal pin. One gate with two pins named "A" and "B" adds 4 + 12 + 4 =
    // 20 bytes.
    std::size_t size() const {
        return kEncodedHeaderSize + attributeBytes + 4u * gates + 6u * pins + 56u * signalPins +
               5u * alphaPins + pinNameBytes + 41u * (decals + gateNames);
    }
};

// Length of count NUL-terminated strings packed from the start of area, with their NULs.
std::size_t packedLength(const std::uint8_t* area, std::size_t areaSize, int count) {
    // With a count of 2 the bytes "AB", NUL, "C", NUL give 3 + 2 = 5. If the area ends before
    // count strings are found, the result is the size of the area.
    std::size_t at = 0;
    for (int i = 0; i < count && at < areaSize; ++i) {
        // Most strings (pin names) are a few bytes: a plain look at the first ones costs less
        // than a library call, which takes over for longer ones.
        const std::size_t quick = std::min(areaSize, at + 16);
        while (at < quick && area[at] != 0) {
            ++at;
        }
        if (at < quick) {
            ++at;  // the NUL
            continue;
        }
        if (at == areaSize) {
            break;
        }
        const void* nul = std::memchr(area + at, 0, areaSize - at);
        at = nul ? static_cast<const std::uint8_t*>(nul) - area + 1 : areaSize;
    }
    return at;
}

Extent measure(const PartTypeRecord& r) {
    Extent e;
    // Has no upper limit of its own, because packedLength stops at the end of the area however
    // large the count is.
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
        // Each pin whose offset is not -1 stands for one string in the name area. decode counts by
        // the same test, and the two must stay alike or it would look for the wrong number of
        // strings.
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

// Appends to the buffer without checking its end; encode compares the size of the buffer with the
// measured size before it makes one.
class Writer {
  public:
    explicit Writer(std::uint8_t* out) : out_(out) {}

    void bytes(const void* data, std::size_t n) {
        std::memcpy(out_ + at_, data, n);
        at_ += n;
    }
    void u8(std::uint8_t v) { out_[at_++] = v; }
    void i16(std::int16_t v) {
        // Goes through the unsigned type so that negative values split into bytes cleanly: -1
        // becomes ff ff, and 258 becomes 02 01.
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

// Returns 0, or -2 with the record untouched when the buffer is too small. On success the record's
// own name has been replaced by the key, and written, if given, receives the number of bytes.
int encode(PartTypeRecord& record, std::string_view entryKey, std::span<std::uint8_t> buffer,
           std::size_t* written) {
    const Extent e = measure(record);
    if (!QV_REQUIRE(buffer.size() >= e.size())) {
        return -2;
    }
    // The stored name is the key the entry was made under.
    std::size_t nul = entryKey.find('\0');
    // Without a NUL in the key, nul is npos and drops out of the minimum. The limit of 40
    // characters leaves the last byte of the field zero.
    entryKey = entryKey.substr(0, std::min({nul, entryKey.size(), record.name.size() - 1}));
    // The key may be a view of the record's own name: build the field apart, then store it.
    NameField stored{};
    std::copy(entryKey.begin(), entryKey.end(), stored.begin());
    record.name = stored;

    Writer w(buffer.data());
    // The fixed part comes to 41 + 1 + 5 * 2 + 1 + 1 + 4 + 128 = 186 bytes, the share that size()
    // counts as kEncodedHeaderSize.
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
        // Two zero bytes fill the entry up to its 56; decode reads past them.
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
        // Limited as in measure, so that the names written match the number that was counted.
        int names = std::clamp<int>(record.gates[g].nameCount, 0, kMaxGateNames);
        for (int n = 0; n < names; ++n) {
            w.bytes(record.gateDecalNames[g][n].data(), record.gateDecalNames[g][n].size());
        }
    }
    // Catches a table whose writing and whose share in Extent::size no longer agree.
    QV_REQUIRE(w.position() == e.size());
    if (written != nullptr) {
        *written = e.size();
    }
    return 0;
}

namespace {

// Reads forward through the bytes and remembers failure: once a read does not fit, ok_ stays
// false, later reads change nothing and numbers come out as 0. A caller can therefore read a group
// of fields and test ok() once, before it relies on them.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + n could for a huge
    // n.
    bool has(std::size_t n) const { return ok_ && in_.size() - at_ >= n; }
    void bytes(void* out, std::size_t n) {
        if (!has(n)) {
            ok_ = false;
            return;
        }
        std::memcpy(out, in_.data() + at_, n);
        at_ += n;
    }
    std::uint8_t u8() {
        std::uint8_t v = 0;
        bytes(&v, 1);
        return v;
    }
    std::int16_t i16() {
        // Two separate statements fix the order of the reads; inside one expression the compiler
        // could take the high byte first.
        std::uint8_t lo = u8();
        std::uint8_t hi = u8();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    std::int32_t i32() {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            v |= static_cast<std::uint32_t>(u8()) << shift;
        }
        return static_cast<std::int32_t>(v);
    }
    // The length of the next count packed strings, or npos when they run past the end.
    std::size_t packed(int count) const {
        // Only measures and leaves at_ alone, so the caller can compare the length with its table
        // before it copies with bytes().
        std::size_t at = at_;
        for (int i = 0; i < count; ++i) {
            const void* nul =
                at < in_.size() ? std::memchr(in_.data() + at, 0, in_.size() - at) : nullptr;
            if (nul == nullptr) {
                return std::string_view::npos;
            }
            at = static_cast<const std::uint8_t*>(nul) - in_.data() + 1;
        }
        return at - at_;
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return ok_ && at_ == in_.size(); }
    void fail() { ok_ = false; }

  private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Text fields must end with a NUL and be zero after it, as the record keeps them.
template <std::size_t N>
void readField(Reader& r, std::array<char, N>& field) {
    r.bytes(field.data(), N);
    // Text that fills the field to its last byte loses that byte, so that the field still ends
    // with a NUL.
    field[N - 1] = 0;
}

}  // namespace

// Returns 0 when the bytes are exactly one record and -1 otherwise; after -1 the record may be
// partly filled. The reset at the start leaves the table entries beyond the counts zero.
int decode(std::span<const std::uint8_t> bytes, PartTypeRecord& record) {
    record.reset();
    Reader r(bytes);
    readField(r, record.name);
    record.units = static_cast<char>(r.u8());
    record.headerField10 = r.i16();
    record.alphaPinCount = r.i16();
    record.signalPinCount = r.i16();
    record.gateCount = r.i16();
    record.attributeCount = r.i16();
    record.decalCount = static_cast<std::int8_t>(r.u8());
    record.headerField9 = r.u8();
    readField(r, record.logicFamily);
    readField(r, record.atLineText);
    // These counts become loop limits and table indexes below, so they are checked first.
    // attributeCount needs no upper limit, as packed fails when the bytes hold fewer strings.
    if (!r.ok() || record.alphaPinCount < 0 || record.alphaPinCount > kMaxAlphaPins ||
        record.signalPinCount < 0 || record.signalPinCount > kMaxSignalPins ||
        record.gateCount < 0 || record.gateCount > kMaxGates || record.attributeCount < 0 ||
        record.decalCount < 0 || record.decalCount > kMaxDecals) {
        return -1;
    }

    std::size_t attributeBytes = r.packed(record.attributeCount);
    if (attributeBytes == std::string_view::npos || attributeBytes > kAttributeAreaSize) {
        return -1;
    }
    r.bytes(record.attributes.data(), attributeBytes);

    int pins = 0;
    for (int g = 0; g < record.gateCount; ++g) {
        GateEntry& gate = record.gates[g];
        gate.pinCount = r.i16();
        gate.swapType = r.u8();
        gate.nameCount = static_cast<std::int8_t>(r.u8());
        // nameCount is checked here because it later serves as an index limit for the gate's decal
        // names.
        if (gate.pinCount < 0 || gate.nameCount < 0 || gate.nameCount > kMaxGateNames) {
            return -1;
        }
        pins += gate.pinCount;
    }
    // Testing the sum after the loop is enough: 100 gates of at most 32767 pins cannot overflow an
    // int. It must come before the pins are read, as they go into a table of 2048.
    if (!r.ok() || pins > kMaxPins) {
        return -1;
    }
    int named = 0;
    for (int p = 0; p < pins; ++p) {
        PinEntry& pin = record.pins[p];
        pin.pinNumber = r.i16();
        pin.nameOffset = r.i16();
        pin.pinSwap = r.u8();
        pin.pinType = static_cast<char>(r.u8());
        // Offsets of 0, -1 and 4 give two named pins, so two strings are expected in the name
        // area.
        named += pin.nameOffset != -1 ? 1 : 0;
    }
    for (int s = 0; s < record.signalPinCount; ++s) {
        SignalPinEntry& sig = record.signalPins[s];
        sig.pinNumber = r.i16();
        r.i16();
        sig.dimension = r.i32();
        readField(r, sig.signalName);
    }
    for (int a = 0; a < record.alphaPinCount; ++a) {
        readField(r, record.alphaPinNames[a]);
    }
    // packed does not look at ok_, so a failed read has to be caught before the name area is
    // measured.
    if (!r.ok()) {
        return -1;
    }
    std::size_t nameBytes = r.packed(named);
    if (nameBytes == std::string_view::npos || nameBytes > kPinNameAreaSize) {
        return -1;
    }
    r.bytes(record.pinNameText.data(), nameBytes);
    for (int d = 0; d < record.decalCount; ++d) {
        readField(r, record.decalNames[d]);
    }
    for (int g = 0; g < record.gateCount; ++g) {
        for (int n = 0; n < record.gates[g].nameCount; ++n) {
            readField(r, record.gateDecalNames[g][n]);
        }
    }
    // Bytes left over after the last name are refused just like missing ones.
    return r.atEnd() ? 0 : -1;
}

}  // namespace qv::libtext
