#pragma once
// The status line of the main window: long operations write their progress there. The text is
// kept here so that the sheet model can show it and tests can read it; the window that shows
// the line listens for changes.

#include <functional>
#include <string>
#include <string_view>

namespace qv::shell {

// Writes `text` into the status line; an empty text clears it.
void SetStatusText(std::string_view text);

// What the status line shows now.
const std::string& StatusText();

// Called with the new text after every change; returns the previous listener.
using StatusListener = std::function<void(const std::string& text)>;
StatusListener SetStatusListener(StatusListener listener);

}  // namespace qv::shell
