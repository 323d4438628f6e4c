#pragma once
// What Qt expects of the environment a desktop session gives it, provided where the program
// runs without one (over ssh, in a container, unattended on the offscreen platform), so that
// Qt neither complains nor falls back on shared folders.

namespace qv::gui {

// Before the application object: when $XDG_RUNTIME_DIR is not set, points it at a private
// folder of this user (mode 0700), as a login session would.
void PrepareRuntimeFolder();

// Drops the one warning a platform without a window manager (offscreen, minimal) gives each
// time a window's size limits are set as it shows ("This plugin does not support
// propagateSizeHints()"): message boxes, file prompts and every window with a layout do so,
// and the limits mean nothing there. Every other message passes on unchanged.
void IgnoreSizeHintWarnings();

}  // namespace qv::gui
