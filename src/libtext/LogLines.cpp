/*
 * Writes entries of the import log with the line feed ahead of each line and counts those lines as
 * problems.
 */
#include "libtext/LogLines.h"

#include <string>

#include "libtext/ImportLog.h"

namespace qv::libtext {

void logText(std::string_view text) {
    std::string line = "\n" + std::string(text.substr(0, kLogLineMax));
    if (libtext::writeImportLog(line)) {
        libtext::countImportLogProblem();
    }
}

void endEntry() {
    libtext::writeImportLog("\n");
}

}  // namespace qv::libtext
