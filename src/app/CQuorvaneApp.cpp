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

CQuorvaneApp* theApp = nullptr;

// Section and key names of the settings file.
constexpr std::string_view kCrossSelection = "Cross_Selection";
constexpr std::string_view kPlacementActions = "Placement_Actions";
constexpr std::string_view kLibraryProperty = "Library_Property";
constexpr std::string_view kForward = "Forward_Annotation";
constexpr std::string_view kBackward = "Backward_Annotation";
constexpr std::string_view kGeneral = "General";
constexpr std::string_view kEcoRegistered = "ECO Registered";
constexpr std::string_view kUnusedPins = "Unused pins";

constexpr std::string_view kPassLayoutToSchematic = "PassSelectionFromBoardwrightToViewDraw";
constexpr std::string_view kPassSchematicToLayout = "PassSelectionFromViewDrawToBoardwright";
constexpr std::string_view kHighlightInSchematic = "Highlight_In_Schematic";
constexpr std::string_view kShowPlacedComponents = "Show_Placed_Components";
constexpr std::string_view kOverwriteFlag = "Library_Part_Overwrite_Flag";
constexpr std::string_view kLibraryNameKey = "Library_Name";
constexpr std::string_view kDesignFlag = "Update_PCB_Design_Flag";
constexpr std::string_view kPassNetList = "Pass_NetList";
constexpr std::string_view kPassDesignRules = "Pass_DesignRules";
constexpr std::string_view kPassLibraryParts = "Pass_LibraryParts";
constexpr std::string_view kUseCurrentJournal = "Use_Current_BWRT_ECO_Journal";
constexpr std::string_view kExportVersion = "Export Version";
constexpr std::string_view kEditor = "Editor";
constexpr std::string_view kParts = "Parts";
constexpr std::string_view kAttributes = "Attributes";
constexpr std::string_view kNetName = "Net Name";

constexpr std::string_view kDefaultEditor = "notepad";

}  // namespace

