// The steps the annotation workflows share, where they meet a user's files: a schematic the
// editor refuses to save, and no layout design to work on. The user is told in words.

#include "workflows/AnnotationSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Assert.h"
#include "support/FakeDesktop.h"
#include "support/SchematicWorld.h"
#include "support/ToolHost.h"
#include "viewdraw/Editor.h"

namespace qv::workflows {
namespace {

// A sheet the user protected: the save fails with message 117 and, on the next line, the
// editor's reason naming the sheet; the run would stop there.
TEST(AnnotationSteps, ASchematicTheEditorCannotSaveIsNamedWithTheReason) {
    namespace fs = std::filesystem;
    test::SchematicWorld world;
    test::FakeDesktop desktop;
    test::ToolHost host;
    viewdraw::Editor& editor = world.startEditor();
    ASSERT_EQ(host.vd.connect(), 1);
    desktop.boxes.clear();
    const std::string sheet = world.project + "/SCH/top.2";
    fs::permissions(sheet, fs::perms::owner_write, fs::perm_options::remove);
    editor.activeDocument()->modified = true;

    EXPECT_FALSE(SaveSchematic(host.vd));
    EXPECT_EQ(desktop.texts(), std::vector<std::string>{
                                   "Could not save ViewDraw design \"" + host.vd.schematicPath +
                                   "\"\n" + sheet + ": cannot be written (the file is read-only)"});
    fs::permissions(sheet, fs::perms::owner_write, fs::perm_options::add);
    desktop.boxes.clear();
    EXPECT_TRUE(SaveSchematic(host.vd));
    EXPECT_TRUE(desktop.boxes.empty());
    host.vd.disconnect(1);
}

TEST(AnnotationSteps, NoLayoutDesignIsToldInWords) {
    test::FakeDesktop desktop;
    test::ToolHost host;
    std::vector<std::string> reports;
    platform::AssertHook previous =
        platform::setAssertHook([&](const std::string& line) { reports.push_back(line); });
    EXPECT_FALSE(ActiveLayoutDocument(host.bw));
    platform::setAssertHook(previous);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(desktop.texts(), std::vector<std::string>{"Boardwright is not connected."});
}

}  // namespace
}  // namespace qv::workflows
