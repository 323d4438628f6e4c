/*
 * Saves a board with the user's help, and asks about each changed board before the application
 * closes. The closing path walks a copy of the open boards and hands each one answered with Yes to
 * the saving loop. That loop picks between saving under the present path and prompting for one,
 * and turns until the save succeeds or the user gives up. Both report through a bool, which the
 * closing path ignores when the closing can't be cancelled.
 */
#include "boardwright/BoardSaving.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/Desktop.h"

namespace qv::boardwright {
namespace {

std::string boardName(const Document& document) {
    return document.path.empty() ? std::string("The untitled board") : "The board " + document.path;
}

// The default button counts from 1, so with Retry and Cancel a 2 means Cancel.
int ask(const std::string& text, shell::BoxIcon icon, shell::BoxButtons buttons,
        int defaultButton) {
    return shell::currentDesktop().messageBox({text, kBoxCaption, icon, buttons, defaultButton});
}

}  // namespace

bool SaveBoardAsking(Application& application, Document& document) {
    for (;;) {
        bool saved = false;
        // Looked at again on each try, so a board still without a path after a failed save gets
        // the name prompt once more.
        if (document.path.empty()) {
            shell::FilePromptRequest prompt;
            prompt.title = "Save As";
            prompt.defaultExtension = "pcb";
            prompt.filter = "Boardwright Files (*.pcb)|*.pcb||";
            prompt.fileName = "default.pcb";
            prompt.initialDirectory = application.saveAsDirectory;
            std::optional<std::string> path = shell::currentDesktop().saveFile(prompt);
            // Giving no name ends the saving without an error box, since nothing has failed.
            if (!path) {
                return false;
            }
            saved = application.saveAs(document, *path);
        } else {
            saved = application.save(document);
        }
        if (saved) {
            return true;
        }
        // Cancel is the default: a run that nobody answers must not try for ever.
        if (ask(boardName(document) + " could not be saved:\n" + application.lastError,
                shell::BoxIcon::Stop, shell::BoxButtons::RetryCancel, 2) != shell::kIdRetry) {
            return false;
        }
    }
}

bool AskToSaveChangedBoards(Application& application, bool mayCancel) {
    // Saving may change the list (an untitled board saved under the name of an open one), so
    // the boards are taken first.
    std::vector<std::shared_ptr<Document>> boards = application.documents();
    for (const std::shared_ptr<Document>& document : boards) {
        // Tested when the board's turn comes, not when the list was copied, because saving an
        // earlier board may have closed this one.
        if (!document->open || !document->modified) {
            continue;
        }
        int answer = ask(boardName(*document) + " has changed.\nDo you want to save it?",
                         shell::BoxIcon::Question,
                         mayCancel ? shell::BoxButtons::YesNoCancel : shell::BoxButtons::YesNo, 1);
        if (answer == shell::kIdCancel && mayCancel) {
            return false;
        }
        // The order matters: the save runs on Yes whatever `mayCancel` says, and only then does
        // `mayCancel` decide whether a failure stops the closing.
        if (answer == shell::kIdYes && !SaveBoardAsking(application, *document) && mayCancel) {
            return false;
        }
    }
    // True means the closing may go on, not that everything was saved: a board answered with No
    // still has its changes.
    return true;
}

}  // namespace qv::boardwright
