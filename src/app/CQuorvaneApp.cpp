/*
 * Keeps the program's one application object, reads its command line and carries its settings to
 * and from the settings file. A single table ties each section and key to a member of the object;
 * the constructor, LoadSettings and SaveSettings all walk it, so a new row is defaulted, loaded
 * and saved without further code. The constructor registers the object for App() and installs
 * hooks that refer back to it, and the destructor undoes both, so App() may be called only between
 * the two. A library name refused while loading sets a flag that SaveSettings heeds, until
 * setLibraryName accepts another.
 */
#include "app/CQuorvaneApp.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Assert.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/AppPaths.h"
#include "shell/LayoutConfiguration.h"
#include "shell/StdDialog.h"

namespace qv::app {
namespace {

// Not owned: the constructor sets it and the destructor of the same object clears it.
CQuorvaneApp* theApp = nullptr;

}  // namespace

CommandLineFlags ParseQuorvaneCommandLine(const std::vector<std::string>& arguments) {
    CommandLineFlags flags;
    for (const std::string& argument : arguments) {
        // The emptiness test has to come first, as the next one reads the first character. A path
        // such as "/tmp/a" passes as a switch too, but matches no name below and changes nothing.
        if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) {
            continue;
        }
        // Takes off exactly one character: "/PCB" becomes "PCB" and matches, while "--pcb" becomes
        // "-pcb" and is ignored.
        std::string_view text = std::string_view(argument).substr(1);
        if (platform::equalsIgnoreCase(text, "pcb")) {
            flags.connectLayoutAtStart = 1;
        } else if (platform::equalsIgnoreCase(text, "vd")) {
            flags.connectSchematicAtStart = 1;
        }
        // The embedding and automation switches need nothing: the program serves no classes.
    }
    return flags;
}

bool AsksForUsage(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // Compares the whole argument, so "--HELP" counts but "-help" and "/help" do not.
        if (platform::equalsIgnoreCase(argument, "--help")) {
            return true;
        }
    }
    return false;
}

// The text repeats rules kept elsewhere: the "/pcb" and "/vd" switches come from
// ParseQuorvaneCommandLine and the settings file's place from LocateSettingsFile, so a change
// there needs one here.
std::string QuorvaneUsage() {
    return "Usage: quorvane [--workspace DIR [--in-process]] [--screenshots DIR [--tour]] [/pcb]\n"
           "                [/vd]\n"
           "\n"
           "Links the schematic editor and the board layout application: forward and backward\n"
           "annotation, design comparison, cross-probing and library import.\n"
           "\n"
           "  --workspace DIR  work with the simulated tools of the workspace folder DIR,\n"
           "                   and keep the settings, the registry and everything else\n"
           "                   inside it; the tools are programs of their own on the session\n"
           "                   bus, each with its window, found running or started (those the\n"
           "                   workspace marks running at once), and they go on when the\n"
           "                   program ends\n"
           "  --in-process     with --workspace: host the tools inside the program instead,\n"
           "                   their windows beside the main window; they end with the\n"
           "                   program, the layout application asking whether to save each\n"
           "                   board that changed (always so with --screenshots)\n"
           "  --screenshots DIR  run unattended: save a picture of each page of the main\n"
           "                   window and of each tool window in DIR (printed one a line:\n"
           "                   the path, two blanks, what the picture shows), answer every\n"
           "                   message with its default button (a changed board is saved),\n"
           "                   then close; on the offscreen platform when there is no display\n"
           "  --tour           with --screenshots: then run every command in turn on the\n"
           "                   workspace's tools, picturing what each shows\n"
           "  /pcb             connect to the layout application when the window opens\n"
           "  /vd              connect to the schematic editor when the window opens\n"
           "  --help           print this text and exit\n"
           "\n"
           "Switches begin with \"/\" or \"-\" and are read without regard to case; other\n"
           "arguments are ignored. The settings file is quorvane.ini beside the program, else\n"
           "in $QUORVANE_WINDIR (or $XDG_CONFIG_HOME/quorvane). Exit status: 0 after the main\n"
           "window closed, 1 when start-up stopped early (no layout configuration file or no\n"
           "message catalogue; the message says which), 2 when --workspace names no usable\n"
           "workspace or one that another program has open, --screenshots no usable folder,\n"
           "or there is no display to show the window on (and no --screenshots).\n";
}

std::string LocateSettingsFile(const std::string& programPath) {
    platform::PathParts parts = platform::splitPath(programPath);
    // Absolute, so that the file stays the same when the current folder changes.
    std::string local =
        platform::absolutePath(platform::makePath(parts.drive, parts.dir, parts.base, ".ini"));
    std::string windows = platform::absolutePath(
        platform::joinPath(platform::windowsDirectory(), parts.base + ".ini"));
    // An existing file wins over where a new one would go, and the one beside the program wins if
    // both exist, even when its folder is read-only.
    if (platform::fileExists(local)) {
        return local;
    }
    if (platform::fileExists(windows)) {
        return windows;
    }
    // A new file goes beside the program, unless the program's folder is read-only (an
    // installed program): settings written there would be lost.
    std::string folder = parts.drive + parts.dir;
    // A program path without a folder part leaves this empty, which stands for the current folder,
    // hence the ".".
    if (!platform::isWritableDirectory(folder.empty() ? "." : folder)) {
        return windows;
    }
    return local;
}

