#pragma once
// The terminal desktop of `qvlib import --mode ask`: questions with Yes, No (and Cancel) are
// asked on the terminal and answered by typing y, n or c; every other box is printed as the
// terminal desktop prints it.

#include <iosfwd>

#include "shell/TerminalDesktop.h"

namespace qv::tools {

class AskingDesktop : public shell::TerminalDesktop {
  public:
    AskingDesktop(std::istream& in, std::ostream& out);
    int messageBox(const shell::MessageBoxRequest& box) override;

  private:
    std::istream* in_;
    std::ostream* out_;
};

}  // namespace qv::tools
