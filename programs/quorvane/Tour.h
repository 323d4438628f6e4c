#pragma once
// The program's own walk through its commands on a demo workspace, for the manual: each page
// and tool window pictured on the way, the options dialogs, progress windows and messages
// pictured as they come (the desktop and the sheet run unattended meanwhile).
//
// It belongs to the program, not to the front end's library: it drives the simulated tools'
// windows as a person would.

#include <vector>

namespace qv::simwindows {
class ToolWindow;
}

namespace qv::gui {

class CQuorvaneDlg;
class ScreenshotTaker;

// Pictures of each tool window and of each page of the sheet as they are.
void TakePictures(ScreenshotTaker& taker, CQuorvaneDlg& sheet,
                  const std::vector<simwindows::ToolWindow*>& tools);

// Forward to PCB, a cross-probe from the layout application's window, the Component Placement
// page with a component placed, Compare Designs, Backward from PCB, and a new library asked
// for; each step pictured, its pictures named after it ("forward-options", "probe-viewdraw").
void RunTour(ScreenshotTaker& taker, CQuorvaneDlg& sheet,
             const std::vector<simwindows::ToolWindow*>& tools);

}  // namespace qv::gui