// One row of the settings table. Exactly one of the two member pointers is set: number for
// Integer, text for the other kinds, LibraryName included. The constructor tells them apart by
// number alone, so a row with neither would write through a null member pointer.
struct CQuorvaneApp::Setting {
    enum Kind {
        Integer,      // an int member, stored as decimal text
        Text,         // a string member
        LibraryName,  // the library name: at most kLibraryNameMax characters
        Editor,       // a string member whose empty value falls back to the layout
                      // configuration file's, then to the default
    };
    Kind kind;
    std::string_view section;
    std::string_view key;
    int CQuorvaneApp::*number = nullptr;        // Integer
    std::string CQuorvaneApp::*text = nullptr;  // Text, Editor
    int numberDefault = 0;
    // A view, as are section and key, so a row must be built from text that outlives the table,
    // such as string literals.
    std::string_view textDefault;
};

// Every setting that start-up loads and exit saves, in the order a new file lists them. The
// keys read and written where they are used ("Documents", "Dialog_Parameters", "Extentions")
// are not here.
const std::vector<CQuorvaneApp::Setting>& CQuorvaneApp::settingsTable() {
    using S = Setting;
    auto integer = [](std::string_view section, std::string_view key, int CQuorvaneApp::*member,
                      int fallback) {
        return S{S::Integer, section, key, member, nullptr, fallback, {}};
    };
    auto text = [](S::Kind kind, std::string_view section, std::string_view key,
                   std::string CQuorvaneApp::*member, std::string_view fallback) {
        return S{kind, section, key, nullptr, member, 0, fallback};
    };
    using A = CQuorvaneApp;
    // Built on the first call and shared from then on. The rows hold pointers to members, not
    // addresses, so they serve whichever object they are applied to.
    static const std::vector<Setting> table = {
        integer("Cross_Selection", "PassSelectionFromBoardwrightToViewDraw",
                &A::passSelectionLayoutToSchematic, 1),
        integer("Cross_Selection", "PassSelectionFromViewDrawToBoardwright",
                &A::passSelectionSchematicToLayout, 1),
        integer("Placement_Actions", "Highlight_In_Schematic", &A::highlightInSchematic, 0),
        integer("Placement_Actions", "Show_Placed_Components", &A::showPlacedComponents, 2),
        integer("Library_Property", "Library_Part_Overwrite_Flag", &A::libraryPartOverwriteMode, 1),
        text(S::LibraryName, "Library_Property", "Library_Name", &A::libraryName_, ""),
        integer("Forward_Annotation", "Update_PCB_Design_Flag", &A::forwardDesignMode, 1),
        integer("Forward_Annotation", "Pass_NetList", &A::forwardPassNetlist, 1),
        integer("Forward_Annotation", "Pass_DesignRules", &A::forwardPassDesignRules, 1),
        integer("Forward_Annotation", "Pass_LibraryParts", &A::forwardPassLibraryParts, 1),
        integer("Backward_Annotation", "Use_Current_BWRT_ECO_Journal", &A::backwardEcoSource, 1),
        integer("Backward_Annotation", "Pass_NetList", &A::backwardPassNetlist, 1),
        integer("Backward_Annotation", "Pass_DesignRules", &A::backwardPassDesignRules, 1),
        integer("Backward_Annotation", "Export Version", &A::backwardExportVersion, 7),
        text(S::Editor, "General", "Editor", &A::editor, "notepad"),
        integer("ECO Registered", "Parts", &A::ecoRegisteredParts, 1),
        integer("ECO Registered", "Attributes", &A::ecoRegisteredAttributes, 0),
        text(S::Text, "Unused pins", "Net Name", &A::unusedPinsNetName, ""),
    };
    return table;
}

CQuorvaneApp::CQuorvaneApp() {
    QV_REQUIRE(theApp == nullptr);
    theApp = this;
    // Gives the members their defaults before any file is read, so the object is usable without
    // LoadSettings. The library name is set directly here, without the length check.
    for (const Setting& s : settingsTable()) {
        if (s.number) {
            this->*s.number = s.numberDefault;
        } else {
            this->*s.text = std::string(s.textDefault);
        }
    }
    // The callbacks installed here and in the next call capture this object, which is why the
    // destructor has to withdraw them.
    installLayoutProgramPath();
    installFileViewers();
}

CQuorvaneApp::~CQuorvaneApp() {
    // Withdrawn only if it is still this object's own; a host that someone else installed since
    // stays in place. It has to happen in the destructor's body, because importLog_ is destroyed
    // after it and the library would be left with a dangling pointer.
    if (&libtext::importLogHost() == importLog_.get()) {
        libtext::setImportLogHost(nullptr);
    }
    if (&shell::fileViewer() == fileViewer_.get()) {
        shell::setFileViewer(nullptr);
    }
    shell::SetLayoutProgramPathProvider(nullptr);
    if (theApp == this) {
        theApp = nullptr;
    }
}

