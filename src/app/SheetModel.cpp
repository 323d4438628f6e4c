/*
 * Tracks which tabs exist and what the connection line says, and ties both to the state of the two
 * tool clients. initialize() must come first, since it supplies the window that the position and
 * connection code need. updateConnectionState() then adds or removes the last two pages as the
 * connections and the cross reference change. destroy() disconnects, stores the position and lets
 * go of the window.
 */
#include "app/SheetModel.h"

#include <algorithm>
#include <cstdio>

#include "app/CQuorvaneApp.h"
#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "platform/Assert.h"
#include "platform/Profile.h"
#include "schematic_client/VDClient.h"
#include "shell/AppPaths.h"
#include "shell/StatusLine.h"

namespace qv::app {
namespace {

constexpr std::string_view kDialogSection = "Dialog_Parameters";
constexpr std::string_view kRectangleKey = "Dialog_Normal_Rectangle";
// The remembered rectangle is read into a buffer of this many characters.
constexpr std::size_t kRectangleMax = 255;

}  // namespace

SheetModel::SheetModel(CQuorvaneApp& app)
    : app_(app), documents_(app), library_(app), selectionActions_(app), placement_(app) {}

SheetModel::~SheetModel() = default;

bool SheetModel::hasPage(Page page) const {
    return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
}

// The range is inclusive at both ends, and a first greater than last writes nothing. Out of range
// positions are refused before they can index the arrays.
void SheetModel::setTabLabels(int first, int last) {
    if (!QV_REQUIRE(first >= 0 && first <= 3 && last >= 0 && last <= 3)) {
        return;
    }
    for (int i = first; i <= last; ++i) {
        tabText_[i] = kTabLabels[i];
    }
}

const std::string& SheetModel::statusLine() const {
    return shell::StatusText();
}

void SheetModel::initialize(MainWindow& window) {
    // Stored before anything else because restorePosition() uses it unchecked and
    // updateConnectionState() gives up without it.
    window_ = &window;
    // Set before the connections are made, so this assignment cannot wipe out pages that a
    // connection adds.
    pages_ = {Page::Documents, Page::Library};
    documents_.initialize();
    library_.initialize();
    setTabLabels(0, 1);
    restorePosition();
    // As the two Connect clicks, the layout application first.
    if (app_.commandLine().connectLayoutAtStart) {
        documents_.onLayoutConnect();
    }
    if (app_.commandLine().connectSchematicAtStart) {
        documents_.onSchematicConnect();
    }
    app_.notifyModelChanged();
}

void SheetModel::restorePosition() {
    platform::Profile settings(shell::settingsFilePath());
    std::string text = settings.getString(kDialogSection, kRectangleKey, "");
    // No stored text, or one that is too long, leaves the window where it is.
    if (text.empty() || text.size() > kRectangleMax) {
        return;
    }
    unsigned long left = 0;
    unsigned long top = 0;
    // Two numbers are enough: "120 80 900 700" moves the corner to 120, 80 and the rest is not
    // read. Negative corners survive the unsigned text: with a 32-bit long, -8 is stored as
    // 4294967288 and the cast below turns it back into -8.
    if (std::sscanf(text.c_str(), "%lu %lu", &left, &top) == 2) {
        // Only the corner is taken: the window keeps its own size.
        window_->moveTo(static_cast<long>(left), static_cast<long>(top));
    }
}

void SheetModel::updateConnectionState() {
    if (!QV_REQUIRE(window_ != nullptr)) {
        return;
    }
    bool layout = app_.layoutConnected();
    bool schematic = app_.schematic().connected == 1;
    if (layout && schematic) {
        connectionLine_ = "Connected with Boardwright and ViewDraw";
    } else if (layout) {
        connectionLine_ = "Connected with Boardwright";
    } else if (schematic) {
        connectionLine_ = "Connected with ViewDraw";
    } else {
        connectionLine_.clear();
    }
    // The cross-probing pages need a loaded cross reference as well.
    bool both = layout && schematic && app_.crossTable().isLoaded() != 0;
    // Relies on Documents and Library holding the first two places; whatever follows them is
    // removed together.
    if (!both && pages_.size() > 2) {
        pages_.erase(pages_.begin() + 2, pages_.end());
    }
    // The size test keeps repeated calls from adding the two pages twice.
    if (both && pages_.size() <= 2) {
        pages_.push_back(Page::SelectionActions);
        pages_.push_back(Page::ComponentPlacement);
        setTabLabels(2, 3);
    }
    app_.notifyModelChanged();
}

void SheetModel::destroy() {
    layout_client::BWRTClient& layout = app_.layout();
    if (layout.connected == 1) {
        layout.disconnect();
        layout.connected = 0;
    }
    schematic_client::VDClient& schematic = app_.schematic();
    if (schematic.connected == 1) {
        schematic.disconnect(1);
        schematic.connected = 0;
    }
    if (window_) {
        if (std::optional<WindowRect> rect = window_->normalRect()) {
            // Large enough for four 64-bit values: 4 times 20 digits, three spaces and the
            // terminator make 84 characters.
            char text[96];
            std::snprintf(
                text, sizeof text, "%lu %lu %lu %lu", static_cast<unsigned long>(rect->left),
                static_cast<unsigned long>(rect->top), static_cast<unsigned long>(rect->right),
                static_cast<unsigned long>(rect->bottom));
            // Reached only when the window reports a rectangle; otherwise the position stored
            // earlier stays.
            platform::Profile(shell::settingsFilePath()).write(kDialogSection, kRectangleKey, text);
        }
    }
    // From here on updateConnectionState() returns early, and a second destroy() stores nothing.
    window_ = nullptr;
}

}  // namespace qv::app
