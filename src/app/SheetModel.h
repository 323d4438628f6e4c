#pragma once
// The main sheet: which pages it shows, the connection line above the tabs, the status line
// beside the buttons, the remembered window position, and what happens when it opens and
// closes. The Qt sheet shows this state; the pages have models of their own.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/ConnectPageModel.h"
#include "app/LibraryPageModel.h"
#include "app/MainWindow.h"
#include "app/PlcComponentsModel.h"
#include "app/SelActionsModel.h"

namespace qv::app {

class CQuorvaneApp;

// The tab labels, by tab position.
inline constexpr std::array<const char*, 4> kTabLabels = {
    "Documents", "Library", "Selection Actions", "Component Placement"};

class SheetModel {
  public:
    explicit SheetModel(CQuorvaneApp& app);
    ~SheetModel();
    SheetModel(const SheetModel&) = delete;
    SheetModel& operator=(const SheetModel&) = delete;

    // The pages present, in tab order. Documents alone until initialize().
    const std::vector<Page>& pages() const { return pages_; }
    bool hasPage(Page page) const;
    // What the tab control shows at each position (empty until written).
    const std::array<std::string, 4>& tabText() const { return tabText_; }
    // Writes labels first..last of kTabLabels into the tab control; both in 0..3.
    void setTabLabels(int first, int last);

    const std::string& connectionLine() const { return connectionLine_; }
    // The status line (shell::StatusText).
    const std::string& statusLine() const;

    ConnectPageModel& documents() { return documents_; }
    LibraryPageModel& library() { return library_; }
    SelActionsModel& selectionActions() { return selectionActions_; }
    PlcComponentsModel& placement() { return placement_; }

    // Dialog initialisation: pages Documents and Library (both initialised), their labels, the
    // remembered position, then the start-up connections the command line asked for.
    void initialize(MainWindow& window);
    // The connection line and the cross-probing pages, from the clients' connection state and
    // the cross reference table.
    void updateConnectionState();
    // The window closes: both tools disconnected (the layout application first), the window's
    // position remembered.
    void destroy();

  private:
    void restorePosition();

    CQuorvaneApp& app_;
    MainWindow* window_ = nullptr;
    std::vector<Page> pages_{Page::Documents};
    std::array<std::string, 4> tabText_;
    std::string connectionLine_;
    ConnectPageModel documents_;
    LibraryPageModel library_;
    SelActionsModel selectionActions_;
    PlcComponentsModel placement_;
};

}  // namespace qv::app
