/*
 * Shows the active board in three tables and turns the user's picks and button presses into calls
 * on the application. readTool() takes a look at the board: it has index() work out the pin rows
 * and look-ups, then marks the selection and sets the row counts. The text functions read the
 * board as it is now through indexes kept from that look, so they check each index before use.
 * picked(), place() and save() ask for the document anew, and their results reach the tables
 * through a later look.
 */
#include "windows/LayoutToolWindow.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "boardwright/BoardSaving.h"
#include "boardwright/BoardwrightHost.h"

namespace qv::simwindows {
namespace {

// Where Place puts a component: a row of slots along the bottom of the board.
constexpr double kFirstSlotX = 400;
// Slot n lies at x = 400 + 400 * n, so slots 0, 1 and 2 are at 400, 800 and 1200.
constexpr double kSlotPitch = 400;
constexpr double kSlotY = 400;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A missing placement and one that is not placed read the same. A component at 800, 400 on the top
// side with rotation 0 reads "800, 400 top 0°".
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

// The place of a pin number among a part type's pins (its gates' in order, then its signal
// pins'), or -1.
int pinPlace(const designdata::AsciiPartType& type, std::string_view number) {
    // The count runs on across gates: with gates of 2 and 3 pins, the second gate's first pin has
    // place 2 and the first signal pin place 5. If a number occurs twice, its first place is
    // returned.
    int place = 0;
    for (const designdata::AsciiGate& gate : type.gates) {
        for (const designdata::AsciiPin& pin : gate.pins) {
            if (pin.number == number) {
                return place;
            }
            ++place;
        }
    }
    for (const designdata::AsciiSignal& signal : type.signals) {
        if (signal.number == number) {
            return place;
        }
        ++place;
    }
    return -1;
}

// The pin number at a place among a part type's pins, or null.
const std::string* pinAt(const designdata::AsciiPartType& type, int place) {
    // Takes off each gate's pin count until the place falls inside a list: with gates of 2 and 3
    // pins, place 5 becomes 3, then 0, the first signal pin. The order must stay the same as in
    // pinPlace(), since a pin row stores only the place. The place must not be negative, and the
    // returned pointer is good only while the part type is unchanged.
    for (const designdata::AsciiGate& gate : type.gates) {
        if (place < static_cast<int>(gate.pins.size())) {
            return &gate.pins[place].number;
        }
        place -= static_cast<int>(gate.pins.size());
    }
    if (place < static_cast<int>(type.signals.size())) {
        return &type.signals[place].number;
    }
    return nullptr;
}

// One more than the highest place pinPlace() can return, so index() makes exactly one row for each
// place.
int pinCount(const designdata::AsciiPartType& type) {
    size_t count = type.signals.size();
    for (const designdata::AsciiGate& gate : type.gates) {
        count += gate.pins.size();
    }
    return static_cast<int>(count);
}

// Rows in ascending order, each once.
void tidy(std::vector<int>& rows) {
    // Sorting comes first because unique() drops only equal neighbours: 4, 1, 4 becomes 1, 4, 4
    // and then 1, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

}  // namespace

LayoutToolWindow::LayoutToolWindow(boardwright::BoardwrightHost& host, QWidget* parent)
    : ToolWindow(parent), host_(host) {
    setObjectName(QStringLiteral("boardwrightWindow"));
    setWindowTitle(QStringLiteral("Boardwright (simulated)"));
    components_ = makeTable(
        "components",
        {QStringLiteral("Component"), QStringLiteral("Part type"), QStringLiteral("Placement")},
        [this](int row, int column) { return componentText(row, column); }, [this] { picked(); });
    nets_ = makeTable(
        "nets", {QStringLiteral("Net"), QStringLiteral("Pins")},
        [this](int row, int column) { return netText(row, column); }, [this] { picked(); });
    pins_ = makeTable(
        "pins", {QStringLiteral("Pin"), QStringLiteral("Net")},
        [this](int row, int column) { return pinText(row, column); }, [this] { picked(); });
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
    // The third column takes the spare width, so Place and Unplace keep their size and Save stays
    // next to them.
    layout->setColumnStretch(2, 1);

    connect(place_, &QPushButton::clicked, this, [this] { place(true); });
    connect(unplace_, &QPushButton::clicked, this, [this] { place(false); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });
    resize(380, 560);
    // Added only once the tables and buttons exist, since a look fills and enables them.
    listener_ = host_.addChangeListener([this] { toolChanged(); });
    refresh();
}

LayoutToolWindow::~LayoutToolWindow() {
    // The host holds a function that captures this window, so it must be removed before the window
    // is gone. The host is kept by reference and has to outlive the window.
    host_.removeChangeListener(listener_);
}

std::shared_ptr<boardwright::Document> LayoutToolWindow::document() const {
    boardwright::Application* application = host_.running();
    // An application marked gone counts as none. The shared pointer keeps the document alive for
    // as long as a caller works with it.
    return application && !application->gone ? application->activeDocument() : nullptr;
}

QString LayoutToolWindow::componentText(int row, int column) const {
    std::shared_ptr<boardwright::Document> document = this->document();
    // The table may still ask for a row that the board has lost since the last look; such a row
    // reads empty.
    if (!document || row >= static_cast<int>(document->board.components.size())) {
        return {};
    }
    const designdata::AsciiDesign& board = document->board;
    const designdata::Component& c = board.components[row];
    switch (column) {
        case 0:
            return qs(c.refdes);
        case 1:
            return qs(c.partType);
        default: {
            // Looked up in the last look's index; should the board have changed since (the
            // look is on its way), by a search.
            int at = row < static_cast<int>(placementOf_.size()) ? placementOf_[row] : -1;
            const designdata::Placement* placement = nullptr;
            // The refdes is compared as well as the range, because a placement added or removed
            // since the look can shift the others to new indexes.
            if (at >= 0 && at < static_cast<int>(board.placements.size()) &&
                board.placements[at].refdes == c.refdes) {
                placement = &board.placements[at];
            } else if (at >= 0 || placementOf_.size() != board.components.size()) {
                placement = designdata::findPlacement(board, c.refdes);
            }
            return placementText(placement);
        }
    }
}

QString LayoutToolWindow::netText(int row, int column) const {
    std::shared_ptr<boardwright::Document> document = this->document();
    if (!document || row >= static_cast<int>(document->board.nets.size())) {
        return {};
    }
    const designdata::AsciiNet& net = document->board.nets[row];
    return column == 0 ? qs(net.name) : QString::number(net.pins.size());
}

QString LayoutToolWindow::pinText(int row, int column) const {
    std::shared_ptr<boardwright::Document> document = this->document();
    if (!document || row >= static_cast<int>(pinRows_.size())) {
        return {};
    }
    const designdata::AsciiDesign& board = document->board;
    const PinRow& pin = pinRows_[row];
    // The row's indexes date from the last look and the board may have shrunk since. The empty
    // text given here also makes picked() leave the row out of the selection.
    if (pin.component >= static_cast<int>(board.components.size()) ||
        pin.partType >= static_cast<int>(board.partTypes.size())) {
        return {};
    }
    if (column == 0) {
        const std::string* number = pinAt(board.partTypes[pin.partType], pin.pin);
        return number
                   ? qs(designdata::formatPinRef({board.components[pin.component].refdes, *number}))
                   : QString();
    }
    // A net of -1 means the pin is on no net, and its cell stays empty.
    return pin.net >= 0 && pin.net < static_cast<int>(board.nets.size())
               ? qs(board.nets[pin.net].name)
               : QString();
}

// Works in two passes: the first lays out the pin rows component by component, the second goes
// through the nets and writes each into its pins' rows. The second needs firstPinRow_ complete to
// find a component's rows.
void LayoutToolWindow::index(const designdata::AsciiDesign& board) {
    // Names are looked up through hash tables made once here, not by a walk of the board's
    // lists for each row: the first of a name wins, as a search from the front would find it.
    std::unordered_map<std::string_view, int> componentRow;
    // The keys are views of the board's own strings, so these tables stay local to the call and
    // the board must not change while they are in use.
    componentRow.reserve(board.components.size());
    for (size_t i = 0; i < board.components.size(); ++i) {
        componentRow.emplace(board.components[i].refdes, static_cast<int>(i));
    }
    std::unordered_map<std::string_view, int> partTypeOf;
    partTypeOf.reserve(board.partTypes.size());
    for (size_t i = 0; i < board.partTypes.size(); ++i) {
        partTypeOf.emplace(board.partTypes[i].name, static_cast<int>(i));
    }
    std::unordered_map<std::string_view, int> placementOf;
    placementOf.reserve(board.placements.size());
    for (size_t i = 0; i < board.placements.size(); ++i) {
        placementOf.emplace(board.placements[i].refdes, static_cast<int>(i));
    }

    placementOf_.assign(board.components.size(), -1);
    firstPinRow_.clear();
    firstPinRow_.reserve(board.components.size() + 1);
    pinRows_.clear();
    for (size_t i = 0; i < board.components.size(); ++i) {
        const designdata::Component& c = board.components[i];
        if (auto at = placementOf.find(c.refdes); at != placementOf.end()) {
            placementOf_[i] = at->second;
        }
        firstPinRow_.push_back(static_cast<int>(pinRows_.size()));
        // The pins of the part type of the first component of that name, as the application
        // lists them.
        const designdata::Component& named = board.components[componentRow[c.refdes]];
        // A component whose part type is not on the board gets no pin rows.
        if (auto type = partTypeOf.find(named.partType); type != partTypeOf.end()) {
            int count = pinCount(board.partTypes[type->second]);
            for (int p = 0; p < count; ++p) {
                pinRows_.push_back({static_cast<int>(i), type->second, p, -1});
            }
        }
    }
    // The extra entry gives the last component's rows an end. Components with 2, 0 and 3 pins give
    // 0, 2, 2, 5: component i owns the rows from entry i up to, but not including, entry i + 1,
    // and equal neighbours mean it has none.
    firstPinRow_.push_back(static_cast<int>(pinRows_.size()));
    for (size_t n = 0; n < board.nets.size(); ++n) {
        for (const designdata::PinRef& ref : board.nets[n].pins) {
            auto c = componentRow.find(ref.refdes);
            // The second test is needed before pinRows_ is indexed below: for a component without
            // rows the first row belongs to a later component or lies past the end.
            if (c == componentRow.end() || firstPinRow_[c->second] == firstPinRow_[c->second + 1]) {
                continue;
            }
            // The pointer stays good because pinRows_ no longer grows. The place is sought in the
            // same part type that set the number of rows, so it stays within this component's
            // rows: with the first row at 10, place 4 is row 14.
            PinRow* first = &pinRows_[firstPinRow_[c->second]];
            int place = pinPlace(board.partTypes[first->partType], ref.pin);
            // A pin listed in two nets keeps the first one.
            if (place >= 0 && first[place].net < 0) {
                first[place].net = static_cast<int>(n);
            }
        }
    }
}

void LayoutToolWindow::readTool() {
    boardwright::Application* application = host_.running();
    std::shared_ptr<boardwright::Document> document = this->document();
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
    // The message is set only by place(), so it stays under the header through later looks until
    // the next Place or Unplace.
    if (!problem_.isEmpty()) {
        header_->setText(header_->text() + QLatin1Char('\n') + problem_);
    }
    showTitle(QStringLiteral("Boardwright (simulated)"),
              !document                ? QString()
              : document->path.empty() ? QStringLiteral("(untitled)")
                                       : QFileInfo(qs(document->path)).fileName());

    // True when the active document is another one than at the last look, including when a board
    // appears or goes away.
    const bool fresh = document.get() != shown_;
    std::vector<int> components;
    std::vector<int> nets;
    std::vector<int> pins;
    if (document) {
        const designdata::AsciiDesign& board = document->board;
        index(board);
        const boardwright::Selection& s = document->selection;
        std::unordered_map<std::string_view, int> componentRow;
        // Selected pins need this table too, since a pin is found through its component. With
        // neither selected, the table is not built.
        if (!s.components.empty() || !s.pins.empty()) {
            componentRow.reserve(board.components.size());
            for (size_t i = 0; i < board.components.size(); ++i) {
                componentRow.emplace(board.components[i].refdes, static_cast<int>(i));
            }
        }
        for (const std::string& name : s.components) {
            // A selected name that is not on the board is passed over.
            if (auto row = componentRow.find(name); row != componentRow.end()) {
                components.push_back(row->second);
            }
        }
        if (!s.nets.empty()) {
            std::unordered_map<std::string_view, int> netRow;
            netRow.reserve(board.nets.size());
            for (size_t i = 0; i < board.nets.size(); ++i) {
                netRow.emplace(board.nets[i].name, static_cast<int>(i));
            }
            for (const std::string& name : s.nets) {
                if (auto row = netRow.find(name); row != netRow.end()) {
                    nets.push_back(row->second);
                }
            }
        }
        for (const std::string& name : s.pins) {
            std::optional<designdata::PinRef> ref = designdata::parsePinRef(name);
            // A name that does not parse is treated like an unknown component, so ref is not
            // followed below unless it holds a value.
            auto c = ref ? componentRow.find(ref->refdes) : componentRow.end();
            if (c == componentRow.end() || firstPinRow_[c->second] == firstPinRow_[c->second + 1]) {
                continue;
            }
            const int first = firstPinRow_[c->second];
            // All rows of a component share one part type, so its first row tells which to search.
            int place = pinPlace(board.partTypes[pinRows_[first].partType], ref->pin);
            if (place >= 0) {
                pins.push_back(first + place);
            }
        }
        // A selection made elsewhere (a cross-probe, say) is brought into view: its first
        // object's row.
        if (!fresh && !pickedHere_ && s != shownSelection_) {
            if (!components.empty()) {
                bringIntoView(components_, components.front());
            } else if (!nets.empty()) {
                bringIntoView(nets_, nets.front());
            } else if (!pins.empty()) {
                bringIntoView(pins_, pins.front());
            }
        }
        // Remembered so that further looks at the same selection leave the user's scrolling alone.
        // The rows are sorted only now, because the scrolling above needs the selection's own
        // first object, not the lowest row.
        shownSelection_ = s;
        tidy(components);
        tidy(nets);
        tidy(pins);
    } else {
        // The pin table's row count is taken from pinRows_ below, so it has to be empty when there
        // is no board.
        placementOf_.clear();
        firstPinRow_.clear();
        pinRows_.clear();
        shownSelection_ = {};
    }
    // The mark counts for one look; left set, it would keep the next selection made elsewhere from
    // being scrolled to.
    pickedHere_ = false;
    shown_ = document.get();
    const int componentRows = document ? static_cast<int>(document->board.components.size()) : 0;
    const int netRows = document ? static_cast<int>(document->board.nets.size()) : 0;
    showRows(components_, componentRows, fresh, components);
    showRows(nets_, netRows, fresh, nets);
    showRows(pins_, static_cast<int>(pinRows_.size()), fresh, pins);
    place_->setEnabled(document != nullptr);
    unplace_->setEnabled(document != nullptr);
    save_->setEnabled(document != nullptr);
}

bool LayoutToolWindow::toolRunning() const {
    boardwright::Application* application = host_.running();
    return application && !application->gone;
}

// Needs a running application, as toolRunning() reports it, because the pointer is used without a
// test. When the question about changed boards returns false, the application is left running and
// false is returned.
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
    std::shared_ptr<boardwright::Document> document = this->document();
    // document() returns a board only from a running application, so application needs no test of
    // its own here.
    if (document) {
        boardwright::SaveBoardAsking(*application, *document);
    }
    refresh();
}

// Builds the selection from the marked rows of all three tables, whichever one was clicked, and
// hands it to the application as a user's selection. Rows beyond the board's present lists are
// left out.
void LayoutToolWindow::picked() {
    boardwright::Application* application = host_.running();
    std::shared_ptr<boardwright::Document> document = this->document();
    if (!document) {
        return;
    }
    const designdata::AsciiDesign& board = document->board;
    boardwright::Selection selection;
    for (int row : selectedRows(components_)) {
        if (row < static_cast<int>(board.components.size())) {
            selection.components.push_back(board.components[row].refdes);
        }
    }
    for (int row : selectedRows(nets_)) {
        if (row < static_cast<int>(board.nets.size())) {
            selection.nets.push_back(board.nets[row].name);
        }
    }
    for (int row : selectedRows(pins_)) {
        QString name = pinText(row, 0);
        if (!name.isEmpty()) {
            selection.pins.push_back(name.toStdString());
        }
    }
    // Set before the call, since the look that follows reads the mark to decide against scrolling.
    pickedHere_ = true;
    // The board's SelectionChange brings the window's look.
    application->userSelect(selection);
}

void LayoutToolWindow::place(bool on) {
    boardwright::Application* application = host_.running();
    std::shared_ptr<boardwright::Document> document = this->document();
    if (!document) {
        return;
    }
    // The names are copied before the first change, so the loop below does not depend on the
    // tables' rows or marks staying as they are while the board changes.
    std::vector<std::string> picked;
    for (int row : selectedRows(components_)) {
        if (row < static_cast<int>(document->board.components.size())) {
            picked.push_back(document->board.components[row].refdes);
        }
    }
    // The first slot used is the number of components already placed: with three on the board, the
    // next goes to slot 3, at x = 1600.
    int slot = 0;
    for (const designdata::Placement& p : document->board.placements) {
        slot += p.placed ? 1 : 0;
    }
    // Despite its name, this tests true when the call succeeded, and holds an error when it was
    // refused.
    designdata::Result<void> refused;
    for (const std::string& refdes : picked) {
        // Looked up anew for each name, as the calls before may have changed the placements. A
        // component already in the wanted state is skipped, so Place does not move one that is on
        // the board.
        const designdata::Placement* now = designdata::findPlacement(document->board, refdes);
        bool placed = now && now->placed;
        if (on && !placed) {
            refused =
                application->placeComponent(*document, refdes, kFirstSlotX + kSlotPitch * slot,
                                            kSlotY, designdata::Side::Top, 0);
            // A refused component uses up no slot; the next one is tried at the same spot.
            slot += refused ? 1 : 0;
        } else if (!on && placed) {
            refused = application->unplaceComponent(*document, refdes);
        }
    }
    problem_ = refused ? QString() : qs(refused.error());
    refresh();
}

}  // namespace qv::simwindows
