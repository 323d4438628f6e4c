#pragma once
// The window system's services as the program asks for them, in Qt: message boxes, the file
// prompts, the wait cursor, the main window's minimised state and the help viewer.
//
// Unattended, for the screenshots and the tests of the program as a whole, nothing waits for a
// person: each box and prompt is shown, handed to the watcher (which takes its picture),
// printed on standard error and answered as a person who presses Enter or Escape would (the
// default button; the prompt cancelled).

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "shell/Desktop.h"

class QWidget;

namespace qv::gui {

class TextWindow;

// A filter of the program's "Text (*.txt)|*.txt||" form as the Qt file dialog takes it:
// "Text (*.txt)", entries joined by ";;".
QString QtFileFilter(const std::string& filter);

class QtDesktop : public shell::Desktop {
  public:
    QtDesktop() = default;
    // Closes the text windows still open.
    ~QtDesktop() override;

    // The window boxes are shown over and restored before each box.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // Called with each box, prompt and progress window (this one as it closes) while it is on
    // screen, and a short name of what it is.
    using Watcher = std::function<void(QWidget* window, const QString& what)>;
    void setUnattended(Watcher watcher) { watcher_ = std::move(watcher); }
    bool unattended() const { return static_cast<bool>(watcher_); }

    int messageBox(const shell::MessageBoxRequest& box) override;
    bool isMainWindowMinimised() override;
    void restoreMainWindow() override;
    std::optional<std::string> openFile(const shell::FilePromptRequest& prompt) override;
    std::optional<std::string> saveFile(const shell::FilePromptRequest& prompt) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
    // The manual in the desktop's viewer; where none can be started, in a text window.
    bool startHelp(const std::string& document) override;
    // A window of its own (TextWindow), not modal, closed by the user; one a file, which a
    // second showing reads anew and brings to the front. A new one stands beside the
    // program's other windows, where the screen has room.
    bool showTextFile(const std::string& path) override;
    // The "Process indicator" window, on screen before the first step runs.
    std::unique_ptr<shell::ProgressIndicator> createProgressIndicator() override;

  private:
    std::optional<std::string> filePrompt(bool save, const shell::FilePromptRequest& prompt);
    void placeBesideOthers(QWidget* window) const;

    QPointer<QWidget> mainWindow_;
    Watcher watcher_;
    std::vector<QPointer<TextWindow>> textWindows_;
};

}  // namespace qv::gui
