#pragma once
// The Library page: how library parts are imported over parts of the same name, which library
// of the layout application's list receives them, and making a new library. The page keeps no
// settings of its own: it edits the application object's overwrite mode and library name. The
// Qt page shows this state and forwards every click here.

#include <optional>
#include <string>
#include <vector>

namespace qv::app {

class CQuorvaneApp;

// One line of the library list: what the list shows, and the library's folder followed by its
// name, which is what the page records and matches the recorded name against.
struct LibraryEntry {
    std::string text;
    std::string fullText;
};

// What the list shows of a library: a folder longer than 50 characters as "..." and its last
// 47, then the name, cut to its first 13 characters and "..." when longer than 16.
std::string LibraryListText(const std::string& folder, const std::string& name);

class LibraryPageModel {
  public:
    explicit LibraryPageModel(CQuorvaneApp& app) : app_(app) {}

    // The radio buttons: 0 "Do not overwrite existing Parts", 1 "Always overwrite existing
    // Parts", 2 "Prompt for each Part to overwrite".
    int overwriteMode = 0;
    // The drop-down list and its selected line.
    std::vector<LibraryEntry> entries;
    std::optional<int> selected;

    // Page initialisation: the radio buttons from the settings.
    void initialize();
    // Each time the page is shown: the list read anew from the layout configuration file and
    // the recorded library selected in it (the first one recorded when none matches); message
    // 103 when the list is empty.
    void activate();
    // A click on one of the radio buttons: the overwrite mode changes at once.
    void onImportMode(int mode);
    // The user picked a line: its library becomes the recorded one.
    void onLibraryChange(int index);
    // "Ne&w Library": asks for a file, makes the library and records it. The prompt opens in
    // the layout installation's library folder, and once a library was made here, in its
    // folder (an import's text file does not move it elsewhere).
    void onNewLibrary();

  private:
    CQuorvaneApp& app_;
    std::string madeIn_;  // the folder of the library made last; empty before the first
};

}  // namespace qv::app
