#pragma once
// How a workspace keeps the paths into itself: relative, so the folder can be copied or moved
// whole. The layout application's configuration file keeps its directories and library folders
// relative to its own folder (boardwright/), the settings file its paths relative to the
// workspace. Workspaces made before kept absolute paths into the folder they were made in;
// opening one mends them.

#include <string>
#include <utility>
#include <vector>

#include "workspace/Workspace.h"

namespace qv::workspace {

// The [directories] entries of a new layout installation, in file order.
const std::vector<std::pair<std::string, std::string>>& layoutDirectories();

// When the layout configuration file's directories are exactly the absolute ones the earlier
// init wrote for some folder OLD (OLD/boardwright/system/, OLD/boards/, ...), OLD is where the
// workspace was made: every path into OLD kept by the configuration file (the directories and
// the library list's folders) and by the settings file (the target library, the configuration
// file, the files last browsed) is made relative, so it points into this folder. Paths that lead
// elsewhere are left alone, and so is a workspace whose directories differ in any way. True when
// nothing needed mending or it was mended (`note` then says what); false, with the reason, when
// the files cannot be written.
bool mendAbsolutePaths(const WorkspacePaths& paths, std::string* note, std::string* error);

}  // namespace qv::workspace
