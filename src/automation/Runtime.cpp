#include "automation/Runtime.h"

namespace qv::automation {

RunningObjectTable& runningObjectTable() {
    static RunningObjectTable table;
    return table;
}

ActiveObjectTable& activeObjectTable() {
    static ActiveObjectTable table(runningObjectTable());
    return table;
}

ClassRegistry& classRegistry() {
    static ClassRegistry registry;
    return registry;
}

}  // namespace qv::automation
