#pragma once
// The Selection Actions page: the two tools' selections side by side and the two switches of
// selection passing.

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

    // The lists filled anew; they sort the lines themselves.
    void showSchematicLines(const std::vector<std::string>& lines);
    void showLayoutLines(const std::vector<std::string>& lines);

  private:
    CQuorvaneApp& app_;
};

}  // namespace qv::app
