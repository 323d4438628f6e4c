#include "gui/ProcessIndicatorDlg.h"

#include <QGridLayout>
#include <QLabel>

#include "gui/Bindings.h"
#include "gui/ProgressMarks.h"

namespace qv::gui {
namespace {

// The window's template, in dialog units: its size, the margins round the rows, the column
// of marks and the gap between a mark and its text.
constexpr int kWidth = 209;
constexpr int kHeight = 103;
constexpr int kMarginLeft = 7;
constexpr int kMarginTop = 10;
constexpr int kMarginRight = 7;
constexpr int kMarginBottom = 10;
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
    // The six rows share the window's height evenly, every mark in one column and every text
    // starting at the same place beside it, centred on its mark. A text longer than the
    // template's width widens the window.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(units_.x(kMarginLeft), units_.y(kMarginTop), units_.x(kMarginRight),
                             units_.y(kMarginBottom));
    grid->setHorizontalSpacing(units_.x(kMarkGap));
    grid->setVerticalSpacing(0);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    for (int row = 0; row < shell::kProgressRows; ++row) {
        pictures_[row] = new QLabel(this);
        pictures_[row]->setObjectName(QStringLiteral("picture%1").arg(row));
        pictures_[row]->setAlignment(Qt::AlignCenter);
        pictures_[row]->setFixedSize(units_.x(kMarkWidth), units_.y(kMarkHeight));
        pictures_[row]->setProperty("mark", 0);
        texts_[row] = new QLabel(this);
        texts_[row]->setObjectName(QStringLiteral("text%1").arg(row));
        texts_[row]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(pictures_[row], row, 0, Qt::AlignVCenter);
        grid->addWidget(texts_[row], row, 1);
        grid->setRowStretch(row, 1);
    }
    grid->setColumnStretch(1, 1);
    setMinimumSize(units_.x(kWidth), units_.y(kHeight));
    resize(minimumSize());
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
    // The window takes a longer text in at once: the workflow holds the event loop.
    if (layout()) {
        layout()->activate();
    }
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
