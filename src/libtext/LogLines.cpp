#include "libtext/LogLines.h"

#include <string>

#include "libdb/ImportLog.h"

namespace qv::libtext {

void logText(std::string_view text) {
    std::string line = "\n" + std::string(text.substr(0, kLogLineMax));
    if (libdb::writeImportLog(line)) {
        libdb::countImportLogProblem();
    }
}

void endEntry() {
    libdb::writeImportLog("\n");
}

}  // namespace qv::libtext
