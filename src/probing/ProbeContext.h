#pragma once
// What cross-probing needs of the application: both clients, the two settings that switch each
// direction on, and the re-entrancy guards. The application implements it.

namespace qv::schematic_client {
class VDClient;
}
namespace qv::layout_client {
class BWRTClient;
}

namespace qv::probing {

class ProbeContext {
  public:
    virtual ~ProbeContext() = default;

    virtual schematic_client::VDClient& schematic() = 0;
    virtual layout_client::BWRTClient& layout() = 0;

    // "PassSelectionFromViewDrawToBoardwright" and "PassSelectionFromBoardwrightToViewDraw".
    virtual int passSchematicToLayout() const = 0;
    virtual int passLayoutToSchematic() const = 0;

    virtual int schematicSelectionInProgress() const = 0;
    virtual void setSchematicSelectionInProgress(int value) = 0;
    virtual int layoutSelectionInProgress() const = 0;
    virtual void setLayoutSelectionInProgress(int value) = 0;
    virtual int placementSelectionInProgress() const = 0;
    virtual void setPlacementSelectionInProgress(int value) = 0;
};

}  // namespace qv::probing
