#pragma once
// The main window: the sheet of pages (Documents and Library always, Selection Actions and
// Component Placement while both tools are connected and the cross reference is loaded), the
// connection line above the tabs, and the status line, Close and Help below them. It is the
// front end's MainWindow: the sheet model says what it shows, and it shows it.

#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <functional>

#include "app/MainWindow.h"
#include "gui/Anchors.h"
#include "gui/DialogUnits.h"
#include "shell/StatusLine.h"

class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace qv::app {
class CQuorvaneApp;
class SheetModel;
}  // namespace qv::app

namespace qv::gui {

class PropertyPage;
class CConnectPage;

class CQuorvaneDlg : public QDialog, public app::MainWindow {
  public:
    CQuorvaneDlg(app::CQuorvaneApp& app, app::SheetModel& sheet, QWidget* parent = nullptr);
    ~CQuorvaneDlg() override;

    // Dialog initialisation: the sheet model initialised (pages, remembered position, the
    // connections the command line asks for), then the first page activated with the focus
    // in it.
    void initialize();

    // app::MainWindow
    void modelChanged() override;
    void activatePage(app::Page page) override;
    bool pageHasWindow(app::Page page) const override;
    std::optional<app::WindowRect> normalRect() const override;
    void moveTo(long left, long top) override;
    bool runForwardDialog(app::ForwardDialogModel& model) override;
    bool runBackwardDialog(app::BackwardDialogModel& model) override;

    // Unattended, the options dialogs are shown, handed to `watcher` and confirmed with OK, as
    // a person who presses Enter would; nobody waits for a click.
    void setUnattended(std::function<void(QWidget*, const QString&)> watcher) {
        watcher_ = std::move(watcher);
    }

    // Shows every model again now, rather than when the event loop comes round.
    void showModels();
    // The page widget of a page, present in the sheet or not.
    PropertyPage* page(app::Page page) const;
    QTabWidget* tabs() const { return tabs_; }
    // The window's own menu: "Mi&nimize", a separator, "Close".
    QMenu* windowMenu() const { return windowMenu_; }

    void done(int result) override;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void onCurrentChanged(int index);
    void showPages();
    void showStatus(const std::string& text);
    // The status text cut to the line's width.
    void fitStatus();
    // Shows a dialog modally over this window; `ok` is what its OK button does.
    bool runDialog(QDialog& dialog, const std::function<bool()>& ok, const QString& name);

    app::CQuorvaneApp& app_;
    app::SheetModel& sheet_;
    DialogUnits units_;
    Anchors anchors_;
    QString status_;
    QLabel* connectionLine_;
    QLabel* statusLine_;
    QElapsedTimer statusPainted_;  // since the status line was last painted at once
    QTabWidget* tabs_;
    QPushButton* close_;
    QPushButton* help_;
    QMenu* windowMenu_;
    std::array<PropertyPage*, 4> pages_{};
    CConnectPage* documents_;
    bool showQueued_ = false;
    bool showingPages_ = false;
    bool destroyed_ = false;
    shell::StatusListener previousStatusListener_;
    std::function<void(QWidget*, const QString&)> watcher_;
};

// Where Help finds the user manual: in the installation's docs folder (the build's is the
// source tree's docs).
std::string ManualPath();
// Help: the manual in the desktop's viewer, or a warning that it cannot be shown.
void ShowHelp();

}  // namespace qv::gui
