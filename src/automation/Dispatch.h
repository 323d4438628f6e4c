#pragma once
// The automation interface of every server object and event sink: members are numbered
// (DISPIDs) and called with a kind and an argument list.

#include <cstdint>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/Unknown.h"
#include "automation/Variant.h"

namespace qv::automation {

using DispId = int32_t;

enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

class Dispatch : public Unknown {
  public:
    static constexpr Guid iid = guidOf("{00020400-0000-0000-C000-000000000046}");

    // Runs member `dispid`. Arguments come in the order the caller writes them; a property put
    // carries the new value as its last argument. A method without a result returns an empty
    // Variant. Failures raise AutomationError (an unknown member: status::kMemberNotFound).
    virtual Variant invoke(DispId dispid, InvokeKind kind, const std::vector<Variant>& args) = 0;
};

// For servers: raise the usual errors for a wrong argument count and an unknown member.
void requireArgCount(const std::vector<Variant>& args, size_t count);
[[noreturn]] void throwMemberNotFound(DispId dispid, InvokeKind kind);

}  // namespace qv::automation
