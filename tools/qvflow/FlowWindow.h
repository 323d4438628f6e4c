#pragma once
// The main window qvflow runs the sheet in: no pages to show, and options dialogs that take
// the command line's choices. Each dialog starts as the program's would (its model initialised
// from the settings, "Create PCB" forced when there is no board to update), then every choice
// given on the command line is made as a click would make it, and OK is pressed. A choice the
// dialog does not offer is not forced: the dialog is cancelled and the reason kept.

#include <iosfwd>
#include <string>

#include "FlowCommandLine.h"
#include "app/MainWindow.h"

namespace qv::qvflow {

class FlowWindow : public app::MainWindow {
  public:
    FlowWindow(const FlowRequest& request, std::ostream& err) : request_(request), err_(&err) {}

    void modelChanged() override {}
    void activatePage(app::Page) override {}
    bool pageHasWindow(app::Page) const override { return false; }
    std::optional<app::WindowRect> normalRect() const override { return std::nullopt; }
    void moveTo(long, long) override {}

    bool runForwardDialog(app::ForwardDialogModel& model) override;
    bool runBackwardDialog(app::BackwardDialogModel& model) override;

    // Why a dialog was cancelled instead of confirmed; empty when none was.
    const std::string& refusal() const { return refusal_; }

  private:
    bool refuse(std::string why);
    // "Parts, Netlist, Attributes", then "Design Rules", as clicks would set them; both
    // dialogs have the two boxes and the rule between them. False (the reason kept) when
    // "Design Rules" is asked for while the dialog does not offer it.
    template <class Dialog>
    bool setNetlistAndRules(Dialog& model);

    const FlowRequest& request_;
    std::ostream* err_;
    std::string refusal_;
};

}  // namespace qv::qvflow
