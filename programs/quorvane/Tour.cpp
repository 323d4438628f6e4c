#include "Tour.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

#include "gui/CQuorvaneDlg.h"
#include "gui/PropertyPage.h"
#include "gui/Screenshots.h"
#include "windows/ToolWindow.h"

namespace qv::gui {
namespace {

void settle(CQuorvaneDlg& sheet) {
    QCoreApplication::processEvents();
    sheet.showModels();
}

void showPage(CQuorvaneDlg& sheet, app::Page page) {
    if (sheet.tabs()->indexOf(sheet.page(page)) >= 0) {
        sheet.tabs()->setCurrentWidget(sheet.page(page));
    }
    settle(sheet);
}

void press(CQuorvaneDlg& sheet, app::Page page, const char* button) {
    showPage(sheet, page);
    if (auto* found = sheet.page(page)->findChild<QPushButton*>(QString::fromLatin1(button))) {
        if (found->isEnabled()) {
            found->click();
        }
    }
    settle(sheet);
}

// Selects the first row of a tool window's table, as a click there would; the row's first
// column (the component's name), or an empty text when the table is empty.
QString pickFirstRow(simwindows::ToolWindow* tool, const char* table) {
    tool->refresh();
    auto* found = tool->findChild<QTreeView*>(QString::fromLatin1(table));
    if (!found || found->model()->rowCount() == 0) {
        return {};
    }
    const QModelIndex first = found->model()->index(0, 0);
    found->setCurrentIndex(first);  // selects it; the window passes it on
    return first.data().toString();
}

// The file name of a tool window's pictures: the first word of its title ("viewdraw").
QString pictureName(simwindows::ToolWindow* tool) {
    return FileNameOf(tool->windowTitle().section(QLatin1Char(' '), 0, 0));
}

// Which tool a window shows: the first is the schematic editor's, the second the layout
// application's (as the program opens them).
QString toolWindowName(size_t index) {
    return index == 0 ? QStringLiteral("the schematic editor's window")
                      : QStringLiteral("the layout application's window");
}

// Each tool window, `what[i]` saying what the picture of the i-th shows.
void pictureTools(ScreenshotTaker& taker, const std::vector<simwindows::ToolWindow*>& tools,
                  const std::vector<QString>& what) {
    for (size_t i = 0; i < tools.size(); ++i) {
        tools[i]->refresh();
        taker.take(tools[i], pictureName(tools[i]), i < what.size() ? what[i] : QString());
    }
}

}  // namespace

void TakePictures(ScreenshotTaker& taker, CQuorvaneDlg& sheet,
                  const std::vector<simwindows::ToolWindow*>& tools) {
    std::vector<QString> what;
    for (size_t i = 0; i < tools.size(); ++i) {
        what.push_back(toolWindowName(i));
    }
    pictureTools(taker, tools, what);
    QTabWidget* tabs = sheet.tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        settle(sheet);
        const QString page = tabs->tabText(i).remove(QLatin1Char('&'));
        taker.take(&sheet, QStringLiteral("quorvane-") + FileNameOf(page),
                   QStringLiteral("Quorvane's %1 page").arg(page));
    }
    tabs->setCurrentIndex(0);
    settle(sheet);
}

void RunTour(ScreenshotTaker& taker, CQuorvaneDlg& sheet,
             const std::vector<simwindows::ToolWindow*>& tools) {
    // The schematic becomes the board: the options dialog, the progress window and the
    // cross-probing pages that follow.
    taker.setStep(QStringLiteral("forward-"), QStringLiteral("Forward to PCB"));
    press(sheet, app::Page::Documents, "forwardToPcb");
    taker.setStep(QStringLiteral("forward-"), QStringLiteral("after Forward to PCB"));
    TakePictures(taker, sheet, tools);

    if (tools.size() == 2) {
        // A component picked in the layout application's window is selected in the schematic
        // editor and listed on the Selection Actions page: the same name in all three windows.
        taker.setStep(QStringLiteral("probe-"), QStringLiteral("cross-probe"));
        const QString picked = pickFirstRow(tools[1], "components");
        settle(sheet);
        pictureTools(taker, tools,
                     {QStringLiteral("%1 selected in the schematic editor's window too, passed on "
                                     "from the layout application")
                          .arg(picked),
                      QStringLiteral("%1 picked in the layout application's window").arg(picked)});
        showPage(sheet, app::Page::SelectionActions);
        taker.take(&sheet, QStringLiteral("quorvane-selection-actions"),
                   QStringLiteral("%1 listed on Quorvane's Selection Actions page").arg(picked));

        // Placed on the board from its window: the Component Placement page follows.
        taker.setStep(QStringLiteral("placed-"), QStringLiteral("placement"));
        showPage(sheet, app::Page::ComponentPlacement);
        if (auto* place = tools[1]->findChild<QPushButton*>(QStringLiteral("place"))) {
            place->click();
        }
        settle(sheet);
        // The page's Placed list, where the component now shows.
        if (auto* placed = sheet.page(app::Page::ComponentPlacement)
                               ->findChild<QRadioButton*>(QStringLiteral("placed"))) {
            placed->click();
        }
        settle(sheet);
        pictureTools(
            taker, tools,
            {QStringLiteral("the schematic editor's window, %1 still selected").arg(picked),
             QStringLiteral("%1 placed on the board from the layout application's window")
                 .arg(picked)});
        taker.take(&sheet, QStringLiteral("quorvane-component-placement"),
                   QStringLiteral("Quorvane's Component Placement page following the board: %1 "
                                  "in its Placed list")
                       .arg(picked));
    }

    taker.setStep(QStringLiteral("compare-"), QStringLiteral("Compare Designs"));
    press(sheet, app::Page::Documents, "compareDesigns");
    taker.setStep(QStringLiteral("backward-"), QStringLiteral("Backward from PCB"));
    press(sheet, app::Page::Documents, "backwardFromPcb");
    taker.setStep(QStringLiteral("library-"), QStringLiteral("New Library on the Library page"));
    press(sheet, app::Page::Library, "newLibrary");
    taker.setStep(QString(), QString());
    showPage(sheet, app::Page::Documents);
}

}  // namespace qv::gui
