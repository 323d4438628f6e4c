#pragma once
// Reading and writing ECO files (docs/formats.md, "ECO file").

#include <string>
#include <string_view>

#include "designdata/Eco.h"
#include "designdata/Result.h"

namespace qv::designdata {

inline constexpr std::string_view kEcoHeader = "*QVECO* V1";

// Reads an ECO and checks the form of every change; messages name `fileName` and the line.
// The file must end with *END* (a cut-off ECO is refused); nothing after it is read.
Result<Eco> parseEco(std::string_view text, std::string_view fileName);

// The same for a file on disk; messages name `path`.
Result<Eco> readEco(const std::string& path);

// The file's text: the first line, *FROM* and *TO* when set, one line per change, *END*.
std::string writeEco(const Eco& eco);

}  // namespace qv::designdata
