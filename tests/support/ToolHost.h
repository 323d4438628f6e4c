#pragma once
// Both clients with what the workflows need of the application, for tests below the
// application object: the hosts do nothing but keep the cross reference table, and the
// outside tools' settings are plain fields a test sets.

#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/LayoutHost.h"
#include "schematic_client/SchematicHost.h"
#include "schematic_client/VDClient.h"
#include "workflows/WorkflowHost.h"

namespace qv::test {

class ToolHost : public schematic_client::SchematicHost,
                 public layout_client::LayoutHost,
                 public workflows::WorkflowHost {
  public:
    schematic_client::VDClient& schematic() override { return vd; }
    layout_client::BWRTClient& layout() override { return bw; }
    workflows::OutsideToolSettings outsideToolSettings() const override { return settings; }

    crossprobe::CrossTable& crossTable() override { return table; }
    int schematicSelectionInProgress() const override { return 0; }
    void setSchematicSelectionInProgress(int) override {}
    int layoutSelectionInProgress() const override { return 0; }
    int placementSelectionInProgress() const override { return 0; }
    bool schematicConnected() const override { return vd.connected == 1; }
    bool selectionActionsHasWindow() const override { return false; }
    void showSchematicSelection(const std::vector<std::string>&) override {}
    void showLayoutSelection(const std::vector<std::string>&) override {}
    bool componentPlacementHasWindow() const override { return false; }
    void schematicSelectionChanged(int) override {}
    void layoutSelectionChanged() override {}
    void layoutPositionsChanged() override {}
    void layoutDocumentSaved(const std::string&) override {}
    void schematicEditorGone() override {}
    void layoutApplicationGone() override {}

    crossprobe::CrossTable table;
    workflows::OutsideToolSettings settings;
    schematic_client::VDClient vd{*this};
    layout_client::BWRTClient bw{*this};
};

}  // namespace qv::test
