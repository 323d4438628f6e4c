/*
 * Converts class ids and status codes into the names used on the session bus, and back. A class's
 * name is a fixed prefix, 32 hex digits and an optional scope suffix; classOfBusName undoes what
 * busNameFor builds for the scope in force. That scope is read from the environment on each call
 * and not cached, so changing the variable changes which names are recognised from then on.
 */
#include "automation_bus/BusNames.h"

#include <cstdio>
#include <cstdlib>

namespace qv::automation_bus {
namespace {

std::string hexOf(const automation::Guid& clsid) {
    std::string text;
    for (char c : clsid.toString()) {
        if (c != '{' && c != '}' && c != '-') {
            text += c;
        }
    }
    return text;
}

// The S keeps this name element from starting with a digit, which D-Bus forbids in well-known
// names: scope 7 gives .S7.
std::string scopeSuffix() {
    std::string scope = busScope();
    return scope.empty() ? std::string() : ".S" + scope;
}

}  // namespace

std::string busScope() {
    const char* given = std::getenv(kScopeVariable);
    std::string scope;
    // An unset variable reads as empty. Dropping characters can merge scopes: a-b and ab both give
    // ab.
    for (const char* p = given ? given : ""; *p; ++p) {
        char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_') {
            scope += c;
        }
    }
    return scope;
}

std::string scopeOf(std::string_view text) {
    // FNV-1a: short, stable from run to run, and plenty to tell a user's workspaces apart.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(hash));
    return buf;
}

std::string busNameFor(const automation::Guid& clsid) {
    return kBusNamePrefix + hexOf(clsid) + scopeSuffix();
}

std::string busNameFor(const automation::Guid& clsid, std::string_view scope) {
    return kBusNamePrefix + hexOf(clsid) + (scope.empty() ? "" : ".S" + std::string(scope));
}

std::optional<automation::Guid> classOfBusName(std::string_view name) {
    std::string_view prefix = kBusNamePrefix;
    std::string suffix = scopeSuffix();
    // Without a scope the suffix is empty, so a scoped name is too long and is refused. The length
    // test also keeps the substr calls below in range.
    if (name.size() != prefix.size() + 32 + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return std::nullopt;
    }
    std::string_view hex = name.substr(prefix.size(), 32);
    std::string braced = "{" + std::string(hex.substr(0, 8)) + "-" + std::string(hex.substr(8, 4)) +
                         "-" + std::string(hex.substr(12, 4)) + "-" +
                         std::string(hex.substr(16, 4)) + "-" + std::string(hex.substr(20)) + "}";
    return automation::Guid::parse(braced);
}

std::string errorNameFor(int32_t scode) {
    char buf[9];
    // The cast gives negative codes their two's complement digits: -2147467259 becomes 80004005.
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(scode));
    return kErrorPrefix + std::string(buf);
}

std::optional<int32_t> statusOfErrorName(std::string_view name) {
    std::string_view prefix = kErrorPrefix;
    if (name.size() != prefix.size() + 8 || !name.starts_with(prefix)) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char c : name.substr(prefix.size())) {
        int digit = automation::detail::hexValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // The length test above allows eight digits, which fill 32 bits exactly, so nothing
        // overflows.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
}

}  // namespace qv::automation_bus
