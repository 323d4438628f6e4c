#pragma once
// Where a program finds the files installed with it. The folders are fixed relative to the
// folder of the running program when the project is configured (GNUInstallDirs), so an
// installation moved elsewhere as a whole still finds them. The build folder is laid out the
// same way, so a program finds them alike there and installed, and never looks anywhere else.

#include <string>
#include <string_view>

namespace qv::platform {

// Each folder ends with "/".
struct InstallLayout {
    std::string programs;  // the programs (bin)
    std::string helpers;   // the programs and libraries the workflows run (libexec/quorvane)
    std::string data;      // read-only data such as the message catalogue (share/quorvane)
    std::string docs;      // the manual and the pages it links to (share/doc/quorvane)
};

// The layout of an installation whose programs are in `programFolder`.
InstallLayout installLayoutOf(std::string_view programFolder);
// The layout of the running program's installation.
const InstallLayout& installLayout();

// A helper program or library: beside the running program, else in the helpers' folder.
// Empty when neither holds a file of that name.
std::string findHelper(std::string_view name);
// A data file of the installation; empty when it is not there.
std::string findData(std::string_view name);

}  // namespace qv::platform
