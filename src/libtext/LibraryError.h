#pragma once
// Turns a result of the section file engine into the library error text.

#include <string_view>

#include "libtext/LibrarySection.h"

namespace qv::libtext {

// The library error text becomes the catalogue message for the engine result (by section for
// "not found" and "already exists"; the result number appended for results without a message
// of their own), followed by "<", key and ">" as appended words.
void ReportLibraryError(int code, LibrarySection section, std::string_view key);

// The catalogue message number ReportLibraryError uses for a result.
int libraryErrorMessage(int code, LibrarySection section);

}  // namespace qv::libtext
