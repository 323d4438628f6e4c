#pragma once
// A whole simulated world for the annotation commands, as a user has it: a workspace whose
// schematic editor has design "top" open (the design of NetlisterWorld), whose layout
// application has the empty board boards/top.pcb open, and whose layout installation lists
// one empty library "parts" for the library parts step. The program's settings file, the
// layout configuration file and the configuration file of the netlisters are the workspace's.
// The real netlisters and ECO generator run, found beside the test program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "boardwright/Application.h"
#include "libdb/LibrarySet.h"
#include "shell/AppPaths.h"
#include "shell/LayoutConfiguration.h"
#include "support/NetlisterWorld.h"
#include "viewdraw/Editor.h"
#include "workspace/Workspace.h"

namespace qv::test {

class AnnotationWorld {
  public:
    AnnotationWorld() {
        const std::string source = dir.file("source");
        WriteNetlisterProject(source);
        std::string error;
        if (!workspace::createWorkspace(dir.file("world"), {source, "top", QV_BOARDWRIGHT_MDB},
                                        &error) ||
            !workspace.open(dir.file("world"), &error)) {
            ADD_FAILURE() << error;
            return;
        }
        const workspace::WorkspacePaths& p = workspace.paths();
        project = p.project;
        board = p.boards + "/top.pcb";
        configuration = project + "/forward.cfg";
        library = p.libDir + "/parts";
        shell::setSettingsFilePath(p.settings);
        shell::setLayoutConfigurationPath(p.layoutConfiguration);
        libdb::LibrarySet set;
        set.LoadLibraryList();
        if (set.CreateLibrary("parts", p.libDir + "/") != 0) {
            ADD_FAILURE() << "cannot make the library " << library;
        }
        set.CloseAllLibraries();
    }

    ~AnnotationWorld() {
        shell::setSettingsFilePath({});
        shell::setLayoutConfigurationPath({});
        shell::setNetlistConfigurationPath({});
    }

    boardwright::Application& layoutApp() { return *workspace.layoutHost().running(); }
    viewdraw::Editor& editor() { return *workspace.schematicHost().running(); }
    // The open board as the layout application holds it.
    designdata::AsciiDesign& boardDesign() { return layoutApp().activeDocument()->board; }

    // Replaces sheet `number` of the design on disk and has the editor read it again, as a
    // user's edit in the editor would leave it.
    void editSheet(int number, const std::string& text) {
        writeFile(project + "/SCH/top." + std::to_string(number), text);
        EXPECT_TRUE(editor().reloadSheet(*editor().activeDocument(), number));
    }

    std::string file(const std::string& name) const { return project + "/" + name; }

    TempDir dir;
    workspace::Workspace workspace;
    std::string project;
    std::string board;
    std::string configuration;
    std::string library;  // folder followed by name, as the Library page names it
};

}  // namespace qv::test
