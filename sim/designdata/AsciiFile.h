#pragma once
// Reading and writing ASCII design files and board files (docs/formats.md, "ASCII design and
// board file"). The first line of an ASCII design file is a text of the layout application's
// message catalogue; callers pass it in, this library reads no catalogue.

#include <string>
#include <string_view>

#include "designdata/AsciiDesign.h"
#include "designdata/Result.h"

namespace qv::designdata {

// Reads a file whose first line is `designFirstLine` (an ASCII design) or kBoardFirstLine (a
// board, which then has every section, empty when missing) and checks it
// (validateAsciiDesign). Messages name `fileName`.
Result<AsciiDesign> parseAsciiDesign(std::string_view text, std::string_view designFirstLine,
                                     std::string_view fileName);

// The same for a file on disk; messages name `path`.
Result<AsciiDesign> readAsciiDesign(const std::string& path, std::string_view designFirstLine);

// The text of an ASCII design file with the sections whose bits are set in `mask` (other bits
// write nothing); the first line and the units line are always written, `*END*` last.
std::string writeAsciiDesign(const AsciiDesign& design, std::string_view firstLine, unsigned mask);

// The text of a board file: kBoardFirstLine and every section.
std::string writeBoard(const AsciiDesign& board);

}  // namespace qv::designdata
