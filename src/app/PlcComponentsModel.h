#pragma once
// The Component Placement page: the layout application's placed or unplaced components beside
// their schematic instances, the instances kept selected in the schematic editor on request,
// and picking a component in either list to see its counterpart.

#include "app/ListBoxModel.h"

namespace qv::app {

class CQuorvaneApp;

class PlcComponentsModel {
  public:
    explicit PlcComponentsModel(CQuorvaneApp& app) : app_(app) {}

    // "Boardwright Components" (layout names, in natural order) and "ViewDraw Components"
    // (instance identifiers): line i of one stands beside line i of the other, an empty line
    // where a component has no instance or a further one.
    ListBoxModel viewDrawComponents;
    ListBoxModel boardwrightComponents;
    int shown = 2;                   // the radio buttons: 1 "Placed", 2 "Unplaced"
    bool selectInSchematic = false;  // "Select in Schematic"

    // Each time the page is shown: the controls from the settings, then the lists rebuilt.
    void activate();
    // A click on "Placed" (1) or "Unplaced" (2): the setting, and the lists rebuilt when it
    // changed.
    void onShowPlaced(int value);
    // A click on "Select in Schematic".
    void onSelectInSchematic(bool checked);
    // The lists read again from the layout application; with "Select in Schematic" checked the
    // listed instances are then selected in the schematic editor (unchecked, its selection is
    // left alone). Also run when components move on the board.
    void refresh();
    // The user changed the selection of "ViewDraw Components": the layout counterparts are
    // marked, and a single instance is brought up in the schematic editor.
    void onViewDrawSelectionChange();
    // The user changed the selection of "Boardwright Components": the instances are marked.
    void onBoardwrightSelectionChange();

  private:
    void applyHighlight(bool checked);

    CQuorvaneApp& app_;
};

}  // namespace qv::app
