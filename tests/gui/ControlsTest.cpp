// What every page and dialog shows a person, checked across all of them: captions and access
// keys exactly as they should read, each access key pressing its control, and no caption cut
// off by its control's edge.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "SheetWindowTest.h"
#include "app/AnnotationDialogs.h"
#include "gui/AnnotationDialogs.h"
#include "gui/ProcessIndicatorDlg.h"
#include "shell/ProgressLabels.h"

namespace qv::gui::test {
namespace {

using app::Page;

// The text a caption shows: its access-key marks taken out.
QString shown(QString caption) {
    return caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

struct AccessKey {
    Page page;
    const char* name;
    const char* caption;
    Qt::Key key;
};

// Every control of the sheet that has an access key. The three commands stop at the
// configuration check here (the configuration box is empty), so pressing them shows message
// 116 and opens no dialog; "Ne&w Library" asks for a file, which the script cancels.
TEST_F(SheetWindowTest, AccessKeysReadAndWorkAsGiven) {
    connectBoth();
    app.setLibraryName("/libs/main");
    sheet.documents().activate();
    settle();
    const AccessKey keys[] = {
        {Page::Documents, "compareDesigns", "Compare &Designs", Qt::Key_D},
        {Page::Documents, "forwardToPcb", "&Forward to PCB", Qt::Key_F},
        {Page::Documents, "backwardFromPcb", "&Backward from PCB", Qt::Key_B},
        {Page::Library, "newLibrary", "Ne&w Library", Qt::Key_W},
    };
    for (const AccessKey& k : keys) {
        showPage(k.page);
        // Access keys reach the active window only.
        QApplication::setActiveWindow(&window);
        ASSERT_EQ(QApplication::activeWindow(), &window);
        auto* button = child<QPushButton>(page(k.page), k.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(k.caption)) << k.name;
        EXPECT_EQ(QKeySequence::mnemonic(button->text()), QKeySequence(Qt::ALT | k.key)) << k.name;
        int clicks = 0;
        auto counting = QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        QTest::keyClick(&window, k.key, Qt::AltModifier);
        // An access key presses the button, which lets go a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&clicks] { return clicks > 0; }, 1000)) << k.name;
        settle();
        QObject::disconnect(counting);
        EXPECT_EQ(clicks, 1) << k.name;
    }
    // The Library page, shown, said that the layout application lists no library.
    // The Library page, shown, said that the layout application lists no library.
    EXPECT_EQ(desktop.texts(),
              (std::vector<std::string>{"Forward/Backward configuration file not defined",
                                        "Forward/Backward configuration file not defined",
                                        "Forward/Backward configuration file not defined",
                                        "Boardwright Library List is empty."}));
    EXPECT_EQ(desktop.prompts.size(), 1u);

    // The options dialogs' "&Help" opens the manual.
    app::ForwardDialogModel forwardModel(app);
    forwardModel.initialize();
    app::BackwardDialogModel backwardModel(app);
    backwardModel.initialize();
    CForwardAnnotationDlg forward(forwardModel, &window);
    CBackwardAnnotationDlg backward(backwardModel, &window);
    for (QDialog* dialog : std::initializer_list<QDialog*>{&forward, &backward}) {
        dialog->show();
        QApplication::setActiveWindow(dialog);
        auto* help = child<QPushButton>(dialog, "help");
        EXPECT_EQ(help->text(), QStringLiteral("&Help"));
        size_t before = desktop.helpDocuments.size();
        QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return desktop.helpDocuments.size() == before + 1; }, 1000))
            << local8(dialog->objectName());
        dialog->hide();
    }
    EXPECT_EQ(desktop.helpDocuments.back(), ManualPath());

    // The window's own menu offers "Mi&nimize" above a separator and "Close".
    QList<QAction*> items = window.windowMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Mi&nimize"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Close"));
    items[0]->trigger();
    EXPECT_TRUE(window.isMinimized());
}

// Room a push button's frame and margins take beside its caption.
int buttonChrome(const QPushButton* button) {
    const QStyle* style = button->style();
    return 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
}

// The room a caption needs beside its control's own parts.
int needed(const QWidget* control) {
    if (auto* push = qobject_cast<const QPushButton*>(control)) {
        return push->fontMetrics().horizontalAdvance(shown(push->text())) + buttonChrome(push);
    }
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
        return control->sizeHint().width();  // indicator, spacing and text
    }
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->fontMetrics().horizontalAdvance(label->text());
    }
    if (auto* box = qobject_cast<const QGroupBox*>(control)) {
        return box->fontMetrics().horizontalAdvance(box->title());
    }
    return 0;
}

TEST_F(SheetWindowTest, NoCaptionIsCutOff) {
    connectBoth();
    std::vector<QWidget*> windows{&window};
    for (Page p :
         {Page::Documents, Page::Library, Page::SelectionActions, Page::ComponentPlacement}) {
        windows.push_back(page(p));
    }
    int checked = 0;
    for (QWidget* root : windows) {
        for (QWidget* control : root->findChildren<QWidget*>()) {
            int need = needed(control);
            if (need == 0 || !control->isVisibleTo(root)) {
                continue;
            }
            ++checked;
            EXPECT_LE(need, control->width())
                << local8(control->objectName()) << " in " << local8(root->objectName());
            // Nor by the edge of the window or page it stands in.
            EXPECT_LE(control->geometry().right(), control->parentWidget()->width())
                << local8(control->objectName()) << " in " << local8(root->objectName());
        }
    }
    EXPECT_GT(checked, 30);
}

}  // namespace
}  // namespace qv::gui::test
