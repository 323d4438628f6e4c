#pragma once
// The lines qvxref prints for a loaded cross reference table, sorted bytewise:
//   L<TAB>type<TAB>layout name<TAB>name@sheet name@sheet ...   one per layout entry
//   S<TAB>schematic name<TAB>layout name                      one per schematic entry

#include <string>
#include <vector>

#include "crossprobe/CrossTable.h"

namespace qv::tools {

std::vector<std::string> crossReferenceListing(const crossprobe::CrossTable& table);

}  // namespace qv::tools
