/*
 * Checks that a file exists and hands it to the installed viewer, or to a static EditorFileViewer
 * when none is installed. That viewer builds an argument list from the editor command, swaps in a
 * fallback where needed and starts it detached.
 */
#include "shell/FileViewer.h"

#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/Process.h"
#include "shell/Desktop.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::shell {
namespace {

constexpr const char* kDefaultEditor = "notepad";
constexpr const char* kDesktopOpener = "xdg-open";

FileViewer*& installed() {
    static FileViewer* viewer = nullptr;
    return viewer;
}

// The null function makes show() see an empty command and so choose kDefaultEditor.
FileViewer& defaultViewer() {
    static EditorFileViewer viewer(nullptr);
    return viewer;
}

}  // namespace

EditorFileViewer::EditorFileViewer(std::function<std::string()> editorCommand)
    : editorCommand_(std::move(editorCommand)) {}

void EditorFileViewer::show(const std::string& path) {
    std::string command = editorCommand_ ? editorCommand_() : std::string();
    std::vector<std::string> argv = platform::splitCommandLine(command);
    if (argv.empty()) {
        argv = {kDefaultEditor};
    }
    // Only the bare default is replaced; "notepad" with further arguments, or another missing
    // editor, goes on to startDetached and its warning.
    if (argv.size() == 1 && argv.front() == kDefaultEditor &&
        !platform::programExists(argv.front())) {
        // If the text window cannot show the file either, the opener is still tried, so that the
        // failed start gets reported.
        if (!platform::programExists(kDesktopOpener) && currentDesktop().showTextFile(path)) {
            return;
        }
        argv = {kDesktopOpener};
    }
    argv.push_back(path);
    std::string error;
    if (!platform::startDetached(argv, &error)) {
        StdDialog dialog;
        dialog.DisplayMessage("Could not start the editor " + argv.front() + ": " + error,
                              kMsgWarning);
    }
}

FileViewer* setFileViewer(FileViewer* viewer) {
    return std::exchange(installed(), viewer);
}

FileViewer& fileViewer() {
    return installed() ? *installed() : defaultViewer();
}

void ShowFile(const std::string& path) {
    if (!platform::fileExists(path)) {
        ShowMessage(kStrCannotShowFile, kMsgWarning, path.c_str());
        return;
    }
    fileViewer().show(path);
}

}  // namespace qv::shell
