#include "windows/LayoutToolWindow.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <string>
#include <string_view>
#include <unordered_map>

#include "boardwright/BoardSaving.h"
#include "boardwright/BoardwrightHost.h"

namespace qv::simwindows {
namespace {

// Where Place puts a component: a row of slots along the bottom of the board.
constexpr double kFirstSlotX = 400;
constexpr double kSlotPitch = 400;
constexpr double kSlotY = 400;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString placementText(const designdata::Placement* placement) {
    if (!placement || !placement->placed) {
        return QStringLiteral("unplaced");
    }
    return QStringLiteral("%1, %2 %3 %4\u00b0")
        .arg(placement->x)
        .arg(placement->y)
        .arg(placement->side == designdata::Side::Top ? QStringLiteral("top")
                                                      : QStringLiteral("bottom"))
        .arg(placement->rotation);
}

}  // namespace

LayoutToolWindow::LayoutToolWindow(boardwright::BoardwrightHost& host, QWidget* parent)
    : ToolWindow(parent), host_(host) {
    setObjectName(QStringLiteral("boardwrightWindow"));
    setWindowTitle(QStringLiteral("Boardwright (simulated)"));
    components_ = makeTable(
        "components",
        {QStringLiteral("Component"), QStringLiteral("Part type"), QStringLiteral("Placement")},
        [this] { picked(); });
    nets_ =
        makeTable("nets", {QStringLiteral("Net"), QStringLiteral("Pins")}, [this] { picked(); });
    pins_ = makeTable("pins", {QStringLiteral("Pin"), QStringLiteral("Net")}, [this] { picked(); });
    place_ = new QPushButton(QStringLiteral("&Place"), this);
    place_->setObjectName(QStringLiteral("place"));
    unplace_ = new QPushButton(QStringLiteral("&Unplace"), this);
    unplace_->setObjectName(QStringLiteral("unplace"));
    save_ = new QPushButton(QStringLiteral("&Save"), this);
    save_->setObjectName(QStringLiteral("save"));
    save_->setToolTip(
        QStringLiteral("Save the board (%1)")
            .arg(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));

    auto* layout = new QGridLayout(this);
    layout->addWidget(header_, 0, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Components"), this), 1, 0, 1, 3);
    layout->addWidget(components_, 2, 0, 1, 3);
    layout->addWidget(place_, 3, 0);
    layout->addWidget(unplace_, 3, 1);
    layout->addWidget(save_, 3, 2, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("Nets"), this), 4, 0, 1, 3);
    layout->addWidget(nets_, 5, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Pins"), this), 6, 0, 1, 3);
    layout->addWidget(pins_, 7, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    connect(place_, &QPushButton::clicked, this, [this] { place(true); });
    connect(unplace_, &QPushButton::clicked, this, [this] { place(false); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });
    resize(380, 560);
    refresh();
}

void LayoutToolWindow::refresh() {
    boardwright::Application* application = host_.running();
    std::shared_ptr<boardwright::Document> document =
        application && !application->gone ? application->activeDocument() : nullptr;
    if (!application || application->gone) {
        header_->setText(QStringLiteral("Not running"));
    } else if (!document) {
        header_->setText(QStringLiteral("No board open"));
    } else {
        header_->setText(
            QStringLiteral("Board %1%2")
                .arg(document->path.empty() ? QStringLiteral("(untitled)") : qs(document->path),
                     document->modified ? QStringLiteral(" (modified)") : QString()));
    }
    if (!problem_.isEmpty()) {
        header_->setText(header_->text() + QLatin1Char('\n') + problem_);
    }
    showTitle(QStringLiteral("Boardwright (simulated)"),
              !document                ? QString()
              : document->path.empty() ? QStringLiteral("(untitled)")
                                       : QFileInfo(qs(document->path)).fileName());

    std::vector<Row> components;
    std::vector<Row> nets;
    std::vector<Row> pins;
    std::set<QString> selected;
    if (document) {
        const designdata::AsciiDesign& board = document->board;
        // Each component's placement and each pin's net looked up once per refresh, not by
        // a walk of every placement or net for each row: the first one named wins, as a
        // search from the front would find it.
        std::unordered_map<std::string_view, const designdata::Placement*> placements;
        placements.reserve(board.placements.size());
        for (const designdata::Placement& p : board.placements) {
            placements.emplace(p.refdes, &p);
        }
        std::unordered_map<std::string, const designdata::AsciiNet*> netOfPin;
        for (const designdata::AsciiNet& net : board.nets) {
            for (const designdata::PinRef& pin : net.pins) {
                netOfPin.emplace(pin.refdes + '\n' + pin.pin, &net);
            }
        }
        for (const designdata::Component& c : board.components) {
            auto placed = placements.find(c.refdes);
            components.push_back(
                {{qs(c.refdes), qs(c.partType),
                  placementText(placed == placements.end() ? nullptr : placed->second)},
                 makeKey({QStringLiteral("1"), qs(c.refdes)})});
        }
        for (const designdata::AsciiNet& net : board.nets) {
            nets.push_back({{qs(net.name), QString::number(net.pins.size())},
                            makeKey({QStringLiteral("2"), qs(net.name)})});
        }
        for (const std::string& pin : application->objectsOf(*document, boardwright::kKindPin)) {
            QString net;
            if (std::optional<designdata::PinRef> ref = designdata::parsePinRef(pin)) {
                if (auto on = netOfPin.find(ref->refdes + '\n' + ref->pin); on != netOfPin.end()) {
                    net = qs(on->second->name);
                }
            }
            pins.push_back({{qs(pin), net}, makeKey({QStringLiteral("3"), qs(pin)})});
        }
        const boardwright::Selection& s = document->selection;
        for (const std::string& name : s.components) {
            selected.insert(makeKey({QStringLiteral("1"), qs(name)}));
        }
        for (const std::string& name : s.nets) {
            selected.insert(makeKey({QStringLiteral("2"), qs(name)}));
        }
        for (const std::string& name : s.pins) {
            selected.insert(makeKey({QStringLiteral("3"), qs(name)}));
        }
    }
    showRows(components_, components, selected);
    showRows(nets_, nets, selected);
    showRows(pins_, pins, selected);
    place_->setEnabled(document != nullptr);
    unplace_->setEnabled(document != nullptr);
    save_->setEnabled(document != nullptr);
}

bool LayoutToolWindow::toolRunning() const {
    boardwright::Application* application = host_.running();
    return application && !application->gone;
}

bool LayoutToolWindow::endTool() {
    boardwright::Application* application = host_.running();
    if (!boardwright::AskToSaveChangedBoards(*application, true)) {
        refresh();
        return false;
    }
    application->quit();
    refresh();
    return true;
}

void LayoutToolWindow::save() {
    boardwright::Application* application = host_.running();
    std::shared_ptr<boardwright::Document> document =
        application && !application->gone ? application->activeDocument() : nullptr;
    if (document) {
        boardwright::SaveBoardAsking(*application, *document);
    }
    refresh();
}

void LayoutToolWindow::picked() {
    boardwright::Application* application = host_.running();
    if (!application || application->gone || !application->activeDocument()) {
        return;
    }
    boardwright::Selection selection;
    for (const QTreeWidget* table : {components_, nets_, pins_}) {
        for (const QString& key : selectedKeys(table)) {
            const QStringList parts = splitKey(key);
            if (std::vector<std::string>* names = selection.of(parts.value(0).toInt())) {
                names->push_back(parts.value(1).toStdString());
            }
        }
    }
    application->userSelect(selection);
    refresh();
}

void LayoutToolWindow::place(bool on) {
    boardwright::Application* application = host_.running();
    std::shared_ptr<boardwright::Document> document =
        application && !application->gone ? application->activeDocument() : nullptr;
    if (!document) {
        return;
    }
    designdata::Result<void> refused;
    for (const QString& key : selectedKeys(components_)) {
        std::string refdes = splitKey(key).value(1).toStdString();
        const designdata::Placement* now = designdata::findPlacement(document->board, refdes);
        bool placed = now && now->placed;
        if (on && !placed) {
            int slot = 0;
            for (const designdata::Placement& p : document->board.placements) {
                slot += p.placed ? 1 : 0;
            }
            refused =
                application->placeComponent(*document, refdes, kFirstSlotX + kSlotPitch * slot,
                                            kSlotY, designdata::Side::Top, 0);
        } else if (!on && placed) {
            refused = application->unplaceComponent(*document, refdes);
        }
    }
    problem_ = refused ? QString() : qs(refused.error());
    refresh();
}

}  // namespace qv::simwindows
