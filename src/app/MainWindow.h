#pragma once
// What the core asks of the window that shows the main sheet: the front end implements it,
// tests use a recording fake, and a program without a window has none. The sheet's state
// itself (pages, connection line, status line) and every page's state live in the models.

#include <optional>

namespace qv::app {

class ForwardDialogModel;
class BackwardDialogModel;

// The pages of the main sheet, numbered by their tab label.
enum class Page : int {
    Documents = 0,
    Library = 1,
    SelectionActions = 2,
    ComponentPlacement = 3,
};

// The window's normal (restored) rectangle, in screen pixels.
struct WindowRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

class MainWindow {
  public:
    virtual ~MainWindow() = default;

    // The sheet or one of its pages changed: show the models again.
    virtual void modelChanged() = 0;
    // Makes `page` the active tab (its activation runs as when the user picks it).
    virtual void activatePage(Page page) = 0;
    // Whether the window of `page` exists now.
    virtual bool pageHasWindow(Page page) const = 0;

    // The normal rectangle, and moving the window's top left corner while keeping its size.
    virtual std::optional<WindowRect> normalRect() const = 0;
    virtual void moveTo(long left, long top) = 0;

    // The two options dialogs, modal. Their OK calls the model's ok(), which runs the
    // workflow; true when the dialog closed that way, false when it was cancelled.
    virtual bool runForwardDialog(ForwardDialogModel& model) = 0;
    virtual bool runBackwardDialog(BackwardDialogModel& model) = 0;
};

}  // namespace qv::app
