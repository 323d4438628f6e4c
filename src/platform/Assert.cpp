#include "platform/Assert.h"

#include <cstdio>
#include <utility>

namespace qv::platform {
namespace {
AssertHook& hook() {
    static AssertHook h;
    return h;
}
}  // namespace

void assertFailed(std::string_view message, std::string_view unit, int line) {
    // Only the file name of the unit: full build paths say nothing to a reader of the log.
    if (auto slash = unit.find_last_of("/\\"); slash != std::string_view::npos) {
        unit.remove_prefix(slash + 1);
    }
    std::string text = std::string(unit) + ":" + std::to_string(line) + ": " + std::string(message);
    std::fprintf(stderr, "%s\n", text.c_str());
    if (hook()) {
        hook()(text);
    }
}

AssertHook setAssertHook(AssertHook h) {
    return std::exchange(hook(), std::move(h));
}

}  // namespace qv::platform
