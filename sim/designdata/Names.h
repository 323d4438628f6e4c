#pragma once
// Names and limits that the formats share.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::designdata {

// Gates are named by letters, so a part type has at most this many.
inline constexpr size_t kMaxGates = 26;
inline constexpr size_t kMaxDecals = 16;
// Gate swap types and pin swap codes.
inline constexpr int kMaxSwapCode = 255;

// The letter of gate `index` ("A" for 0; index below kMaxGates).
std::string gateLetter(size_t index);
// The index of a gate letter; nullopt when the text is not one letter A to Z.
std::optional<size_t> gateIndex(std::string_view letter);

// True when the text holds a line feed, which no word and no line can carry.
bool hasLineFeed(std::string_view text);

// A name that a file can carry: not empty, no line feed.
bool isName(std::string_view text);

}  // namespace qv::designdata
