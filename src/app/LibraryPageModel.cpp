/*
 * Fills the library list from the layout application's own list and records the user's choice in
 * the application object. activate rebuilds the entries and restores the selection by matching the
 * recorded name, so the name outlasts a rebuild while an index does not. onNewLibrary adds its
 * library at the top at once, without waiting for the next rebuild.
 */
#include "app/LibraryPageModel.h"

#include <string_view>

#include "app/CQuorvaneApp.h"
#include "libdb/LibrarySet.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "shell/Desktop.h"
#include "shell/LayoutConfiguration.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::app {
namespace {

// Each pair differs by the three dots: 47 and 3 make 50, 13 and 3 make 16. A shortened part is
// thus as long as the longest uncut one, so change the constants in pairs.
constexpr std::size_t kFolderShown = 50;
constexpr std::size_t kFolderTail = 47;
constexpr std::size_t kNameShown = 16;
constexpr std::size_t kNameHead = 13;

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return prefix.size() <= text.size() &&
           platform::equalsIgnoreCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

}  // namespace

// The folder loses its start and the name its end. A folder of 60 characters drops its first 13,
// and a name of 20 drops its last 7.
std::string LibraryListText(const std::string& folder, const std::string& name) {
    std::string text =
        folder.size() > kFolderShown ? "..." + folder.substr(folder.size() - kFolderTail) : folder;
    text += name.size() > kNameShown ? name.substr(0, kNameHead) + "..." : name;
    return text;
}

void LibraryPageModel::initialize() {
    overwriteMode = app_.libraryPartOverwriteMode;
    app_.notifyModelChanged();
}

void LibraryPageModel::activate() {
    libdb::LibrarySet set;
    entries.clear();
    selected.reset();
    int count = set.LoadLibraryList();
    for (int place = 0; place < count; ++place) {
        libdb::LibraryRecord record;
        // A record that cannot be read is passed over, so an index into entries need not equal the
        // place in the library list. If place 1 of three fails, place 2 becomes entry 1.
        if (set.GetLibrary(place, record) == 0) {
            entries.push_back(
                {LibraryListText(record.folder, record.name), record.folder + record.name});
        }
    }
    if (entries.empty()) {
        // With no entries, nothing is selected and the recorded library name stays as it was.
        shell::ShowMessage(shell::kStrLibraryListEmpty, shell::kMsgWarning);
    } else {
        // Stops at the first match, so the earliest line wins when several fit.
        for (std::size_t i = 0; i < entries.size() && !selected; ++i) {
            if (startsWithIgnoringCase(entries[i].fullText, app_.libraryName())) {
                selected = static_cast<int>(i);
            }
        }
        if (!selected) {
            app_.setLibraryName(entries.front().fullText);
            selected = 0;
        }
    }
    app_.notifyModelChanged();
}

// The page's copy and the application's setting change together; a mode outside 0 to 2 changes
// neither.
void LibraryPageModel::onImportMode(int mode) {
    if (mode < 0 || mode > 2) {
        return;
    }
    overwriteMode = mode;
    app_.libraryPartOverwriteMode = mode;
}

// An index outside the list, such as -1 for no selection, is ignored.
void LibraryPageModel::onLibraryChange(int index) {
    if (index < 0 || index >= static_cast<int>(entries.size())) {
        return;
    }
    selected = index;
    app_.setLibraryName(entries[index].fullText);
}

void LibraryPageModel::onNewLibrary() {
    libdb::LibrarySet set;
    set.LoadLibraryList();
    // The folder offered is the library folder's drive and directory (a last component
    // without a closing separator is a file name there): the installation's, until a library
    // is made. The set's own folder also follows the text files imported, which hold no
    // libraries.
    const std::string libraryFolder =
        madeIn_.empty() ? shell::ResolveLayoutPath(shell::kDirLibrary) : madeIn_;
    platform::PathParts offered = platform::splitPath(libraryFolder);
    shell::FilePromptRequest prompt;
    prompt.title = "New Library";
    prompt.defaultExtension = "pt3";
    prompt.filter = "Library Files (*.pt3) |*.pt3 ||";
    prompt.fileName = "default.pt3";
    prompt.initialDirectory = offered.drive + offered.dir;
    prompt.hideReadOnly = true;
    prompt.overwritePrompt = true;
    std::optional<std::string> chosen = shell::currentDesktop().saveFile(prompt);
    if (!chosen || chosen->empty()) {
        return;
    }
    // The extension is dropped: "D:\parts\mine.pt3" gives folder "D:\parts\" and library name
    // "mine", recorded as "D:\parts\mine". This is the folder-plus-name form activate builds.
    platform::PathParts parts = platform::splitPath(*chosen);
    const std::string folder = parts.drive + parts.dir;
    // A failure has been shown as a warning already; the entry is offered all the same.
    set.CreateLibrary(parts.base, folder);
    int place = set.FindLibrary(parts.base);
    // A negative place means the set does not hold the library, and the library list is then not
    // written.
    if (place >= 0) {
        set.SetLibraryFlags(place, 1, 1);
        set.WriteLibraryList();
        set.CloseAllLibraries();
    }
    madeIn_ = folder;
    const std::string text = folder + parts.base;
    entries.insert(entries.begin(), LibraryEntry{text, text});
    selected = 0;
    app_.setLibraryName(text);
    app_.notifyModelChanged();
}

}  // namespace qv::app
