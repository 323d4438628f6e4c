#pragma once
// A main window for tests of the sheet and page models: it records what the core asks of it
// and says which page windows exist. The options dialogs run the test's script: it may change
// the model's controls and press OK (call ok()); returning false is Cancel.

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/AnnotationDialogs.h"
#include "app/MainWindow.h"

namespace qv::test {

class FakeMainWindow : public app::MainWindow {
  public:
    void modelChanged() override { ++changes; }
    void activatePage(app::Page page) override { activated.push_back(page); }
    bool pageHasWindow(app::Page page) const override { return pagesWithWindow.count(page) != 0; }
    std::optional<app::WindowRect> normalRect() const override { return rect; }
    void moveTo(long left, long top) override { moves.push_back({left, top}); }
    bool runForwardDialog(app::ForwardDialogModel& model) override {
        ++forwardDialogs;
        return forwardScript ? forwardScript(model) : false;
    }
    bool runBackwardDialog(app::BackwardDialogModel& model) override {
        ++backwardDialogs;
        return backwardScript ? backwardScript(model) : false;
    }

    int changes = 0;
    std::vector<app::Page> activated;
    std::set<app::Page> pagesWithWindow;
    std::optional<app::WindowRect> rect;
    std::vector<std::pair<long, long>> moves;
    int forwardDialogs = 0;
    int backwardDialogs = 0;
    std::function<bool(app::ForwardDialogModel&)> forwardScript;
    std::function<bool(app::BackwardDialogModel&)> backwardScript;
};

}  // namespace qv::test
