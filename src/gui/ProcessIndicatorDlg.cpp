#include "gui/ProcessIndicatorDlg.h"

#include <QLabel>

#include "gui/Bindings.h"
#include "gui/ProgressMarks.h"

namespace qv::gui {
namespace {

// Picture and text of each row, in dialog units: x, y, width, height.
struct RowPlaces {
    int picture[4];
    int text[4];
};
constexpr RowPlaces kRows[shell::kProgressRows] = {
    {{7, 10, 15, 13}, {28, 11, 174, 8}}, {{7, 24, 15, 13}, {27, 25, 174, 8}},
    {{7, 37, 15, 13}, {28, 39, 173, 8}}, {{7, 51, 15, 13}, {27, 51, 174, 8}},
    {{7, 64, 15, 13}, {28, 64, 169, 8}}, {{7, 78, 15, 13}, {27, 78, 171, 8}},
};

// The marks were drawn for a font 13 pixels high.
constexpr double kMarkFontHeight = 13.0;

}  // namespace

ProcessIndicatorDlg::ProcessIndicatorDlg(QWidget* parent) : QDialog(parent), units_(DialogFont()) {
    setObjectName(QStringLiteral("processIndicator"));
    setWindowTitle(QStringLiteral("Process indicator"));
    // A caption and a frame, and nothing to close it with: the workflow closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(units_.x(209), units_.y(103));
    for (int row = 0; row < shell::kProgressRows; ++row) {
        const RowPlaces& at = kRows[row];
        pictures_[row] = new QLabel(this);
        pictures_[row]->setObjectName(QStringLiteral("picture%1").arg(row));
        pictures_[row]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pictures_[row]->setProperty("mark", 0);
        units_.place(pictures_[row], at.picture[0], at.picture[1], at.picture[2], at.picture[3]);
        texts_[row] = new QLabel(this);
        texts_[row]->setObjectName(QStringLiteral("text%1").arg(row));
        units_.placeStatic(texts_[row], at.text[0], at.text[1], at.text[2], at.text[3]);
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
    QLabel* label = texts_[row];
    label->setText(qs(text));
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    label->repaint();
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
