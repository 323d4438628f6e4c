#pragma once
// qvlib import / qvlib export: a TROX ASCII part types file into a library of the list, and
// the part types of a library file back out as such a file.

#include <CLI/CLI.hpp>

namespace qv::qvlib {

// Registers "import"; the command's exit status goes to exitCode.
void addImportCommand(CLI::App& app, int& exitCode);
// Registers "export"; the command's exit status goes to exitCode.
void addExportCommand(CLI::App& app, int& exitCode);

}  // namespace qv::qvlib
