#pragma once
// The main window on both simulated tools with their windows beside it, as the program shows
// them: the world of ProbeWorld (a two-sheet design, its board and its cross reference), a
// scripted desktop, the application object, the sheet model and the Qt sheet.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <vector>

#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "gui/Bindings.h"
#include "gui/CQuorvaneDlg.h"
#include "gui/PropertyPage.h"
#include "shell/AppPaths.h"
#include "support/FakeDesktop.h"
#include "support/ProbeWorld.h"
#include "windows/LayoutToolWindow.h"
#include "windows/SchematicToolWindow.h"

namespace qv::gui::test {

// Lets the queued showing of the models happen.
inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

template <class T>
T* child(QWidget* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline std::vector<std::string> lines(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) {
        out.push_back(local8(list->item(i)->text()));
    }
    return out;
}

inline std::vector<std::string> selectedLines(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) {
            out.push_back(local8(list->item(i)->text()));
        }
    }
    return out;
}

inline std::vector<std::string> tabLabels(const QTabWidget* tabs) {
    std::vector<std::string> out;
    for (int i = 0; i < tabs->count(); ++i) {
        out.push_back(local8(tabs->tabText(i)));
    }
    return out;
}

// Clicks a line of a list box as a person would.
inline void clickLine(QListWidget* list, int row,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Selects the row of a tool window's table whose first column reads `text`, as a click would.
inline void pickRow(QTreeView* table, const std::string& text,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QAbstractItemModel* model = table->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        QModelIndex index = model->index(i, 0);
        if (index.data().toString() == qs(text)) {
            table->scrollTo(index);
            QRect rect = table->visualRect(index);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rect.center());
            return;
        }
    }
    ADD_FAILURE() << "no row " << text;
}

// The texts in `column` of the rows selected in a tool window's table, top to bottom.
inline std::vector<std::string> selectedTexts(const QTreeView* table, int column = 0) {
    QModelIndexList rows = table->selectionModel()->selectedRows(column);
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (const QModelIndex& index : rows) {
        out.push_back(local8(index.data().toString()));
    }
    return out;
}

class SheetWindowTest : public ::testing::Test {
  protected:
    explicit SheetWindowTest(bool openBoard = true) {
        shell::setSettingsFilePath(world.dir.file("quorvane.ini"));
        editor = &world.startEditor();
        layout = &world.startLayout(openBoard);
        app.attachMainWindow(&window, &sheet);
        window.initialize();
        window.show();
        schematicWindow.show();
        layoutWindow.show();
        settle();
    }
    ~SheetWindowTest() override {
        window.done(0);
        app.attachMainWindow(nullptr, nullptr);
        shell::setSettingsFilePath({});
    }

    QWidget* page(app::Page which) { return window.page(which); }
    template <class T>
    T* documents(const char* name) {
        return child<T>(page(app::Page::Documents), name);
    }
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Both tools connected from the Documents page, as a person would: the board's path typed
    // into the layout box, then the two Connect buttons.
    void connectBoth() {
        QLineEdit* box = documents<QLineEdit>("layoutPath");
        box->clear();
        QTest::keyClicks(box, qs(world.boardPath));
        click(documents<QAbstractButton>("layoutConnect"));
        click(documents<QAbstractButton>("schematicConnect"));
        ASSERT_EQ(app.layout().connected, 1);
        ASSERT_EQ(app.schematic().connected, 1);
    }
    void showPage(app::Page which) {
        window.tabs()->setCurrentWidget(page(which));
        settle();
    }

    qv::test::ProbeWorld world;
    qv::test::FakeDesktop desktop;
    app::CQuorvaneApp app;
    app::SheetModel sheet{app};
    CQuorvaneDlg window{app, sheet};
    simwindows::SchematicToolWindow schematicWindow{world.host};
    simwindows::LayoutToolWindow layoutWindow{world.layout};
    viewdraw::Editor* editor = nullptr;
    boardwright::Application* layout = nullptr;
};

}  // namespace qv::gui::test
