#pragma once
// The process-wide automation state, all of it: the running object table, the active objects
// (kept in that table) and the class registry. Servers and clients of this process share them.

#include "automation/ActiveObjectTable.h"
#include "automation/ClassRegistry.h"
#include "automation/RunningObjectTable.h"

namespace qv::automation {

RunningObjectTable& runningObjectTable();
ActiveObjectTable& activeObjectTable();
ClassRegistry& classRegistry();

}  // namespace qv::automation
