#pragma once
// Precondition reports. A failed check is reported and the program goes on: callers return
// their own failure result after the report, exactly where they would without it.

#include <functional>
#include <string>
#include <string_view>

namespace qv::platform {

// The fixed text every precondition report carries.
inline constexpr std::string_view kAssertMessage = "Assertion failed";

// Writes one line ("unit:line: message") to standard error and hands it to the hook.
void assertFailed(std::string_view message, std::string_view unit, int line);

// Installs a hook that receives every report line; returns the previous hook. Tests use it
// to see which preconditions fired.
using AssertHook = std::function<void(const std::string& line)>;
AssertHook setAssertHook(AssertHook hook);

// Reports when `condition` is false and yields it, so a check reads
//   if (!QV_REQUIRE(index >= 0)) return 0;
#define QV_REQUIRE(condition)                                                                  \
    ((condition) ? true                                                                         \
                 : (::qv::platform::assertFailed(::qv::platform::kAssertMessage, __FILE__,      \
                                                 __LINE__),                                     \
                    false))

}  // namespace qv::platform
