#pragma once
// Writing an encoded part type as the body of its index entry.

#include "libtext/PartTypeRecord.h"
#include "sectionfile/LibFileFormat.h"

namespace qv::libtext {

// Encodes record under the key of entry (an index entry just inserted or replaced, whose data
// length is the encoded size) and writes it as the entry's body, then releases the body's
// lock whatever happened. 0, or -2 with the library error text set.
int writeRecord(int handle, PartTypeRecord& record, const sectionfile::LibFileEntry& entry);

}  // namespace qv::libtext
