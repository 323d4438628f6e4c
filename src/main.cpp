// The Quorvane program. Until the window front end exists it starts up as far as the main
// window (settings file, layout configuration file, message catalogue, settings), then saves
// the settings and exits; messages go to standard error.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/CQuorvaneApp.h"
#include "shell/TerminalDesktop.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (qv::app::AsksForUsage(arguments)) {
        std::fputs(qv::app::QuorvaneUsage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    qv::shell::TerminalDesktop desktop;
    qv::shell::setCurrentDesktop(&desktop);

    qv::app::CQuorvaneApp app;
    qv::app::StartupOptions options;
    options.arguments = std::move(arguments);
    qv::app::StartupResult result = app.InitInstance(options);
    app.ExitInstance();

    qv::shell::setCurrentDesktop(nullptr);
    return result == qv::app::StartupResult::Completed ? 0 : 1;
}
