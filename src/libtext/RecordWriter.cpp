/*
 * Turns a part type into its stored bytes in memory, then puts them in the library file with a
 * single write, so an encoding that fails leaves the file's body untouched. Failures are carried
 * in a result code rather than returned early, because every path has to reach the unlock at the
 * end.
 */
#include "libtext/RecordWriter.h"

#include <algorithm>
#include <new>
#include <vector>

#include "libtext/LibraryError.h"
#include "libtext/RecordEncoding.h"
#include "platform/Assert.h"
#include "sectionfile/LibFile.h"

namespace qv::libtext {

int writeRecord(int handle, PartTypeRecord& record, const sectionfile::LibFileEntry& entry) {
    int result = 0;
    std::vector<std::uint8_t> buffer;
    // A negative length becomes an empty buffer, which encode refuses because the header alone
    // takes 186 bytes.
    try {
        // The entry was made with the encoded size: the encoding must fill it exactly.
        buffer.resize(static_cast<std::size_t>(std::max<std::int32_t>(entry.dataLength, 0)));
    } catch (const std::bad_alloc&) {
        result = -2;
    }
    if (result == 0) {
        std::size_t written = 0;
        // Never write more than was encoded.
        if (encode(record, entry.keyView(), buffer, &written) != 0 ||
            !QV_REQUIRE(written == buffer.size())) {
            result = -2;
        } else {
            int code =
                sectionfile::LibFileWriteData(handle, entry, 0, entry.dataLength, buffer.data());
            if (code != sectionfile::LF_OK) {
                ReportLibraryError(code, kPartTypes, entry.keyView());
                result = -2;
            }
        }
    }
    // An early return above this call would leave the record locked.
    sectionfile::LibFileUnlockRecord(handle, entry);
    return result;
}

}  // namespace qv::libtext
