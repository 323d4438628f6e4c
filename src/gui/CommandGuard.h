#pragma once
// Every handler of the window (a click forwarded to a page's model, a page shown, the window
// opened or closed) runs through RunHandler: an automation call that fails inside it ends the
// handler and is shown as an error message, and the program goes on. The failure is caught
// here, where the handler is called, because it must never reach Qt: its widget libraries are
// built without exception support, so nothing may unwind through them.

#include <functional>
#include <utility>

namespace qv::gui {

// Runs `handler`; false when an automation failure ended it (the failure has been shown).
bool RunHandler(const std::function<void()>& handler);

// A slot for connect() that runs `handler`, with the signal's arguments it takes, through
// RunHandler.
template <class Handler>
class Guarded {
  public:
    explicit Guarded(Handler handler) : handler_(std::move(handler)) {}

    // Offered only for the arguments the handler takes, so that connect() passes it as many
    // of the signal's arguments as it wants.
    template <class... Args>
    auto operator()(Args&&... args) const
        -> decltype(std::declval<const Handler&>()(std::forward<Args>(args)...), void()) {
        RunHandler([&] { handler_(std::forward<Args>(args)...); });
    }

  private:
    Handler handler_;
};

}  // namespace qv::gui
