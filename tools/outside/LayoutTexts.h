#pragma once
// The layout application's message catalogue texts that ASCII design files are made of: the
// first line (text 1759), and the texts that begin the units line (27) and the design rules
// block (111141), which the design rules filters look for and which must therefore be the
// keywords the files use.

#include <string>

#include "designdata/Result.h"

namespace qv::outside {

inline constexpr int kTextDesignFirstLine = 1759;
inline constexpr int kTextUnitsLine = 27;
inline constexpr int kTextRulesBlock = 111141;

struct LayoutTexts {
    std::string cataloguePath;
    std::string designFirstLine;
};

// Reads the three texts from the catalogue file at `cataloguePath`. Fails, saying why, when
// the file cannot be read, lacks a text, or its texts 27 and 111141 are not "*UNITS*" and
// "*RULES*".
designdata::Result<LayoutTexts> layoutTextsFromCatalogue(const std::string& cataloguePath);

// The same for the catalogue "boardwright.mdb" in the layout application's system folder.
designdata::Result<LayoutTexts> layoutTextsFromSystemDirectory(const std::string& systemDir);

// The catalogue found as Quorvane finds it: the layout application's configuration file (beside
// the registered server program, else on the search path), then its system directory. What
// the look-up would show the user becomes the failure's message.
designdata::Result<LayoutTexts> locateLayoutTexts();

}  // namespace qv::outside
