#include "libimport/ImportDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "catalogue/MessageCatalogue.h"
#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libimport/PartTypesReader.h"
#include "libtext/ImportLog.h"
#include "libtext/MessageText.h"
#include "libtext/Units.h"
#include "platform/Assert.h"
#include "platform/Paths.h"

namespace qv::libimport {

namespace {

int gFileVersion = kFileVersionUnknown;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The version number right after the magic, read as a decimal number would be: blanks, a sign
// and digits; anything after it is ignored. nullopt without digits.
std::optional<long> versionAfterMagic(std::string_view rest) {
    std::string text(rest);
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

int asciiFileVersion() {
    return gFileVersion;
}

void setAsciiFileVersion(int version) {
    gFileVersion = version;
}

ItemReader itemReaderOf(libtext::LibrarySection section) {
    return section == libtext::kPartTypes ? &readPartType : nullptr;
}

int importLibraryFile(libdb::LibrarySet& set, const std::string& path, int libraryIndex,
                      libtext::LibrarySection section, bool* refused) {
    if (refused != nullptr) {
        *refused = false;
    }
    auto refuse = [refused] {
        if (refused != nullptr) {
            *refused = true;
        }
        return 0;
    };
    ItemReader reader = itemReaderOf(section);
    if (!QV_REQUIRE(reader != nullptr)) {
        return 0;
    }
    platform::PathParts parts = platform::splitPath(path);
    libdb::SetLibraryFolder(parts.drive + parts.dir);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file) {
        libtext::composeFormatted(kMsgCannotOpenFile, {path});
        return refuse();
    }
    LineReader lines(file.get());
    gFileVersion = kFileVersionUnknown;
    auto line = lines.readLine();
    if (!line) {
        // Nothing to read is an empty file; a failed read (a folder, an I/O error) is a file
        // that cannot be read at all.
        if (std::ferror(file.get())) {
            libtext::composeFormatted(kMsgCannotOpenFile, {path});
            return refuse();
        }
        return 0;
    }
    if (line->front() == '*') {
        std::string_view magic = libtext::sectionInfo(section).magic;
        if (!line->starts_with(magic)) {
            libtext::setLibraryErrorText(catalogue::GetMessageText(kMsgWrongMagic) + "\n" +
                                         std::string(*line));
            return refuse();
        }
        auto version = versionAfterMagic(line->substr(magic.size()));
        if (!version || *version != kFileVersionCurrent) {
            libtext::composeFormatted(kMsgWrongVersion, {*line});
            return refuse();
        }
        gFileVersion = kFileVersionCurrent;
        line = lines.readLine();
    } else {
        gFileVersion = kFileVersionNoHeader;
    }

    libtext::OpenImportLog();
    const int savedUnitMode = libtext::getUnitMode();
    int count = 0;
    bool stop = false;
    // The items go into the library in batches, not one index update each.
    libdb::StoreBatch batch;
    while (line && !stop) {
        if (line->starts_with("*END*")) {
            break;
        }
        switch (reader(libraryIndex, lines, set)) {
            case kReaderStored:
                ++count;
                break;
            case kReaderRejected:
                // Resynchronise on the blank line that ends the rejected item.
                while (true) {
                    auto raw = lines.readRawLine();
                    if (!raw) {
                        stop = true;
                        break;
                    }
                    if (raw->empty()) {
                        break;
                    }
                }
                break;
            case kReaderEndOfFile:
            case kReaderStoreFailed:
            case kReaderCancelled:
                stop = true;
                break;
            default:  // kept, or a code no reader gives: go on
                break;
        }
        if (!batch.CommitDue()) {
            stop = true;
        }
        if (!stop) {
            line = lines.readLine();
        }
    }
    batch.Finish();
    // Items a failed commit took back out of the library were not stored after all.
    count = std::max(0, count - batch.LostItems());
    file.reset();
    libtext::setUnitMode(savedUnitMode);
    if (libtext::importLogProblems() > 0) {
        libtext::ShowImportLog();
    }
    return count;
}

}  // namespace qv::libimport
