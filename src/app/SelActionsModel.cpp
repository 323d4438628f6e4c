#include "app/SelActionsModel.h"

#include "app/CQuorvaneApp.h"

namespace qv::app {
namespace {

void fill(ListBoxModel& list, const std::vector<std::string>& lines) {
    list.clear();
    for (const std::string& line : lines) {
        list.add(line);
    }
}

}  // namespace

void SelActionsModel::showSchematicLines(const std::vector<std::string>& lines) {
    fill(viewDrawSelections, lines);
    app_.notifyModelChanged();
}

void SelActionsModel::showLayoutLines(const std::vector<std::string>& lines) {
    fill(boardwrightSelections, lines);
    app_.notifyModelChanged();
}

}  // namespace qv::app
