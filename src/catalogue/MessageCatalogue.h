#pragma once
// The layout application's message catalogue ("boardwright.mdb"): numbered texts that the
// library functions, the library list and the design rules filters use, read but never
// written by this program.
//
// File layout (little-endian):
//   header, 14 bytes:   [0,2) reserved  [2,4) tableLength i16  [4,6) messageCount i16
//                       [6,14) reserved
//   record i, 36 bytes at 14 + 36*i:
//                       [0,4) reserved  [4,8) textOffset i32  [8,12) textLength i32
//                       [12,16) reserved  [16,36) number as decimal text
//   text area from 14 + 36*tableLength; a text is textLength % 255 bytes at
//   area + textOffset, ends at its first NUL, and a final "$" marks its end.
// The first messageCount records are loaded into an open-addressed table of
// messageCount + messageCount/3 slots. The file stays open while the program runs.

#include <optional>
#include <string>

namespace qv::catalogue {

inline constexpr const char* kCatalogueFileName = "boardwright.mdb";

// Longest text handed out; longer stored texts are cut (they are only ever shown or logged).
inline constexpr std::size_t kMaxMessageText = 79;

// Loads the catalogue from the layout application's system directory, once. 0, or -1 when it
// cannot be opened or is malformed ("Failed to open: <path>" on standard output); the next
// GetMessageText then tries again.
int LoadMessageCatalogue();

// Loads the catalogue from an explicit path (our catalogue tool, tests). Same results.
int LoadMessageCatalogueFrom(const std::string& path);

// The message's text, or an empty text when the number is not in the catalogue or the
// catalogue cannot be loaded.
std::string GetMessageText(int number);

// The text of one message of the catalogue at `path`, read afresh and without touching the
// process-wide catalogue above: for a program that reads another installation's catalogue
// (the simulated layout application reads its own while it runs in this process). nullopt
// when the file cannot be opened, is malformed, or does not hold the number. Prints nothing.
std::optional<std::string> ReadMessageTextFrom(const std::string& path, int number);

// Frees the table and closes the file.
void CloseMessageCatalogue();

}  // namespace qv::catalogue
