#pragma once
// A main window for tests of the sheet and page models: it records what the core asks of it
// and says which page windows exist.

#include <optional>
#include <set>
#include <vector>

#include "app/MainWindow.h"

namespace qv::test {

class FakeMainWindow : public app::MainWindow {
  public:
    void modelChanged() override { ++changes; }
    void activatePage(app::Page page) override { activated.push_back(page); }
    bool pageHasWindow(app::Page page) const override { return pagesWithWindow.count(page) != 0; }
    std::optional<app::WindowRect> normalRect() const override { return rect; }
    void moveTo(long left, long top) override { moves.push_back({left, top}); }

    int changes = 0;
    std::vector<app::Page> activated;
    std::set<app::Page> pagesWithWindow;
    std::optional<app::WindowRect> rect;
    std::vector<std::pair<long, long>> moves;
};

}  // namespace qv::test
