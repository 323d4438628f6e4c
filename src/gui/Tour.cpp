#include "gui/Tour.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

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

// Selects the first row of a tool window's table, as a click there would.
void pickFirstRow(simwindows::ToolWindow* tool, const char* table) {
    tool->refresh();
    auto* found = tool->findChild<QTreeWidget*>(QString::fromLatin1(table));
    if (found && found->topLevelItemCount() > 0) {
        found->setCurrentItem(found->topLevelItem(0));  // selects it; the window passes it on
    }
}

void pictureTools(ScreenshotTaker& taker, const std::vector<simwindows::ToolWindow*>& tools) {
    for (simwindows::ToolWindow* tool : tools) {
        tool->refresh();
        taker.take(tool, FileNameOf(tool->windowTitle().section(QLatin1Char(' '), 0, 0)));
    }
}

}  // namespace

void TakePictures(ScreenshotTaker& taker, CQuorvaneDlg& sheet,
                  const std::vector<simwindows::ToolWindow*>& tools) {
    pictureTools(taker, tools);
    QTabWidget* tabs = sheet.tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        settle(sheet);
        taker.take(&sheet, QStringLiteral("quorvane-") + FileNameOf(tabs->tabText(i)));
    }
    tabs->setCurrentIndex(0);
    settle(sheet);
}

void RunTour(ScreenshotTaker& taker, CQuorvaneDlg& sheet,
             const std::vector<simwindows::ToolWindow*>& tools) {
    // The schematic becomes the board: the options dialog, the progress window and the
    // cross-probing pages that follow.
    taker.setPrefix(QStringLiteral("forward-"));
    press(sheet, app::Page::Documents, "forwardToPcb");
    TakePictures(taker, sheet, tools);

    if (tools.size() == 2) {
        // A component picked in the layout application's window is selected in the schematic
        // editor and listed on the Selection Actions page.
        taker.setPrefix(QStringLiteral("probe-"));
        pickFirstRow(tools[1], "components");
        settle(sheet);
        pictureTools(taker, tools);
        showPage(sheet, app::Page::SelectionActions);
        taker.take(&sheet, QStringLiteral("quorvane-selection-actions"));

        // Placed on the board from its window: the Component Placement page follows.
        taker.setPrefix(QStringLiteral("placed-"));
        showPage(sheet, app::Page::ComponentPlacement);
        if (auto* place = tools[1]->findChild<QPushButton*>(QStringLiteral("place"))) {
            place->click();
        }
        settle(sheet);
        pictureTools(taker, tools);
        taker.take(&sheet, QStringLiteral("quorvane-component-placement"));
    }

    taker.setPrefix(QStringLiteral("compare-"));
    press(sheet, app::Page::Documents, "compareDesigns");
    taker.setPrefix(QStringLiteral("backward-"));
    press(sheet, app::Page::Documents, "backwardFromPcb");
    taker.setPrefix(QStringLiteral("library-"));
    press(sheet, app::Page::Library, "newLibrary");
    taker.setPrefix(QString());
    showPage(sheet, app::Page::Documents);
}

}  // namespace qv::gui
