// Cross-probing with the two tools as programs of their own, on a bus of the test's own: the
// application object here, the schematic editor and the layout application in two more
// processes. A selection made in the layout application reaches the schematic editor through
// this process while the call that made it is still waiting, and the editor's own Select events
// that it causes meanwhile are turned away as in one process.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "automation/DispatchDriver.h"
#include "automation/Runtime.h"
#include "boardwright/BoardwrightIds.h"
#include "shell/AppPaths.h"
#include "support/FakeDesktop.h"
#include "support/FakeMainWindow.h"
#include "viewdraw/ViewDrawIds.h"
#include "workspace/Workspace.h"

namespace qv::app {
namespace {

using automation::callMethod;
using automation::Dispatch;
using automation::getProperty;
using automation::Ptr;
namespace bw = boardwright;
namespace vd = viewdraw;

// Nets, components and pins: the objects the schematic client asks the selection for.
constexpr int32_t kEveryKind =
    (1 << vd::kTypeNet) | (1 << vd::kTypeComponent) | (1 << vd::kTypePin);

TEST(CrossProbeAcrossProcesses, ALayoutSelectionReachesTheSchematicEditorInItsProcess) {
    test::TempDir dir;
    const std::string folder = dir.file("ws");
    test::ToolRun init =
        test::runTool(test::builtProgram("qvflow"),
                      {"--workspace", folder, "init", "--project", QV_EXAMPLES_DIR "/logic-board"});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    // The board and the cross reference of a forward annotation.
    test::ToolRun forward =
        test::runTool(test::builtProgram("qvflow"),
                      {"--workspace", folder, "forward", "--create", "--library-parts"});
    ASSERT_EQ(forward.exitCode, 0) << forward.err;

    workspace::Workspace workspace;
    std::string error;
    ASSERT_TRUE(workspace.open(folder, &error, workspace::Hosting::Bus)) << error;
    shell::setSettingsFilePath(workspace.paths().settings);
    {
        test::FakeDesktop desktop;
        test::FakeMainWindow window;
        CQuorvaneApp app;
        SheetModel sheet{app};
        app.attachMainWindow(&window, &sheet);
        window.pagesWithWindow = {Page::Documents, Page::SelectionActions};
        sheet.initialize(window);
        sheet.documents().onLayoutConnect();
        sheet.documents().onSchematicConnect();
        ASSERT_EQ(app.layout().connected, 1);
        ASSERT_EQ(app.schematic().connected, 1);

        // An outside client's selection in the layout application: its SelectionChange comes
        // to this process while the Select call waits, and the pass it starts calls the
        // schematic editor's process from inside that event.
        Ptr<Dispatch> layout =
            automation::activeObjectTable().getActiveObject(bw::kClassId).query<Dispatch>();
        Ptr<Dispatch> document = getProperty(layout, bw::app::kActiveDocument).asObject();
        Ptr<Dispatch> components =
            callMethod(document, bw::document::kComponents, false).asObject();
        ASSERT_GT(getProperty(components, bw::collection::kCount).asLong(), 0);
        std::string first =
            getProperty(getProperty(components, bw::collection::kItem, 1).asObject(),
                        bw::kObjectName)
                .asString();
        callMethod(document, bw::document::kSelect, bw::kKindComponent, first, true);

        Ptr<Dispatch> editor =
            automation::activeObjectTable().getActiveObject(vd::kClassId).query<Dispatch>();
        Ptr<Dispatch> view = getProperty(editor, vd::app::kActiveView).asObject();
        // Every kind of object, as the schematic client asks for the selection.
        Ptr<Dispatch> selection = callMethod(view, vd::view::kSelection, kEveryKind, 1).asObject();
        EXPECT_GT(getProperty(selection, vd::collection::kCount).asLong(), 0) << first;
        // What the pass listed on the Selection Actions page.
        EXPECT_EQ(sheet.selectionActions().boardwrightSelections.lines(),
                  std::vector<std::string>{"Comp: " + first});

        sheet.destroy();
        app.attachMainWindow(nullptr, nullptr);
    }
    shell::setSettingsFilePath({});
    EXPECT_TRUE(workspace.stopStartedTools());
    workspace.close();
}

}  // namespace
}  // namespace qv::app
