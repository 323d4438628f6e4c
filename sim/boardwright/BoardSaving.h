#pragma once
// What the layout application asks its user about boards with unsaved changes, as its own
// program asks: when it closes, whether to save each changed board; a name for an untitled
// one; and, when a save fails, the reason, with the offer to try again, so that nothing is
// lost without the user having been told. The questions go to the current desktop: the
// program that hosts the application shows them.

#include "boardwright/Application.h"

namespace qv::boardwright {

// The caption of the application's own boxes.
inline constexpr const char* kBoxCaption = "Boardwright";

// Saves the board under its name, an untitled one under the name the user gives. A failed
// save is told with its reason and may be tried again. False when the board was not saved.
bool SaveBoardAsking(Application& application, Document& document);

// Asks about each changed board whether to save it, and saves it on Yes (SaveBoardAsking).
// With `mayCancel` the user may instead cancel the closing, and a save that fails and is not
// tried again cancels it as well: false then, and the boards after it are not asked about.
// Without, the application closes whatever the answers: every changed board is asked about.
bool AskToSaveChangedBoards(Application& application, bool mayCancel);

}  // namespace qv::boardwright