CommandLineFlags ParseQuorvaneCommandLine(const std::vector<std::string>& arguments) {
    CommandLineFlags flags;
    for (const std::string& argument : arguments) {
        if (argument.empty() || (argument[0] != '/' && argument[0] != '-')) {
            continue;
        }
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

std::string LocateSettingsFile(const std::string& programPath) {
    platform::PathParts parts = platform::splitPath(programPath);
    std::string local = platform::makePath(parts.drive, parts.dir, parts.base, ".ini");
    std::string windows = platform::joinPath(platform::windowsDirectory(), parts.base + ".ini");
    if (platform::fileExists(local)) {
        return local;
    }
    if (platform::fileExists(windows)) {
        return windows;
    }
    // A new file goes beside the program, unless the program's folder is read-only (an
    // installed program): settings written there would be lost.
    std::string folder = parts.drive + parts.dir;
    if (!platform::isWritableDirectory(folder.empty() ? "." : folder)) {
        return windows;
    }
    return local;
}

CQuorvaneApp::CQuorvaneApp() {
    QV_REQUIRE(theApp == nullptr);
    theApp = this;
    installLayoutProgramPath();
}

CQuorvaneApp::~CQuorvaneApp() {
    shell::SetLayoutProgramPathProvider(nullptr);
    if (theApp == this) {
        theApp = nullptr;
    }
}

CQuorvaneApp& App() {
    if (!QV_REQUIRE(theApp != nullptr)) {
        std::fputs("Quorvane: no application object\n", stderr);
        std::abort();
    }
    return *theApp;
}

bool CQuorvaneApp::setLibraryName(std::string_view name) {
    if (name.size() > kLibraryNameMax) {
        return false;
    }
    libraryName_ = std::string(name);
    libraryNameRefused_ = false;
    return true;
}

void CQuorvaneApp::LoadSettings() {
    platform::Profile file(shell::settingsFilePath());
    passSelectionLayoutToSchematic = file.getInt(kCrossSelection, kPassLayoutToSchematic, 1);
    passSelectionSchematicToLayout = file.getInt(kCrossSelection, kPassSchematicToLayout, 1);
    highlightInSchematic = file.getInt(kPlacementActions, kHighlightInSchematic, 0);
    showPlacedComponents = file.getInt(kPlacementActions, kShowPlacedComponents, 2);
    libraryPartOverwriteMode = file.getInt(kLibraryProperty, kOverwriteFlag, 1);

    std::string library = file.getString(kLibraryProperty, kLibraryNameKey, "");
    libraryNameRefused_ = false;
    if (!setLibraryName(library)) {
        libraryName_.clear();
        libraryNameRefused_ = true;
        shell::StdDialog().DisplayMessage(
            "The library name in " + shell::settingsFilePath() + " is longer than " +
                std::to_string(kLibraryNameMax) +
                " characters and is not used. Choose the library again "
                "on the Library page.",
            shell::kMsgWarning);
    }

    forwardDesignMode = file.getInt(kForward, kDesignFlag, 1);
    forwardPassNetlist = file.getInt(kForward, kPassNetList, 1);
    forwardPassDesignRules = file.getInt(kForward, kPassDesignRules, 1);
    forwardPassLibraryParts = file.getInt(kForward, kPassLibraryParts, 1);
    backwardEcoSource = file.getInt(kBackward, kUseCurrentJournal, 1);
    backwardPassNetlist = file.getInt(kBackward, kPassNetList, 1);
    backwardPassDesignRules = file.getInt(kBackward, kPassDesignRules, 1);
    backwardExportVersion = file.getInt(kBackward, kExportVersion, 7);

    editor = file.getString(kGeneral, kEditor, "");
    if (editor.empty()) {
        // This one value has a path-sized buffer, not the usual 255 characters.
        editor = shell::ReadLayoutSetting(kGeneral, kEditor, kDefaultEditor, platform::kMaxPath);
    }

    ecoRegisteredParts = file.getInt(kEcoRegistered, kParts, 1);
    ecoRegisteredAttributes = file.getInt(kEcoRegistered, kAttributes, 0);
    unusedPinsNetName = file.getString(kUnusedPins, kNetName, "");
}

bool CQuorvaneApp::SaveSettings() const {
    const std::string& path = shell::settingsFilePath();
    platform::PathParts parts = platform::splitPath(path);
    platform::ensureDirectory(parts.drive + parts.dir);

    platform::Profile file(path);
    bool ok = true;
    auto putInt = [&](std::string_view section, std::string_view key, int value) {
        ok = file.writeInt(section, key, value) && ok;
    };
    auto putText = [&](std::string_view section, std::string_view key, std::string_view value) {
        ok = file.write(section, key, value) && ok;
    };
    putInt(kCrossSelection, kPassLayoutToSchematic, passSelectionLayoutToSchematic);
    putInt(kCrossSelection, kPassSchematicToLayout, passSelectionSchematicToLayout);
    putInt(kPlacementActions, kHighlightInSchematic, highlightInSchematic);
    putInt(kPlacementActions, kShowPlacedComponents, showPlacedComponents);
    putInt(kLibraryProperty, kOverwriteFlag, libraryPartOverwriteMode);
    if (!libraryNameRefused_) {
        putText(kLibraryProperty, kLibraryNameKey, libraryName_);
    }
    putInt(kForward, kDesignFlag, forwardDesignMode);
    putInt(kForward, kPassNetList, forwardPassNetlist);
    putInt(kForward, kPassDesignRules, forwardPassDesignRules);
    putInt(kForward, kPassLibraryParts, forwardPassLibraryParts);
    putInt(kBackward, kUseCurrentJournal, backwardEcoSource);
    putInt(kBackward, kPassNetList, backwardPassNetlist);
    putInt(kBackward, kPassDesignRules, backwardPassDesignRules);
    putInt(kBackward, kExportVersion, backwardExportVersion);
    putText(kGeneral, kEditor, editor);
    putInt(kEcoRegistered, kParts, ecoRegisteredParts);
    putInt(kEcoRegistered, kAttributes, ecoRegisteredAttributes);
    putText(kUnusedPins, kNetName, unusedPinsNetName);
    if (!ok) {
        shell::StdDialog().DisplayMessage("Could not write the settings file " + path + ".",
                                          shell::kMsgWarning);
    }
    return ok;
}

}  // namespace qv::app
