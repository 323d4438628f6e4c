/*
 * Keeps at most one simulated editor alive and makes it known to automation clients. The factory
 * that install() registers and direct callers both go through start(), which ends the old editor,
 * makes the new one and announces it; stop() undoes that. A cookie of 0 means nothing is
 * registered, so stop() and uninstall() can be repeated.
 */
#include "viewdraw/ViewDrawHost.h"

#include "automation/Runtime.h"
#include "platform/Registry.h"

namespace qv::viewdraw {

ViewDrawHost::ViewDrawHost() = default;

ViewDrawHost::~ViewDrawHost() {
    // The editor ends while the listeners are still there to be told, and the factory, which
    // captures this host, is revoked before the host's members are destroyed.
    stop();
    uninstall();
}

bool ViewDrawHost::install(const std::string& programPath) {
    if (!automation::classRegistry().registerServer(kProgId, kClassId, programPath)) {
        return false;
    }
    // A second install() writes the registry entries again but keeps the one factory.
    if (factoryCookie_ == 0) {
        factoryCookie_ = automation::classRegistry().registerFactory(
            kClassId, [this]() -> automation::Ptr<automation::Unknown> {
                return automation::Ptr<automation::Unknown>(start().application().get());
            });
    }
    return true;
}

void ViewDrawHost::uninstall() {
    if (factoryCookie_ != 0) {
        automation::classRegistry().revokeFactory(factoryCookie_);
        factoryCookie_ = 0;
    }
}

Editor& ViewDrawHost::start() {
    stop();
    platform::Registry registry;
    std::string projectDir = registry.read(kProjectKey, kProjectValue).value_or("");
    editor_ = std::make_unique<Editor>(projectDir);
    activeCookie_ = automation::activeObjectTable().registerActiveObject(
        kClassId, automation::Ptr<automation::Unknown>(editor_->application().get()));
    // An editor that quits is no longer found running.
    editor_->onShutdown = [this] {
        // Zeroing the cookie keeps a later stop() from revoking the same registration twice.
        if (activeCookie_ != 0) {
            automation::activeObjectTable().revokeActiveObject(activeCookie_);
            activeCookie_ = 0;
        }
    };
    editor_->changed = [this] { tellChange(); };
    tellChange();
    return *editor_;
}

void ViewDrawHost::stop() {
    if (activeCookie_ != 0) {
        automation::activeObjectTable().revokeActiveObject(activeCookie_);
        activeCookie_ = 0;
    }
    if (editor_) {
        editor_.reset();
        tellChange();
    }
}

int ViewDrawHost::addChangeListener(std::function<void()> listener) {
    listeners_.emplace(nextListener_, std::move(listener));
    return nextListener_++;
}

void ViewDrawHost::removeChangeListener(int id) {
    listeners_.erase(id);
}

void ViewDrawHost::tellChange() {
    for (const auto& [id, listener] : listeners_) {
        listener();
    }
}

}  // namespace qv::viewdraw
