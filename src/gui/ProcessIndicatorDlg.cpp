#include "gui/ProcessIndicatorDlg.h"

#include <QGridLayout>
#include <QLabel>

#include "gui/Bindings.h"
#include "gui/ProgressMarks.h"

namespace qv::gui {
namespace {

// The window's template, in dialog units: its width, the margins round the rows, a row's
// height, the mark in it and the gap between a mark and its text.
constexpr int kWidth = 209;
constexpr int kMarginX = 7;
constexpr int kMarginY = 10;
constexpr int kRowHeight = 14;
constexpr int kMarkWidth = 15;
constexpr int kMarkHeight = 13;
constexpr int kMarkGap = 6;

// The marks were drawn for a font 13 pixels high.
constexpr double kMarkFontHeight = 13.0;

}  // namespace

ProcessIndicatorDlg::ProcessIndicatorDlg(QWidget* parent) : QDialog(parent), units_(DialogFont()) {
    setObjectName(QStringLiteral("processIndicator"));
    setWindowTitle(QStringLiteral("Process indicator"));
    // A caption and a frame, and nothing to close it with: the workflow closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // One row a step of the run, every mark in one column and every text starting at the same
    // place beside it, centred on its mark; the window is as tall as the rows the run has (a
    // row without a text is left out) and as wide as the template or the longest text.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(units_.x(kMarginX), units_.y(kMarginY), units_.x(kMarginX),
                             units_.y(kMarginY));
    grid->setHorizontalSpacing(units_.x(kMarkGap));
    grid->setVerticalSpacing(0);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setColumnMinimumWidth(1, units_.x(kWidth - 2 * kMarginX - kMarkWidth - kMarkGap));
    for (int row = 0; row < shell::kProgressRows; ++row) {
        pictures_[row] = new QLabel(this);
        pictures_[row]->setObjectName(QStringLiteral("picture%1").arg(row));
        pictures_[row]->setAlignment(Qt::AlignCenter);
        pictures_[row]->setFixedSize(units_.x(kMarkWidth), units_.y(kMarkHeight));
        pictures_[row]->setProperty("mark", 0);
        texts_[row] = new QLabel(this);
        texts_[row]->setObjectName(QStringLiteral("text%1").arg(row));
        texts_[row]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        texts_[row]->setMinimumHeight(units_.y(kRowHeight));
        grid->addWidget(pictures_[row], row, 0, Qt::AlignVCenter);
        grid->addWidget(texts_[row], row, 1);
        // Until the run names its steps, every row has its place.
        pictures_[row]->setVisible(true);
        texts_[row]->setVisible(true);
    }
}

ProcessIndicatorDlg::~ProcessIndicatorDlg() {
    if (onClose_) {
        onClose_(this);
    }
}

void ProcessIndicatorDlg::setRowText(int row, const std::string& text) {
    if (row < 0 || row >= shell::kProgressRows) {
        return;
    }
    texts_[row]->setText(qs(text));
    if (!named_) {
        // The first step named: the rows the run has no step for are left out.
        named_ = true;
        for (int other = 0; other < shell::kProgressRows; ++other) {
            pictures_[other]->setVisible(other == row);
            texts_[other]->setVisible(other == row);
        }
    }
    pictures_[row]->setVisible(!text.empty());
    texts_[row]->setVisible(!text.empty());
    // The window fits the rows at once: the workflow holds the event loop.
    layout()->activate();
    repaint();
}

void ProcessIndicatorDlg::setRowPicture(int row, int bitmap) {
    if (row < 0 || row >= shell::kProgressRows) {
        return;
    }
    const double scale = units_.charHeight() / kMarkFontHeight;
    QLabel* picture = pictures_[row];
    if (bitmap == shell::kBitmapStepRunning) {
        picture->setPixmap(ClockMark(scale));
    } else if (bitmap == shell::kBitmapStepDone) {
        picture->setPixmap(CheckMark(scale, palette().color(QPalette::Window)));
    } else {
        picture->clear();
        bitmap = 0;
    }
    picture->setProperty("mark", bitmap);
    picture->repaint();
}

int ProcessIndicatorDlg::rowMark(int row) const {
    return pictures_[row]->property("mark").toInt();
}

QString ProcessIndicatorDlg::rowText(int row) const {
    return texts_[row]->text();
}

}  // namespace qv::gui
