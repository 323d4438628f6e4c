#pragma once
// The part types section of a TROX ASCII library file: one part type read, checked and
// stored. The import driver calls readPartType with the item's header line as the line just
// read; the reader takes the item's other lines itself.
//
// An item, its lines in this order (blank lines may stand anywhere between them):
//   header   NAME DECAL[:DECAL...] I|M [FAMILY [ATTRS [GATES [SIGPINS [ALPHAS [F9 [F10]]]]]]]
//   ATTRS attribute lines; the first may be "@TEXT" (the alias prefixes, not an attribute).
//            Version 3: "NAME" VALUE, with "" for a quote inside the name; else NAME alone.
//            Version 2: NAME:VALUE, a leading "!" of the name dropped.
//   GATES gate blocks: "G:NAME[:NAME...] SWAP PINS", "GSWAP PINS" or "SN PINS", then PINS pin
//            tokens NUMBER[.SWAP[.TYPE[.NAME]]] over as many lines as needed (PINS -1: an
//            empty gate without tokens).
//   SIGPINS lines "SIGPIN NUMBER DIMENSION SIGNAL".
//   ALPHAS alphanumeric pin names, blank-separated over as many lines as needed.
// Every problem is one entry of the import log: the catalogue message with its values and the
// item name in angle brackets, then the offending line. Nothing of a rejected item is stored.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "libimport/LineReader.h"
#include "libtext/PartTypeRecord.h"

namespace qv::libdb {
class LibrarySet;
}

namespace qv::libimport {

// What a reader tells the import driver about one item.
enum ReaderResult : std::int16_t {
    kReaderStored = 0,
    kReaderRejected = -1,     // a problem in the item, already logged
    kReaderEndOfFile = -2,    // the file ended inside the item
    kReaderKept = -3,         // it exists already and was kept
    kReaderStoreFailed = -4,  // the store failed
    kReaderCancelled = -5,    // the user cancelled when asked to replace it
};

// Catalogue messages of the reader's own checks: the sizes of the record's tables that the
// grammar itself does not bound.
inline constexpr int kMsgAtTextTooLong = 900101;
inline constexpr int kMsgAttributeAreaFull = 900102;
inline constexpr int kMsgTooManyPins = 900103;
inline constexpr int kMsgPinNameAreaFull = 900104;

// A value appended to a problem message: a text, a number or a letter, each in its own way.
struct ProblemLetter {
    char letter;
    bool operator==(const ProblemLetter&) const = default;
};
using ProblemValue = std::variant<std::string, long, ProblemLetter>;

struct ItemProblem {
    int message = 0;  // 0: nothing to log
    std::vector<ProblemValue> values;
    bool withLine = true;  // the offending line follows the message in the log
    std::string line;
    std::string itemName;  // the part type name as scanned (empty before it was)
};

// Reads the item whose header is lines.current() into record (a fresh one) in the attribute
// form of fileVersion (3, else 2). kReaderStored when the whole item was read without problem
// (nothing is stored by this step); kReaderRejected or kReaderEndOfFile with the problem to
// log (message 0 when the end of the file needs no entry).
int parsePartType(LineReader& lines, int fileVersion, libtext::PartTypeRecord& record,
                  ItemProblem& problem);

// Composes the problem in the library error text and writes it to the import log as one entry.
void logItemProblem(const ItemProblem& problem);

// Reads, checks and stores one part type into the library at libraryIndex of set; a reader
// result code.
int readPartType(int libraryIndex, LineReader& lines, libdb::LibrarySet& set);

}  // namespace qv::libimport
