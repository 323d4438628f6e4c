#pragma once
// Showing a file to the user: the one way the program opens a report, a log or a
// configuration file for reading. The window program starts the user's editor on it; tests
// record what would be shown; a command-line program prints the path.

#include <functional>
#include <string>

namespace qv::shell {

class FileViewer {
  public:
    virtual ~FileViewer() = default;
    // Shows the existing file at `path`, without waiting for the viewer to end.
    virtual void show(const std::string& path) = 0;
};

// Starts the editor command (split into words; the path one argument of its own). When the
// command is the classic default "notepad" and no program of that name is installed, the
// desktop's opener "xdg-open" takes its place, and where that is missing too, the desktop's
// own text window (Desktop::showTextFile). A start that fails is reported as a warning.
class EditorFileViewer : public FileViewer {
  public:
    explicit EditorFileViewer(std::function<std::string()> editorCommand);
    void show(const std::string& path) override;

  private:
    std::function<std::string()> editorCommand_;
};

// The viewer in use; until one is installed, an EditorFileViewer with the default editor.
// Returns the previous one (nullptr: back to the default).
FileViewer* setFileViewer(FileViewer* viewer);
FileViewer& fileViewer();

// Shows the file when it exists; otherwise message 126 ("Could not show file %s. File not
// found.") as a warning.
void ShowFile(const std::string& path);

}  // namespace qv::shell
