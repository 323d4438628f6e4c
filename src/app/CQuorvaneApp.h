#pragma once
// The application object: the program's settings, the re-entrancy guards of cross-probing, the
// command-line flags, and start-up and exit. Exactly one exists while the program runs; the
// rest of the program reaches it through App().

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/MainWindow.h"
#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/LayoutHost.h"
#include "libtext/ImportLog.h"
#include "probing/ProbeContext.h"
#include "schematic_client/SchematicHost.h"
#include "schematic_client/VDClient.h"
#include "shell/FileViewer.h"
#include "workflows/WorkflowHost.h"

namespace qv::app {

class SheetModel;

// Longest library name the program keeps.
inline constexpr std::size_t kLibraryNameMax = 259;

// What the command line asks for when the main window opens.
struct CommandLineFlags {
    int connectLayoutAtStart = 0;     // "/pcb" or "-pcb", any case
    int connectSchematicAtStart = 0;  // "/vd" or "-vd", any case
};

CommandLineFlags ParseQuorvaneCommandLine(const std::vector<std::string>& arguments);

// True when an argument is "--help" (any case): the program then prints QuorvaneUsage() and
// exits before any start-up step. Other arguments it does not know are ignored.
bool AsksForUsage(const std::vector<std::string>& arguments);
std::string QuorvaneUsage();

// The settings file for the program at `programPath`: beside the program when one is there,
// else in the Windows directory when one is there, else beside the program, unless the
// program's folder cannot be written, in which case the Windows directory.
std::string LocateSettingsFile(const std::string& programPath);

struct StartupOptions {
    std::vector<std::string> arguments;   // the command line without the program name
    std::string programPath;              // empty: the running executable
    std::string settingsFile;             // empty: found beside the program or in the
                                          // Windows directory
    std::function<void()> runMainWindow;  // shows the main window modally; empty: none
    bool saveSettings = true;             // false: the settings file is left as it was found
                                          // (a scripted run that only overrides settings)
};

enum class StartupResult {
    Completed,              // settings loaded, main window run, settings saved (if asked)
    NoLayoutConfiguration,  // message 102 shown; nothing written
    NoMessageCatalogue,     // message 104 shown; nothing written
};

// The clients are members rather than base classes: both have connect, disconnect and the
// selection operations, which as bases would need qualifying at every call. They come first,
// so they are made before the rest of the object and destroyed after it.
class CQuorvaneApp : private schematic_client::SchematicHost,
                     private layout_client::LayoutHost,
                     private probing::ProbeContext,
                     private workflows::WorkflowHost {
  public:
    CQuorvaneApp();
    ~CQuorvaneApp() override;
    CQuorvaneApp(const CQuorvaneApp&) = delete;
    CQuorvaneApp& operator=(const CQuorvaneApp&) = delete;

    schematic_client::VDClient& schematic() override { return vdClient_; }
    layout_client::BWRTClient& layout() override { return bwClient_; }
    bool layoutConnected() const { return bwClient_.connected == 1; }

    // The cross reference between schematic and layout names.
    crossprobe::CrossTable& crossTable() override { return crossTable_; }
    void clearCrossTable() { crossTable_.clear(); }

    // The main window and its sheet, while one is shown (a program without a window has
    // none).
    void attachMainWindow(MainWindow* window, SheetModel* sheet);
    MainWindow* mainWindow() const { return mainWindow_; }
    SheetModel* sheet() const { return sheet_; }
    // The connection line and the cross-probing pages brought up to date; needs a main window.
    void updateConnectionState();
    // Tells the main window that a model changed; nothing without one.
    void notifyModelChanged();
    // The application as cross-probing sees it.
    probing::ProbeContext& probeContext() { return *this; }
    workflows::WorkflowHost& workflowHost() { return *this; }

    // Settings. Pages and dialogs read and change them directly. Their sections, keys and
    // defaults are in the one table that construction, LoadSettings and SaveSettings walk.
    std::string unusedPinsNetName;       // "Unused pins" / "Net Name"
    int ecoRegisteredParts;              // "ECO Registered" / "Parts"
    int ecoRegisteredAttributes;         // "ECO Registered" / "Attributes"
    std::string editor;                  // "General" / "Editor"
    int passSelectionLayoutToSchematic;  // "Cross_Selection"
    int passSelectionSchematicToLayout;  // "Cross_Selection"
    int highlightInSchematic;            // "Placement_Actions" / "Highlight_In_Schematic"
    int showPlacedComponents;            // 1 placed, 2 unplaced
    int libraryPartOverwriteMode;        // 0 keep, 1 overwrite, 2 ask
    int forwardPassNetlist;
    int forwardDesignMode;  // 1 create the board, 2 update it by an ECO
    int forwardPassDesignRules;
    int forwardPassLibraryParts;
    int backwardEcoSource;  // 1 existing ECO file, 2 netlist comparison
    int backwardExportVersion;
    int backwardPassNetlist;
    int backwardPassDesignRules;

    // The target library for library parts ("Library_Property" / "Library_Name").
    const std::string& libraryName() const { return libraryName_; }
    // False (and nothing changed) for a name longer than kLibraryNameMax as the settings file
    // keeps it (relative to the file's folder when it lies inside; shell::SettingsPathToStored).
    bool setLibraryName(std::string_view name);

    int layoutSelectionInProgress() const override { return layoutSelectionInProgress_; }
    void setLayoutSelectionInProgress(int value) override { layoutSelectionInProgress_ = value; }
    int schematicSelectionInProgress() const override { return schematicSelectionInProgress_; }
    void setSchematicSelectionInProgress(int value) override {
        schematicSelectionInProgress_ = value;
    }
    int placementSelectionInProgress() const override { return placementSelectionInProgress_; }
    void setPlacementSelectionInProgress(int value) override {
        placementSelectionInProgress_ = value;
    }

    int exportVersion() const { return backwardExportVersion; }
    std::string editorCommand() const { return editor; }

    const CommandLineFlags& commandLine() const { return commandLine_; }
    void setCommandLine(const CommandLineFlags& flags) { commandLine_ = flags; }

    // Reads every setting from the settings file; absent ones take their defaults. An empty
    // editor falls back to the layout configuration file's, then to "notepad".
    void LoadSettings();
    // Writes every setting to the settings file in one rewrite (making its folder when
    // needed). False, after telling the user, when the file could not be written (it is then
    // as it was) or a value could not be stored in it (that key keeps its stored value).
    bool SaveSettings() const;

    // Start-up: command line, settings file, layout configuration file, message catalogue,
    // settings, library engine; then the main window and the saving of the settings.
    StartupResult InitInstance(const StartupOptions& options);
    // Closes the message catalogue.
    int ExitInstance();

  private:
    // One row of the settings table: member, section, key, default, kind.
    struct Setting;
    static const std::vector<Setting>& settingsTable();

    // Lets the layout configuration file be found beside the running layout application.
    void installLayoutProgramPath();
    // The import log goes to the schematic editor's project folder and is shown in the user's
    // editor.
    void installFileViewers();

    // What the clients and cross-probing ask of the program.
    bool selectionActionsHasWindow() const override;
    bool componentPlacementHasWindow() const override;
    bool schematicConnected() const override { return vdClient_.connected == 1; }
    int passSchematicToLayout() const override { return passSelectionSchematicToLayout; }
    int passLayoutToSchematic() const override { return passSelectionLayoutToSchematic; }
    void showSchematicSelection(const std::vector<std::string>& lines) override;
    void showLayoutSelection(const std::vector<std::string>& lines) override;
    void schematicSelectionChanged(int parameter) override;
    void layoutSelectionChanged() override;
    void layoutPositionsChanged() override;
    void layoutDocumentSaved(const std::string& path) override;
    void schematicEditorGone() override;
    workflows::OutsideToolSettings outsideToolSettings() const override;
    void layoutApplicationGone() override;

    schematic_client::VDClient vdClient_{*this};
    layout_client::BWRTClient bwClient_{*this};
    crossprobe::CrossTable crossTable_;
    MainWindow* mainWindow_ = nullptr;
    SheetModel* sheet_ = nullptr;
    std::unique_ptr<shell::FileViewer> fileViewer_;
    std::unique_ptr<libtext::ImportLogHost> importLog_;

    std::string libraryName_;
    // A stored name too long to use: kept in the file until the user picks another.
    bool libraryNameRefused_ = false;
    int layoutSelectionInProgress_ = 0;
    int schematicSelectionInProgress_ = 0;
    int placementSelectionInProgress_ = 0;
    CommandLineFlags commandLine_;
};

// The application object. Calling it while none exists is a programming error that ends the
// program.
CQuorvaneApp& App();

}  // namespace qv::app
