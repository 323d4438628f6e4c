/*
 * Holds the table of functions that register subcommands, built on the first call and returned by
 * reference on each later one.
 */
#include "Commands.h"

namespace qv::tools {

const std::vector<AddCommand>& qvlibCommands() {
    static const std::vector<AddCommand> commands = {
        addHeaderCommand,
        addListCommand,
        addCheckCommand,
        addCreateCommand,
        addImportCommand,
        addExportCommand,
        addLibsCommand,
        addNewLibraryCommand,
        addShowCommand,
    };
    return commands;
}

}  // namespace qv::tools
