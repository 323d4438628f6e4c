#include "workflows/AnnotationSteps.h"

#include "automation/AutomationError.h"
#include "automation/DispatchDriver.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "platform/Assert.h"
#include "schematic_client/VDClient.h"
#include "shell/ProgressIndicator.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::workflows {
namespace {

namespace bw = layout_client::bw;
using automation::Dispatch;
using automation::Ptr;

bool importInto(layout_client::BWRTClient& layout, const Ptr<Dispatch>& document,
                automation::DispId method, const std::string& path) {
    try {
        return automation::callMethod(document, method, path).asLong() != 0;
    } catch (const automation::AutomationError& error) {
        layout.reportOleException(error);
        return false;
    }
}

}  // namespace

void ProgressSteps::running(int row) {
    indicator_.setRowPicture(row, shell::kBitmapStepRunning);
}

void ProgressSteps::done(int row) {
    indicator_.setRowPicture(row, shell::kBitmapStepDone);
}

bool SaveSchematic(schematic_client::VDClient& schematic) {
    if (schematic.saveDesign() != 0) {
        return true;
    }
    shell::ShowMessage(shell::kStrCannotSaveDesign, shell::kMsgWarning,
                       schematic.schematicPath.c_str());
    return false;
}

Ptr<Dispatch> ActiveLayoutDocument(layout_client::BWRTClient& layout) {
    if (!QV_REQUIRE(layout.connected)) {
        return {};
    }
    Ptr<Dispatch> document;
    try {
        document = layout.application().getObject(bw::kAppActiveDocument);
    } catch (const automation::AutomationError& error) {
        layout.reportOleException(error);
    }
    QV_REQUIRE(document);
    return document;
}

bool ImportAsciiInto(layout_client::BWRTClient& layout, const Ptr<Dispatch>& document,
                     const std::string& path) {
    return importInto(layout, document, bw::kDocImportAscii, path);
}

bool ImportEcoInto(layout_client::BWRTClient& layout, const Ptr<Dispatch>& document,
                   const std::string& path) {
    return importInto(layout, document, bw::kDocImportEco, path);
}

}  // namespace qv::workflows
