/*
 * Maps an engine result and a section to a catalogue message and composes the library error text
 * from it. ReportLibraryError only builds the text; writing it to a log is left to the caller.
 */
#include "libtext/LibraryError.h"

#include "libtext/MessageText.h"
#include "platform/Assert.h"
#include "sectionfile/LibFile.h"

namespace qv::libtext {

namespace {

// Both tables are indexed by the section's numeric value, so their entries must follow the order
// of LibrarySection.
constexpr int kNotFoundBySection[kSectionCount] = {272, 271, 271, 270};
constexpr int kDuplicateBySection[kSectionCount] = {276, 275, 275, 274};
constexpr int kOtherEngineResult = 1513;

}  // namespace

int libraryErrorMessage(int code, LibrarySection section) {
    // An invalid section is replaced before it can index the tables.
    if (!QV_REQUIRE(isValidSection(section))) {
        section = kPartTypes;
    }
    switch (code) {
        case sectionfile::LF_NOT_FOUND:
            return kNotFoundBySection[section];
        case sectionfile::LF_DUPLICATE:
            return kDuplicateBySection[section];
        case sectionfile::LF_FILL_FAILED:
            return 281;
        case sectionfile::LF_READ_FAILED:
            return 1209;
        case sectionfile::LF_WRITE_FAILED:
            return 1210;
        case sectionfile::LF_BAD_KEY:
            return 1510;
        case sectionfile::LF_LOCK_FAILED:
            return 1511;
        case sectionfile::LF_READ_ONLY:
            return 1512;
        default:
            return kOtherEngineResult;
    }
}

void ReportLibraryError(int code, LibrarySection section, std::string_view key) {
    int message = libraryErrorMessage(code, section);
    composeMessage(message);
    // Results without a message of their own share 1513, so the number is added to tell them
    // apart.
    if (message == kOtherEngineResult) {
        appendNumber(code);
    }
    appendText("<");
    appendText(key);
    appendText(">");
}

}  // namespace qv::libtext
