#pragma once
// The names under which automation objects live on the session bus (docs/automation-bus.md):
//   bus name     org.quorvane.Automation1.C<class id as 32 hex digits>[.S<scope>]
//   object paths /org/quorvane/app (the published application), /org/quorvane/obj/<n> (others)
//   interface    org.quorvane.Automation1
//   errors       org.quorvane.Automation1.Error.S<status as 8 hex digits>
// The scope keeps two simulated worlds on one desktop apart: a program given a workspace sets
// $QUORVANE_BUS_SCOPE, and only servers of the same scope are seen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "automation/Guid.h"

namespace qv::automation_bus {

inline constexpr const char* kInterface = "org.quorvane.Automation1";
inline constexpr const char* kPathPrefix = "/org/quorvane";
inline constexpr const char* kRootPath = "/org/quorvane/app";
inline constexpr const char* kObjectPathPrefix = "/org/quorvane/obj/";
inline constexpr const char* kBusNamePrefix = "org.quorvane.Automation1.C";
inline constexpr const char* kErrorPrefix = "org.quorvane.Automation1.Error.S";
inline constexpr const char* kScopeVariable = "QUORVANE_BUS_SCOPE";

// The scope in force ($QUORVANE_BUS_SCOPE with every character outside [A-Za-z0-9_] dropped).
std::string busScope();
// A scope made from a text (a workspace's folder): 16 hex digits.
std::string scopeOf(std::string_view text);

// The bus name of the running server of a class, in the scope in force.
std::string busNameFor(const automation::Guid& clsid);
// The same in scope `scope` (empty: none).
std::string busNameFor(const automation::Guid& clsid, std::string_view scope);
// The class whose server holds `name`, when it is one of ours in the scope in force.
std::optional<automation::Guid> classOfBusName(std::string_view name);

std::string errorNameFor(int32_t scode);
// The status in an error name of ours; nullopt for any other name.
std::optional<int32_t> statusOfErrorName(std::string_view name);

}  // namespace qv::automation_bus
