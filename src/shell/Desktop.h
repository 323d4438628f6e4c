#pragma once
// The window system's services as the program uses them: message boxes, file prompts, the
// main window's minimised state, the wait cursor and the help viewer. The Qt front end, the
// terminal program and the tests each provide one; the rest of the program reaches the current
// one through currentDesktop() and never includes a window-system header.

#include <memory>
#include <optional>
#include <string>

namespace qv::shell {

class ProgressIndicator;

enum class BoxIcon { None, Information, Exclamation, Stop, Question };

enum class BoxButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// The answer a box gives: the number of the button pressed, as the window system numbers them.
enum BoxAnswer : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
};

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    int defaultButton = 1;  // 1, 2 or 3
};

struct FilePromptRequest {
    std::string title;             // empty: the window system's own title
    std::string defaultExtension;  // without the dot; empty for none
    std::string filter;            // "Text (*.txt)|*.txt||" style, as given by the caller
    std::string fileName;          // initial file name
    std::string initialDirectory;  // empty: the window system's choice
    bool hideReadOnly = true;
    bool overwritePrompt = true;
    bool fileMustExist = false;
};

class Desktop {
  public:
    virtual ~Desktop() = default;

    // Shows a modal box and returns the BoxAnswer of the button pressed.
    virtual int messageBox(const MessageBoxRequest& box) = 0;

    virtual bool isMainWindowMinimised() = 0;
    virtual void restoreMainWindow() = 0;

    // The chosen full path, or nullopt when the user cancelled.
    virtual std::optional<std::string> openFile(const FilePromptRequest& prompt) = 0;
    virtual std::optional<std::string> saveFile(const FilePromptRequest& prompt) = 0;

    // Nested: the cursor shows while more begins than ends have been made.
    virtual void beginWaitCursor() = 0;
    virtual void endWaitCursor() = 0;

    // Opens a help document in the desktop's viewer; false when it could not be started.
    virtual bool startHelp(const std::string& document) = 0;

    // Shows a text file in a window of the program's own (a Markdown file rendered), for when
    // no outside viewer can be started; false when this desktop has no such window or the file
    // cannot be read.
    virtual bool showTextFile(const std::string& path);

    // A new, empty progress window shown beside the main window (no owner, not modal); it
    // goes away when the object is destroyed. A desktop that shows none gives one that shows
    // nothing.
    virtual std::unique_ptr<ProgressIndicator> createProgressIndicator();
};

// The desktop in use. Until one is installed, a terminal desktop (messages on standard error).
Desktop& currentDesktop();

// Installs `desktop` (nullptr: back to the terminal desktop); returns the previous one.
Desktop* setCurrentDesktop(Desktop* desktop);

// The answer that pressing button `n` (1-based) of a button set gives; the first button's
// answer for a number out of range.
int answerOfButton(BoxButtons buttons, int n);

}  // namespace qv::shell