CQuorvaneApp& App() {
    // With no object there is nothing to return a reference to, so the program ends here instead
    // of going on with a null one.
    if (!QV_REQUIRE(theApp != nullptr)) {
        std::fputs("Quorvane: no application object\n", stderr);
        std::abort();
    }
    return *theApp;
}

bool CQuorvaneApp::setLibraryName(std::string_view name) {
    // The limit applies to the name in its stored form, since that is what goes into the file. A
    // refusal leaves the present name and the refused flag untouched; clearing them is up to the
    // caller.
    if (shell::SettingsPathToStored(name).size() > kLibraryNameMax) {
        return false;
    }
    libraryName_ = std::string(name);
    // Lets SaveSettings write the name again after an earlier refusal.
    libraryNameRefused_ = false;
    return true;
}

void CQuorvaneApp::LoadSettings() {
    platform::Profile file(shell::settingsFilePath());
    for (const Setting& s : settingsTable()) {
        switch (s.kind) {
            case Setting::Integer:
                this->*s.number = file.getInt(s.section, s.key, s.numberDefault);
                break;
            case Setting::Text:
                this->*s.text = file.getString(s.section, s.key, s.textDefault);
                break;
            case Setting::Editor:
                // Read with an empty default so that a missing key and an empty value look the
                // same and both go on to the layout configuration file. Passing "notepad" here
                // would keep that file from being consulted when the key is missing.
                this->*s.text = file.getString(s.section, s.key, "");
                if ((this->*s.text).empty()) {
                    // This one value has a path-sized buffer, not the usual 255 characters.
                    this->*s.text = shell::ReadLayoutSetting(s.section, s.key, s.textDefault,
                                                             platform::kMaxPath);
                }
                break;
            case Setting::LibraryName: {
                std::string library =
                    shell::SettingsPathFromStored(file.getString(s.section, s.key, s.textDefault));
                libraryNameRefused_ = false;
                if (!setLibraryName(library)) {
                    // setLibraryName keeps the earlier name when it refuses, so the name is
                    // emptied here. The flag then stops SaveSettings from overwriting the stored
                    // name with this empty one. Loading goes on with the remaining rows after the
                    // message.
                    libraryName_.clear();
                    libraryNameRefused_ = true;
                    shell::StdDialog().DisplayMessage(
                        "The library name in " + shell::settingsFilePath() + " is longer than " +
                            std::to_string(kLibraryNameMax) +
                            " characters and is not used. Choose the library again "
                            "on the Library page.",
                        shell::kMsgWarning);
                }
                break;
            }
        }
    }
}

// Gathers all entries first and writes them in one call. False means that something was not saved:
// either the write failed, or it succeeded without the settings that the file cannot hold.
bool CQuorvaneApp::SaveSettings() const {
    const std::string& path = shell::settingsFilePath();
    std::vector<platform::ProfileEntry> entries;
    std::string unstorable;
    for (const Setting& s : settingsTable()) {
        std::string value;
        if (s.kind == Setting::Integer) {
            value = std::to_string(this->*s.number);
        } else if (s.kind == Setting::LibraryName && libraryNameRefused_) {
            continue;  // the stored name stays until the user picks another
        } else if (s.kind == Setting::LibraryName) {
            value = shell::SettingsPathToStored(libraryName_);
        } else {
            value = this->*s.text;
        }
        if (!platform::Profile::canHold(s.section, s.key, value)) {
            // Written as it stands it would cut the value and add lines of its own.
            unstorable += unstorable.empty() ? "" : ", ";
            // Collects the names for one message at the end, for example "General" / "Editor",
            // "Unused pins" / "Net Name" when both are refused. The other settings are still
            // written.
            unstorable += "\"" + std::string(s.section) + "\" / \"" + std::string(s.key) + "\"";
            continue;
        }
        entries.push_back({std::string(s.section), std::string(s.key), std::move(value)});
    }

    platform::PathParts parts = platform::splitPath(path);
    // The settings folder may not exist yet on a first save, so it is made before the write.
    platform::ensureDirectory(parts.drive + parts.dir);
    bool ok = static_cast<bool>(platform::Profile(path).writeAll(entries));
    // A failed write is reported alone: the list of refused settings is shown only when the rest
    // did reach the file.
    if (!ok) {
        shell::StdDialog().DisplayMessage("Could not write the settings file " + path + ".",
                                          shell::kMsgWarning);
    } else if (!unstorable.empty()) {
        const std::string text = "These settings hold a line break, which the settings file " +
                                 path + " cannot hold, and were not saved: " + unstorable + ".";
        shell::StdDialog().DisplayMessage(text, shell::kMsgWarning);
        // The write itself worked, but the caller must still learn that some settings were left
        // out.
        ok = false;
    }
    return ok;
}

}  // namespace qv::app
