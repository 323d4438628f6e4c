/*
 * Builds requests for the current Desktop and translates its answers. Messages and questions all
 * pass through ShowMessageBox, with the dialog object adding its default button. Both file prompts
 * look up their starting directory in the settings file by extension, but just the open prompt
 * writes one back after a choice, so the next prompt for that extension starts there.
 */
#include "shell/StdDialog.h"

#include "platform/Assert.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"
#include "shell/StringTable.h"

namespace qv::shell {
namespace {

// The initial file name a prompt accepts.
constexpr std::size_t kPromptNameMax = 260;

}  // namespace

int ShowMessageBox(const std::string& text, BoxButtons buttons, BoxIcon icon, int defaultButton) {
    MessageBoxRequest box;
    box.text = text;
    box.buttons = buttons;
    box.caption = LoadAppString(kStrAppTitle);
    // The caption is settled before a missing icon is filled in below. In the other order an OK
    // box without an icon would gain " - Warning" from its substituted exclamation mark.
    if (icon == BoxIcon::Exclamation) {
        box.caption += " - Warning";
    } else if (icon == BoxIcon::Stop) {
        box.caption += " - Error";
    }
    // A box asked for without an icon gets one from its buttons, but keeps the plain title.
    if (icon == BoxIcon::None) {
        switch (buttons) {
            case BoxButtons::Ok:
            case BoxButtons::OkCancel:
                icon = BoxIcon::Exclamation;
                break;
            case BoxButtons::YesNo:
            case BoxButtons::YesNoCancel:
                icon = BoxIcon::Question;
                break;
            // Other button sets have no icon of their own and keep BoxIcon::None.
            default:
                break;
        }
    }
    box.icon = icon;
    box.defaultButton = (defaultButton == 2 || defaultButton == 3) ? defaultButton : 1;

    Desktop& desktop = currentDesktop();
    // messageBox comes back with the answer already given, so restoring the window after it would
    // be too late for the box.
    if (desktop.isMainWindowMinimised()) {
        desktop.restoreMainWindow();
    }
    return desktop.messageBox(box);
}

int StdDialog::DisplayMessage(const std::string& text, int kind) {
    BoxIcon icon = BoxIcon::None;
    switch (kind) {
        case kMsgInformation:
            icon = BoxIcon::Information;
            break;
        case kMsgWarning:
            icon = BoxIcon::Exclamation;
            break;
        case kMsgError:
            icon = BoxIcon::Stop;
            break;
        // kMsgNone and numbers outside 0 to 2 end here with the icon still None, which
        // ShowMessageBox turns into an exclamation mark under the plain title.
        default:
            // A message must say what it is; shown anyway so that the user still sees it.
            QV_REQUIRE(kind >= kMsgInformation && kind <= kMsgError);
            break;
    }
    return ShowMessageBox(text, BoxButtons::Ok, icon, defaultButton_);
}

namespace {

// Translates the desktop's button numbers into QuestionAnswer values; a number that is not yes, no
// or cancel becomes kAnswerOther, which is 0.
int toQuestionAnswer(int answer) {
    switch (answer) {
        case kIdYes:
            return kAnswerYes;
        case kIdNo:
            return kAnswerNo;
        case kIdCancel:
            return kAnswerCancel;
        default:
            return kAnswerOther;
    }
}

}  // namespace

int StdDialog::AskYesNo(const std::string& text) {
    int answer = ShowMessageBox(text, BoxButtons::YesNo, BoxIcon::Question, defaultButton_);
    // The box has no Cancel button, so a cancel from the desktop is folded into kAnswerOther.
    // Callers of this question therefore never get kAnswerCancel, unlike those of AskYesNoCancel.
    return answer == kIdCancel ? kAnswerOther : toQuestionAnswer(answer);
}

int StdDialog::AskYesNoCancel(const std::string& text) {
    return toQuestionAnswer(
        ShowMessageBox(text, BoxButtons::YesNoCancel, BoxIcon::Question, defaultButton_));
}

std::string LookupRememberedDirectory(std::string_view defaultExtension,
                                      std::string_view explicitDirectory) {
    if (!explicitDirectory.empty()) {
        return std::string(explicitDirectory);
    }
    std::string_view key = defaultExtension.empty() ? kNoExtensionKey : defaultExtension;
    // The last argument is the result when nothing is stored under the key, so the prompt then
    // starts without a directory.
    return platform::Profile(settingsFilePath()).getString(kExtensionsSection, key, "");
}

// Walks the path from its end, so one pass finds both parts. For "C:\work\board.v2.pcb" the first
// dot met gives the extension "pcb", the later one is ignored, and the backslash ends the walk
// with the directory "C:\work\".
bool RememberDirectory(std::string_view path) {
    std::string_view extension;
    bool extensionFound = false;
    std::string_view directory;
    for (std::size_t i = path.size(); i-- > 0;) {
        char c = path[i];
        // Stopping at the first separator also keeps dots in folder names out of the extension:
        // "C:\lib.old\board" ends here with none found and is not remembered.
        if (c == '\\' || c == '/' || c == ':') {
            directory = path.substr(0, i + 1);
            break;
        }
        if (c == '.' && !extensionFound) {
            extension = path.substr(i + 1);
            extensionFound = true;
        }
    }
    // A name ending in "." has no extension to file the directory under.
    if (extension.empty() || directory.empty()) {
        return false;
    }
    return static_cast<bool>(
        platform::Profile(settingsFilePath()).write(kExtensionsSection, extension, directory));
}

std::string CollapseBackslashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Compares with the last character written, not the last one read, so of three backslashes
        // in a row the first is kept and the next two are dropped. Forward slashes are left as
        // they are.
        if (c == '\\' && !out.empty() && out.back() == '\\') {
            continue;
        }
        out += c;
    }
    return out;
}

