#pragma once
// The one way the program talks to the user: message boxes with the caption and icon of their
// kind, yes/no questions, and the open and save file prompts that remember the last directory
// per file extension in the settings file. Everything goes through the current Desktop.

#include <string>
#include <string_view>

#include "shell/Desktop.h"

namespace qv::shell {

// Kinds of message.
enum MessageKind : int {
    kMsgInformation = 0,
    kMsgWarning = 1,
    kMsgError = 2,
    kMsgNone = 3,  // not a kind a message may have: reported as a programming error
};

// Answers of the questions.
enum QuestionAnswer : int {
    kAnswerOther = 0,
    kAnswerYes = 2,
    kAnswerNo = 3,
    kAnswerCancel = 5,
};

// The settings-file section holding the remembered directories, one key per extension.
inline constexpr std::string_view kExtensionsSection = "Extentions";
// The key used for prompts without a default extension (looked up, never written).
inline constexpr std::string_view kNoExtensionKey = "***";

// The common core of every box: completes caption, icon and default button from the style,
// brings a minimised main window back, shows the box and returns the desktop's answer.
int ShowMessageBox(const std::string& text, BoxButtons buttons, BoxIcon icon, int defaultButton);

class StdDialog {
  public:
    StdDialog() = default;

    // 2 or 3 make the second or third button the default; anything else the first.
    void SetDefaultButton(int n) { defaultButton_ = n; }
    int DefaultButton() const { return defaultButton_; }

    // OK box with the icon and caption of `kind`; returns the desktop's answer.
    int DisplayMessage(const std::string& text, int kind);

    // kAnswerYes, kAnswerNo (and kAnswerCancel), or kAnswerOther.
    int AskYesNo(const std::string& text);
    int AskYesNoCancel(const std::string& text);

    // The chosen path, or an empty text when the user cancelled. The open prompt remembers the
    // chosen file's directory under its extension; both start in the remembered directory of
    // `defaultExtension` unless `initialDirectory` is given.
    std::string OpenFilePrompt(const std::string& title, const std::string& defaultExtension,
                               const std::string& filter, const std::string& fileName,
                               const std::string& initialDirectory);
    std::string SaveFilePrompt(const std::string& title, const std::string& defaultExtension,
                               const std::string& filter, const std::string& fileName,
                               const std::string& initialDirectory);

  private:
    int defaultButton_ = 1;
};

// The directory a prompt starts in: `explicitDirectory` when not empty, else the remembered
// one for `defaultExtension` ("***" when empty), else empty.
std::string LookupRememberedDirectory(std::string_view defaultExtension,
                                      std::string_view explicitDirectory);

// Stores the directory of `path` (up to and including its last "\", "/" or ":") under the
// path's extension. Paths without an extension or without a directory are not remembered, nor
// are those the settings file cannot hold (a line break in the name). True when stored.
bool RememberDirectory(std::string_view path);

// Every run of two or more backslashes becomes one.
std::string CollapseBackslashes(std::string_view text);

}  // namespace qv::shell
