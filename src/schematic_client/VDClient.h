#pragma once
// The program's automation client of the schematic editor: it attaches to a running editor or
// starts one, makes the user's schematic the current document, learns the editor's project
// folder, loads the design's cross reference and advises the event sink. The rest of the
// program saves and reloads the design and reads and sets the editor's selection through it.
//
// Automation failures raise automation::AutomationError; the client catches none of them: a
// failed call ends the operation and reaches whoever runs the user's command or the event.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/DispatchDriver.h"
#include "automation/Ptr.h"
#include "crossprobe/SelectionList.h"

namespace qv::schematic_client {

class CVdEventSink;
class SchematicHost;

// Registry key and value that name the editor's active project folder.
inline constexpr std::string_view kProjectKey =
    "HKEY_CURRENT_USER\\Software\\Viewlogic\\Workview_Office";
inline constexpr std::string_view kProjectValue = "ActiveProjectDir";

// Modes of selectItem.
enum SelectMode : int {
    kSelectInView = 0,        // only the current view
    kSelectOrSearch = 1,      // the view, else a search of the design
    kSelectSearchDesign = 2,  // a search of the design
};

class VDClient {
  public:
    explicit VDClient(SchematicHost& host);
    ~VDClient();
    VDClient(const VDClient&) = delete;
    VDClient& operator=(const VDClient&) = delete;

    // 1 while connected. The Documents page sets it after a connect or disconnect; the client
    // itself never does.
    int connected = 0;
    // The schematic document's full path, as the editor reports it.
    std::string schematicPath;
    // The editor's project folder, as the editor reports it.
    std::string workDir;

    // Attaches to the running editor or starts one and makes `path` (empty: the editor's
    // active document) the current document. 1 connected, 0 not.
    int connect(std::string_view path = {});
    // Clears the cross reference, unadvises the sink and releases the editor. Always 1.
    int disconnect(int showStatus);

    // Saves every modified document of the editor; 1 when the editor had a document, else 0.
    int saveDesign();
    // Reloads the sheet of every view of the active document from its file; the result of the
    // last reload, 0 when nothing was reloaded.
    int reloadDesign();
    // Loads the cross reference file of the design; 1 loaded, 0 not (message 105 when the file
    // does not exist).
    int loadConversionTable();

    // The editor's project folder from the registry, made the current folder. The previous
    // text (empty until a read succeeded) when the registry key is missing; nullopt when the
    // value cannot be read or the folder cannot be entered.
    std::optional<std::string> getProjectDir();
    // "SCH/" and the file name of `path`; the design's cross reference file name; the file name
    // with its extension alone.
    std::string getSCHFileName(std::string_view path);
    std::string getPXRFileName(std::string_view path);
    std::string getBareFileName(std::string_view path);

    // Selection. The list is emptied first; the number of items.
    int getSelection(crossprobe::SelectionList& list);
    // Selects the schematic objects of the layout items and shows them.
    void selectItems(const crossprobe::SelectionList& layoutItems);
    // Selects one schematic object; see SelectMode.
    int selectItem(const automation::Ptr<automation::Dispatch>& documents,
                   const automation::Ptr<automation::Dispatch>& view,
                   const crossprobe::SelectionItem& item, int mode);
    void clearSelection();
    // Fills the Selection Actions page's "ViewDraw Selections" list.
    void showSelection(const crossprobe::SelectionList& list);

    // The editor's application object while attached (for the pages that call it directly).
    const automation::DispatchDriver& application() const { return app_; }
    uint32_t adviseCookie() const { return adviseCookie_; }
    SchematicHost& host() const { return host_; }

  private:
    int startServer(const automation::Guid& clsid, std::string_view path);
    int openSchematic(automation::Ptr<automation::Dispatch> documents, std::string_view path);
    int setEventSink(automation::Dispatch* application, bool on);
    // Makes `document` the active one and takes its path.
    void takeDocument(const automation::Ptr<automation::Dispatch>& document);
    // Checks `path` against the project folder for the name builders.
    void checkProjectPath(std::string_view path);
    // `types`: the type of each item of `selection`, in its order.
    void appendNets(const automation::Ptr<automation::Dispatch>& view,
                    const automation::Ptr<automation::Dispatch>& selection,
                    const std::vector<int32_t>& types, int32_t sheet,
                    crossprobe::SelectionList& list);

    SchematicHost& host_;
    automation::DispatchDriver app_;
    automation::Ptr<CVdEventSink> sink_;
    uint32_t adviseCookie_ = 0;
    std::string projectDir_;  // kept between calls, as the registry gave it last
};

}  // namespace qv::schematic_client
