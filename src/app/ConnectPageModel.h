#pragma once
// The Documents page: the three documents the program works with (the layout design, the
// schematic, the forward/backward configuration file), connecting and disconnecting the two
// tools, browsing for each file, and deciding which annotation commands are offered. The Qt
// page shows this state and forwards every click here.

#include <string>

namespace qv::app {

class CQuorvaneApp;

// One document block: its path box, its Browse button and its Connect button.
struct DocumentBox {
    std::string text;           // the path box
    bool readOnly = false;      // the box, while the tool is connected
    bool browseEnabled = true;  // Browse, while the tool is not connected
    std::string connectCaption = "Connect";
};

// Which path box a Browse or the initial focus concerns.
enum class DocumentField { Layout, Schematic, Configuration };

class ConnectPageModel {
  public:
    explicit ConnectPageModel(CQuorvaneApp& app);

    DocumentBox layout;         // "Boardwright Design"
    DocumentBox schematic;      // "ViewDraw Schematic"
    std::string configuration;  // "Forward / Backward configuration file"

    bool compareEnabled = false;   // "Compare &Designs"
    bool forwardEnabled = false;   // "&Forward to PCB"
    bool backwardEnabled = false;  // "&Backward from PCB"

    // Page initialisation: the configuration box from the settings file; the other two empty.
    void initialize();
    // Each time the page is shown: the command buttons brought up to date.
    void activate();
    // The box that gets the focus: the layout box unless read-only, else the schematic box
    // unless read-only, else the configuration box.
    DocumentField focusField() const;

    // The layout and schematic Connect/Disconnect buttons.
    void onLayoutConnect();
    void onSchematicConnect();
    // The layout block as connected: also used when a command connected the layout
    // application itself.
    void markLayoutConnected();
    // The three Browse buttons.
    void onBrowse(DocumentField field);
    // "Edit...": shows the configuration file in the editor.
    void onEditConfiguration();
    // The three annotation commands; forward and backward show their options dialog through
    // the main window. 1 when the workflow ran to success, 0 when it failed, was cancelled or
    // was not started.
    int onCompare();
    // Whether the last Compare that ran found the schematic and the board to differ.
    bool compareFoundDifferences = false;
    int onForward();
    int onBackward();

    // 1 when the configuration box names a file that exists (and it is taken as the process's
    // configuration file), else 0 after telling the user why.
    int configurationCheck();
    // Forward, Compare and Backward enabled by the connection state, the library name and the
    // cross reference.
    void updateCommandButtons();

  private:
    // After a connect or disconnect: buttons, connection state, status line.
    void afterConnectionChange();

    CQuorvaneApp& app_;
};

}  // namespace qv::app
