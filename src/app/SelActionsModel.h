#pragma once
// The Selection Actions page: the two tools' selections side by side, the two switches of
// selection passing, and picking objects from either list.

#include <string>
#include <vector>

#include "app/ListBoxModel.h"

namespace qv::app {

class CQuorvaneApp;

class SelActionsModel {
  public:
    explicit SelActionsModel(CQuorvaneApp& app) : app_(app) {}

    ListBoxModel viewDrawSelections;     // "ViewDraw Selections"
    ListBoxModel boardwrightSelections;  // "Boardwright Selections"
    bool viewDrawToBoardwright = true;   // "ViewDraw to Boardwright"
    bool boardwrightToViewDraw = true;   // "Boardwright to ViewDraw"

    // Each time the page is shown: the switches from the settings and both tools' selections
    // read and listed.
    void activate();
    // The two check boxes: the settings change at once.
    void onViewDrawToBoardwright(bool checked);
    void onBoardwrightToViewDraw(bool checked);
    // The user changed the selection of "Boardwright Selections": the schematic counterparts
    // are marked in the other list. No tool is called.
    void onBoardwrightSelectionChange();
    // The user changed the selection of "ViewDraw Selections": the layout counterparts are
    // marked, the line clicked last is brought up in the schematic editor, and every listed
    // object is selected there again.
    void onViewDrawSelectionChange();

    // The lists filled anew; they sort the lines themselves.
    void showSchematicLines(const std::vector<std::string>& lines);
    void showLayoutLines(const std::vector<std::string>& lines);

  private:
    CQuorvaneApp& app_;
};

}  // namespace qv::app
