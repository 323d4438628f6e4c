#include "gui/CQuorvaneDlg.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "app/AnnotationDialogs.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "gui/AnnotationDialogs.h"
#include "gui/Bindings.h"
#include "gui/CConnectPage.h"
#include "gui/CommandGuard.h"
#include "gui/LibraryProp.h"
#include "gui/PlcComponents.h"
#include "gui/SelActions.h"
#include "platform/InstallLayout.h"
#include "shell/Desktop.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::gui {
namespace {

// The sheet's own measures, in dialog units: the margin round the tabs and the buttons, and the
// buttons below them.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
// A status text of the length the window opens wide enough to show whole.
constexpr const char* kLongStatus =
    "Boardwright selection received: 999 component(s), 999 net(s), 9999 pin(s).";

int indexOf(app::Page page) {
    return static_cast<int>(page);
}

}  // namespace

std::string ManualPath() {
    return platform::installLayout().docs + "manual.md";
}

CQuorvaneDlg::CQuorvaneDlg(app::CQuorvaneApp& app, app::SheetModel& sheet, QWidget* parent)
    : QDialog(parent), app_(app), sheet_(sheet), units_(DialogFont()) {
    setObjectName(QStringLiteral("CQuorvaneDlg"));
    setWindowTitle(qs(shell::LoadAppString(shell::kStrAppTitle)));
    // A window of its own, so that window managers offer to minimise it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    documents_ = new CConnectPage(sheet_.documents());
    pages_[indexOf(app::Page::Documents)] = documents_;
    pages_[indexOf(app::Page::Library)] = new LibraryProp(sheet_.library());
    pages_[indexOf(app::Page::SelectionActions)] = new SelActions(sheet_.selectionActions());
    pages_[indexOf(app::Page::ComponentPlacement)] = new PlcComponents(sheet_.placement());

    const int h = units_.y(kButtonHeight);
    const int m = units_.y(kMargin);
    const int mx = units_.x(kMargin);
    const int buttonWidth = units_.x(kButtonWidth);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setUsesScrollButtons(true);
    showingPages_ = true;
    tabs_->addTab(documents_, QString());
    showingPages_ = false;
    // Every page has the same template size, so the tab control's size is known from the
    // first.
    const QSize tabSize = tabs_->sizeHint();
    tabs_->setGeometry(mx, m + h, tabSize.width(), tabSize.height());
    // The pages not shown yet belong to the tab control all the same.
    for (PropertyPage* page : pages_) {
        if (page != documents_) {
            page->setParent(tabs_);
            page->hide();
        }
    }

    const int width = mx + tabSize.width() + mx;
    const int buttonTop = tabs_->geometry().bottom() + 1 + m;
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    close_->setAutoDefault(false);
    close_->setGeometry(width - mx - 2 * buttonWidth - units_.x(kButtonGap), buttonTop, buttonWidth,
                        h);
    help_ = new QPushButton(QStringLiteral("Help"), this);
    help_->setObjectName(QStringLiteral("help"));
    help_->setAutoDefault(false);
    help_->setGeometry(width - mx - buttonWidth, buttonTop, buttonWidth, h);

    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusLine_->setGeometry(m, buttonTop, close_->x() - m - m, h);
    connectionLine_ = new QLabel(this);
    connectionLine_->setObjectName(QStringLiteral("connectionLine"));
    connectionLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connectionLine_->setGeometry(m, 1, width - m - m, h);

    // The template's size is the smallest; larger, the pages get the room, the buttons keep to
    // the bottom right corner and the status line widens.
    setMinimumSize(width, buttonTop + h + m);
    anchors_.add(tabs_, kGrowXY);
    anchors_.add(connectionLine_, kGrowX);
    anchors_.add(statusLine_, kGrowXMoveY);
    anchors_.add(close_, kMoveXY);
    anchors_.add(help_, kMoveXY);
    // It opens wide enough for the status line to hold a selection's counts whole, where the
    // screen has the room.
    const int statusRoom =
        statusLine_->fontMetrics().horizontalAdvance(QString::fromLatin1(kLongStatus)) +
        2 * statusLine_->frameWidth() + 8;
    int openWidth = width + std::max(0, statusRoom - statusLine_->width());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        openWidth = std::min(openWidth, screen->availableGeometry().width() * 9 / 10);
    }
    resize(std::max(width, openWidth), minimumHeight());

    windowMenu_ = new QMenu(this);
    windowMenu_->setObjectName(QStringLiteral("windowMenu"));
    std::string minimize = shell::LoadAppString(shell::kStrMinimize);
    if (!minimize.empty()) {
        windowMenu_->addAction(qs(minimize), this, [this] { showMinimized(); });
        windowMenu_->addSeparator();
    }
    windowMenu_->addAction(QStringLiteral("Close"), this, [this] { close(); });

    connect(tabs_, &QTabWidget::currentChanged, this, &CQuorvaneDlg::onCurrentChanged);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [] { ShowHelp(); });
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowHelp(); });

    previousStatusListener_ = shell::SetStatusListener([this](const std::string& text) {
        showStatus(text);
        // Long operations hold the event loop: the text is painted now or not at all. One that
        // reports each of thousands of items has it painted at most every 40 ms; the last text
        // is painted when the loop comes round.
        if (!statusPainted_.isValid() || statusPainted_.hasExpired(40)) {
            statusLine_->repaint();
            statusPainted_.start();
        }
    });
}

CQuorvaneDlg::~CQuorvaneDlg() {
    shell::SetStatusListener(previousStatusListener_);
}

