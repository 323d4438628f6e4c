#pragma once
// The project's part type definitions file, `parttypes.def` (docs/formats.md, "Part type
// definitions"): reading with its checks, and writing in canonical form.

#include <string>
#include <string_view>

#include "designdata/PartTypeDefinitions.h"
#include "designdata/Result.h"

namespace qv::designdata {

inline constexpr std::string_view kPartTypesHeader = "*QVSCH-PARTTYPES* V1";
inline constexpr std::string_view kPartTypesFileName = "parttypes.def";

// Reads the file's text and checks it (validatePartTypeDefinitions); messages name `fileName`.
Result<PartTypeDefinitions> parsePartTypeDefinitions(std::string_view text,
                                                     std::string_view fileName);

// The file's text.
std::string writePartTypeDefinitions(const PartTypeDefinitions& definitions);

// Names unique and not empty; 1 to 16 decals without ":"; at most 26 gates; swap codes 0 to
// 255; pin numbers not empty, without ".", unique in the part type (gate and signal pins
// together); type letters of "SBCOTLZPGU"; gates of one nonzero swap type with the same number
// of pins; signal dimensions from 0; no line feed anywhere.
Result<void> validatePartTypeDefinitions(const PartTypeDefinitions& definitions,
                                         std::string_view fileName);

}  // namespace qv::designdata
