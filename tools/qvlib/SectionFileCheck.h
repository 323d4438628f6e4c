#pragma once
// The structural check of a section file that `qvlib check` prints, kept apart from the
// command so that the fuzz target over section files asks exactly the same questions.

#include <string>

#include "SectionFileImage.h"

namespace qv::tools {

// The first problem of the file, or empty when it has none: the version, the header's
// counts, the index lying inside the file, and every entry in use having a terminated,
// zero-padded key of 1 to 40 bytes, in ascending order, with its body inside the data area.
std::string sectionFileProblem(const SectionFileImage& image);

}  // namespace qv::tools