void CQuorvaneDlg::initialize() {
    // The connections the command line asks for are commands like the buttons' own.
    RunHandler([this] { sheet_.initialize(*this); });
    showModels();
    documents_->activateFromTab();
    documents_->setInitialFocus();
}

PropertyPage* CQuorvaneDlg::page(app::Page page) const {
    return pages_[indexOf(page)];
}

void CQuorvaneDlg::modelChanged() {
    // Shown when the event loop comes round: a handler that changed the model may still be
    // running inside one of the controls.
    if (showQueued_) {
        return;
    }
    showQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (showQueued_) {
            showModels();
        }
    });
}

void CQuorvaneDlg::showModels() {
    showQueued_ = false;
    showPages();
    connectionLine_->setText(qs(sheet_.connectionLine()));
    showStatus(sheet_.statusLine());
    for (PropertyPage* page : pages_) {
        page->showModel();
    }
}

void CQuorvaneDlg::showStatus(const std::string& text) {
    status_ = qs(text);
    fitStatus();
}

void CQuorvaneDlg::fitStatus() {
    // A text longer than the line ends in an ellipsis; the whole of it is the line's tip.
    const int room = statusLine_->contentsRect().width() - 2 * statusLine_->margin() - 4;
    statusLine_->setText(statusLine_->fontMetrics().elidedText(status_, Qt::ElideRight, room));
    statusLine_->setToolTip(status_);
}

void CQuorvaneDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    anchors_.apply(event->size() - minimumSize());
    fitStatus();
}

void CQuorvaneDlg::showPages() {
    QWidget* before = tabs_->currentWidget();
    showingPages_ = true;
    const std::vector<app::Page>& wanted = sheet_.pages();
    for (int i = tabs_->count() - 1; i >= 0; --i) {
        if (i >= static_cast<int>(wanted.size()) || tabs_->widget(i) != page(wanted[i])) {
            static_cast<PropertyPage*>(tabs_->widget(i))->removedFromSheet();
            tabs_->removeTab(i);
        }
    }
    for (int i = tabs_->count(); i < static_cast<int>(wanted.size()); ++i) {
        tabs_->addTab(page(wanted[i]), QString());
    }
    for (int i = 0; i < tabs_->count(); ++i) {
        tabs_->setTabText(i, qs(sheet_.tabText()[i]));
    }
    showingPages_ = false;
    if (tabs_->currentWidget() != before && tabs_->currentWidget() != nullptr) {
        static_cast<PropertyPage*>(tabs_->currentWidget())->activateFromTab();
    }
}

void CQuorvaneDlg::onCurrentChanged(int index) {
    if (showingPages_ || index < 0) {
        return;
    }
    static_cast<PropertyPage*>(tabs_->widget(index))->activateFromTab();
}

void CQuorvaneDlg::activatePage(app::Page which) {
    showPages();
    PropertyPage* wanted = page(which);
    if (tabs_->indexOf(wanted) >= 0 && tabs_->currentWidget() != wanted) {
        tabs_->setCurrentWidget(wanted);
    }
}

bool CQuorvaneDlg::pageHasWindow(app::Page which) const {
    PropertyPage* p = page(which);
    return tabs_->indexOf(p) >= 0 && p->hasWindow();
}

std::optional<app::WindowRect> CQuorvaneDlg::normalRect() const {
    QRect frame = frameGeometry();
    return app::WindowRect{frame.x(), frame.y(), frame.x() + frame.width(),
                           frame.y() + frame.height()};
}

void CQuorvaneDlg::moveTo(long left, long top) {
    move(static_cast<int>(left), static_cast<int>(top));
}

void CQuorvaneDlg::done(int result) {
    // Both tools are let go and the position kept while the window still has one.
    if (!destroyed_) {
        destroyed_ = true;
        RunHandler([this] { sheet_.destroy(); });
    }
    QDialog::done(result);
}

void CQuorvaneDlg::contextMenuEvent(QContextMenuEvent* event) {
    windowMenu_->exec(event->globalPos());
}

bool CQuorvaneDlg::runForwardDialog(app::ForwardDialogModel& model) {
    CForwardAnnotationDlg dialog(model, this);
    return runDialog(
        dialog, [&dialog] { return dialog.onOk(); }, QStringLiteral("options"));
}

bool CQuorvaneDlg::runBackwardDialog(app::BackwardDialogModel& model) {
    CBackwardAnnotationDlg dialog(model, this);
    return runDialog(
        dialog, [&dialog] { return dialog.onOk(); }, QStringLiteral("options"));
}

bool CQuorvaneDlg::runDialog(QDialog& dialog, const std::function<bool()>& ok,
                             const QString& name) {
    // Modal to the sheet alone: the tools' windows stay usable, as the tools' own would.
    dialog.setWindowModality(Qt::WindowModal);
    if (watcher_) {
        dialog.show();
        watcher_(&dialog, name);
        // OK may be disabled, or refuse (the dialog then stays open): a person would cancel.
        // A failure that ends OK is shown and leaves the dialog open, as a click would.
        QPushButton* okButton = dialog.findChild<QPushButton*>(QStringLiteral("ok"));
        bool accepted = false;
        return okButton && okButton->isEnabled() && RunHandler([&] { accepted = ok(); }) &&
               accepted;
    }
    return dialog.exec() == QDialog::Accepted;
}

void ShowHelp() {
    const std::string manual = ManualPath();
    if (!QFileInfo::exists(qs(manual)) || !shell::currentDesktop().startHelp(manual)) {
        shell::ShowMessage(shell::kStrCannotShowFile, shell::kMsgWarning, manual.c_str());
    }
}

}  // namespace qv::gui
