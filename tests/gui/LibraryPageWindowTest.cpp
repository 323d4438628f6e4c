// The Library page on screen: the library list's shortened texts with the full names kept
// behind them, the import mode buttons, and "Ne&w Library".

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "app/CQuorvaneApp.h"
#include "app/LibraryPageModel.h"
#include "gui/Bindings.h"
#include "gui/LibraryProp.h"
#include "libdb/LibraryTestSupport.h"

namespace qv::gui {
namespace {

// Runs one page through a single sequence: two listed libraries are displayed, the second is
// picked by keyboard, the import mode is changed, and a library is created. Each step starts from
// the state the last one left, so the order matters.
TEST(LibraryPageWindow, ShowsShortTextsRecordsFullNamesAndMakesLibraries) {
    libdb::test::LibraryWorld world;
    app::CQuorvaneApp app;
    app::LibraryPageModel model(app);
    // Sixty characters with its slashes, long enough that the list has to shorten it.
    const std::string longFolder = "/" + std::string(58, 'f') + "/";
    world.setListValue(1, R"("lib1" "/a/" YYN)");
    world.setListValue(2, "\"partsforthemainboard\" \"" + longFolder + "\" YYN");
    // Set ahead of initialize() and the page, so that the "keepExisting" button checked below
    // reflects this 0.
    app.libraryPartOverwriteMode = 0;
    model.initialize();
    LibraryProp page(model);
    page.show();
    page.activateFromTab();

    auto* list = page.findChild<QComboBox*>(QStringLiteral("libraryList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("/a/lib1"));
    // Folder and name are cut separately: the folder keeps its last 47 characters after "..." (50
    // in all), the 20-character name its first 13 before "..." (16 in all).
    EXPECT_EQ(list->itemText(1), qs("..." + longFolder.substr(13) + "partsforthema..."));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(page.findChild<QRadioButton*>(QStringLiteral("keepExisting"))->isChecked());

    // The user steps down the list: the full name is recorded.
    list->setFocus();
    // Row 0 is current, so one step down lands on the long entry.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(app.libraryName(), longFolder + "partsforthemainboard");

    QTest::mouseClick(page.findChild<QRadioButton*>(QStringLiteral("promptForEach")),
                      Qt::LeftButton);
    EXPECT_EQ(app.libraryPartOverwriteMode, 2);

    const std::string folder = world.dir.path() + "/mine/";
    std::filesystem::create_directories(folder);
    // Queued before the click, because the button's file prompt takes its answer from here.
    world.desktop.promptResults.push_back(folder + "mylib.pt3");
    auto* newLibrary = page.findChild<QPushButton*>(QStringLiteral("newLibrary"));
    ASSERT_NE(newLibrary, nullptr);
    EXPECT_EQ(newLibrary->text(), QStringLiteral("Ne&w Library"));
    QTest::mouseClick(newLibrary, Qt::LeftButton);
    page.showModel();
    ASSERT_EQ(list->count(), 3);
    // The new library goes in first and becomes current, listed without the ".pt3" its file
    // carries.
    EXPECT_EQ(list->itemText(0), qs(folder + "mylib"));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(app.libraryName(), folder + "mylib");
    EXPECT_TRUE(std::filesystem::exists(folder + "mylib.pt3"));
}

}  // namespace
}  // namespace qv::gui
