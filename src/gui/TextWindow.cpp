/*
 * Shows one file in a top-level window that destroys itself when closed. The constructor builds
 * the browser and the ways to close it, which all end in QWidget::close; load then fills the
 * browser and can be called again for another file.
 */
#include "gui/TextWindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qv::gui {

TextWindow::TextWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("textFile"));
    // Closing deletes the window, so it must be created with new, and a plain pointer kept to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("text"));
    browser_->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("close"));
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addWidget(buttons);

    // The keys that close a window of its kind on the desktop.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    resize(640, 480);
}

bool TextWindow::load(const QString& path) {
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = input.readAll();
    path_ = path;
    const QFileInfo file(path);
    setWindowTitle(file.fileName() + QStringLiteral(" - ") + path);
    // The suffix alone decides, in upper or lower case: notes.MD is read as UTF-8 Markdown,
    // notes.txt as plain text in the system's 8-bit encoding.
    if (path.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive)) {
        // Pictures and other pages are found beside the document.
        browser_->setSearchPaths({file.absolutePath()});
        browser_->setMarkdown(QString::fromUtf8(text));
    } else {
        browser_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        browser_->setPlainText(QString::fromLocal8Bit(text));
    }
    return true;
}

}  // namespace qv::gui