std::string StdDialog::OpenFilePrompt(const std::string& title, const std::string& defaultExtension,
                                      const std::string& filter, const std::string& fileName,
                                      const std::string& initialDirectory) {
    FilePromptRequest prompt;
    prompt.title = title;
    prompt.defaultExtension = defaultExtension;
    prompt.filter = filter;
    // substr takes at most 260 characters and accepts a shorter or empty name unchanged.
    prompt.fileName = fileName.substr(0, kPromptNameMax);
    prompt.initialDirectory = LookupRememberedDirectory(defaultExtension, initialDirectory);
    prompt.hideReadOnly = true;
    prompt.overwritePrompt = true;
    prompt.fileMustExist = true;
    std::optional<std::string> chosen = currentDesktop().openFile(prompt);
    // A cancelled prompt leaves the remembered directory as it was.
    if (!chosen) {
        return {};
    }
    // Files the directory under the extension of the chosen file, which may differ from
    // defaultExtension: picking "notes.txt" in a prompt for "asc" updates the entry for "txt". The
    // result is ignored because a path that cannot be remembered is still a valid choice.
    RememberDirectory(*chosen);
    return *chosen;
}

std::string StdDialog::SaveFilePrompt(const std::string& title, const std::string& defaultExtension,
                                      const std::string& filter, const std::string& fileName,
                                      const std::string& initialDirectory) {
    FilePromptRequest prompt;
    prompt.title = title;
    prompt.defaultExtension = defaultExtension;
    prompt.filter = filter;
    prompt.fileName = CollapseBackslashes(fileName);
    prompt.initialDirectory = LookupRememberedDirectory(defaultExtension, initialDirectory);
    prompt.hideReadOnly = true;
    prompt.overwritePrompt = true;
    // A save may name a new file, so unlike the open prompt this one does not ask for an existing
    // file.
    prompt.fileMustExist = false;
    // A cancelled prompt becomes an empty string, and a chosen path is returned without storing
    // its directory.
    return currentDesktop().saveFile(prompt).value_or(std::string());
}

}  // namespace qv::shell
