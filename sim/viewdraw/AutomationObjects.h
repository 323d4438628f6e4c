#pragma once
// The automation objects of the simulated schematic editor. Each is a small view onto the
// editor's state, made when a client asks for it and gone when the client releases it; calls
// on an object whose document was closed, or on any object once the editor is gone, fail as
// they would with a real editor.

#include <memory>

#include "automation/Dispatch.h"
#include "automation/Ptr.h"

namespace qv::viewdraw {

class Editor;

// The editor its objects belong to, shared by all of them: the editor clears it when it goes,
// so that objects a client still holds stop answering instead of reaching a dead editor.
struct EditorLink {
    Editor* editor = nullptr;
};

// The application object, which also offers the editor's event connection point.
automation::Ptr<automation::Dispatch> makeApplicationObject(std::shared_ptr<EditorLink> link);

// Automation objects alive now, of every simulated editor.
int liveAutomationObjects();

}  // namespace qv::viewdraw
