#pragma once
// Class and interface identifiers, with the braced text form that the registry, the running
// object table's display names and the peers' documentation use:
//   {B8CC7991-E03E-11D1-BE05-00A0C9204FDC}

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::automation {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    // The braced form exactly: 38 characters, hex digits in either case, nothing around it.
    static constexpr std::optional<Guid> parse(std::string_view text);

    // Braced, upper-case hex.
    std::string toString() const;

    constexpr bool isNull() const { return *this == Guid{}; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

namespace detail {
constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Reads `digits` hex digits at `pos`; false when one is not a hex digit.
constexpr bool readHex(std::string_view text, size_t pos, int digits, uint64_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
        int v = hexValue(text[pos + i]);
        if (v < 0) {
            return false;
        }
        out = out * 16 + static_cast<uint64_t>(v);
    }
    return true;
}
}  // namespace detail

constexpr std::optional<Guid> Guid::parse(std::string_view text) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    Guid g;
    uint64_t v = 0;
    if (!detail::readHex(text, 1, 8, v)) {
        return std::nullopt;
    }
    g.data1 = static_cast<uint32_t>(v);
    if (!detail::readHex(text, 10, 4, v)) {
        return std::nullopt;
    }
    g.data2 = static_cast<uint16_t>(v);
    if (!detail::readHex(text, 15, 4, v)) {
        return std::nullopt;
    }
    g.data3 = static_cast<uint16_t>(v);
    constexpr size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!detail::readHex(text, bytePos[i], 2, v)) {
            return std::nullopt;
        }
        g.data4[i] = static_cast<uint8_t>(v);
    }
    return g;
}

// For constants written in the source; a malformed literal does not compile when used in a
// constant expression.
consteval Guid guidOf(std::string_view text) {
    auto g = Guid::parse(text);
    if (!g) {
        throw "malformed identifier";
    }
    return *g;
}

}  // namespace qv::automation
