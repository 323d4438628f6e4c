// The Quorvane program. Until the window front end exists it starts up, runs the main sheet
// without a window (the connections the command line asks for are made, the connection line
// is printed, and both tools are disconnected as the window's closing would), saves the
// settings and exits; messages go to standard error.
//
// With --workspace DIR it hosts the simulated tools of that workspace in this process and keeps
// everything inside the folder: the registry, the Windows directory and the settings file.

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "shell/TerminalDesktop.h"
#include "workspace/Workspace.h"

namespace {

// The window the sheet runs in while there is no front end: no pages to show, nowhere to move.
class TerminalMainWindow : public qv::app::MainWindow {
  public:
    void modelChanged() override {}
    void activatePage(qv::app::Page) override {}
    bool pageHasWindow(qv::app::Page) const override { return false; }
    std::optional<qv::app::WindowRect> normalRect() const override { return std::nullopt; }
    void moveTo(long, long) override {}
    // No dialogs without a window: the commands that need one are not run.
    bool runForwardDialog(qv::app::ForwardDialogModel&) override { return false; }
    bool runBackwardDialog(qv::app::BackwardDialogModel&) override { return false; }
};

// Takes "--workspace DIR" (or "--workspace=DIR") out of the arguments. False when the option
// is given without a folder.
bool takeWorkspace(std::vector<std::string>& arguments, std::optional<std::string>& folder) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--workspace") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                return false;
            }
            folder = arguments[i + 1];
            arguments.erase(arguments.begin() + i, arguments.begin() + i + 2);
            return true;
        }
        if (argument.rfind("--workspace=", 0) == 0) {
            folder = argument.substr(12);
            arguments.erase(arguments.begin() + i);
            return !folder->empty();
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (qv::app::AsksForUsage(arguments)) {
        std::fputs(qv::app::QuorvaneUsage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::optional<std::string> workspaceFolder;
    if (!takeWorkspace(arguments, workspaceFolder)) {
        std::fputs("quorvane: --workspace needs a folder (see quorvane --help)\n", stderr);
        return 2;
    }

    qv::workspace::Workspace workspace;
    qv::app::StartupOptions options;
    if (workspaceFolder) {
        std::string error;
        if (!workspace.open(*workspaceFolder, &error)) {
            std::fprintf(stderr, "quorvane: %s\n", error.c_str());
            return 2;
        }
        options.settingsFile = workspace.paths().settings;
    }

    qv::shell::TerminalDesktop desktop;
    qv::shell::setCurrentDesktop(&desktop);

    qv::app::CQuorvaneApp app;
    options.arguments = std::move(arguments);
    options.runMainWindow = [&app] {
        TerminalMainWindow window;
        qv::app::SheetModel sheet(app);
        app.attachMainWindow(&window, &sheet);
        sheet.initialize(window);
        const std::string& line = sheet.connectionLine();
        std::printf("%s\n", line.empty() ? "Not connected" : line.c_str());
        std::fflush(stdout);
        sheet.destroy();
        app.attachMainWindow(nullptr, nullptr);
    };
    qv::app::StartupResult result = app.InitInstance(options);
    app.ExitInstance();

    qv::shell::setCurrentDesktop(nullptr);
    return result == qv::app::StartupResult::Completed ? 0 : 1;
}
