// The Quorvane program. Until the window front end exists it starts up as far as the main
// window (settings file, layout configuration file, message catalogue, settings), then saves
// the settings and exits; messages go to standard error.

#include <string>
#include <vector>

#include "app/CQuorvaneApp.h"
#include "shell/TerminalDesktop.h"

int main(int argc, char** argv) {
    qv::shell::TerminalDesktop desktop;
    qv::shell::setCurrentDesktop(&desktop);

    qv::app::CQuorvaneApp app;
    qv::app::StartupOptions options;
    options.arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    qv::app::StartupResult result = app.InitInstance(options);
    app.ExitInstance();

    qv::shell::setCurrentDesktop(nullptr);
    return result == qv::app::StartupResult::Completed ? 0 : 1;
}
