/*
 * Keeps at most one simulated application alive and makes it reachable through the class registry
 * and the active object table. A client's request runs the factory, which goes through the same
 * start as a direct call and so replaces the application already running. The two cookies record
 * what is registered, with 0 for nothing, which lets revoking and uninstalling be repeated without
 * harm. Listeners hear of starts, stops and the application's own changes.
 */
#include "boardwright/BoardwrightHost.h"

#include "automation/Runtime.h"

namespace qv::boardwright {

BoardwrightHost::BoardwrightHost() = default;

BoardwrightHost::~BoardwrightHost() {
    stop();
    uninstall();
}

bool BoardwrightHost::install(const std::string& programPath) {
    if (!automation::classRegistry().registerServer(kProgId, kClassId, programPath)) {
        return false;
    }
    // Set even when the factory is already registered: the factory reads the path at each start,
    // so a second install takes effect without a new registration.
    programPath_ = programPath;
    if (factoryCookie_ == 0) {
        factoryCookie_ = automation::classRegistry().registerFactory(
            kClassId, [this]() -> automation::Ptr<automation::Unknown> {
                return automation::Ptr<automation::Unknown>(start().dispatch().get());
            });
    }
    return true;
}

void BoardwrightHost::uninstall() {
    if (factoryCookie_ != 0) {
        automation::classRegistry().revokeFactory(factoryCookie_);
        factoryCookie_ = 0;
    }
}

Application& BoardwrightHost::start() {
    stop();
    application_ = std::make_unique<Application>(programPath_);
    activeCookie_ = automation::activeObjectTable().registerActiveObject(
        kClassId, automation::Ptr<automation::Unknown>(application_->dispatch().get()));
    // An application that quits is no longer found running.
    application_->onQuit = [this] { revoke(); };
    application_->changed = [this] { tellChange(); };
    tellChange();
    return *application_;
}

void BoardwrightHost::revoke() {
    if (activeCookie_ != 0) {
        automation::activeObjectTable().revokeActiveObject(activeCookie_);
        activeCookie_ = 0;
    }
}

void BoardwrightHost::stop() {
    // Comes before the application is destroyed, so that the table no longer offers it by then.
    revoke();
    if (application_) {
        application_.reset();
        // Told after the reset, so listeners that ask for the running application get null.
        tellChange();
    }
}

int BoardwrightHost::addChangeListener(std::function<void()> listener) {
    listeners_.emplace(nextListener_, std::move(listener));
    return nextListener_++;
}

void BoardwrightHost::removeChangeListener(int id) {
    listeners_.erase(id);
}

void BoardwrightHost::tellChange() {
    for (const auto& [id, listener] : listeners_) {
        listener();
    }
}

}  // namespace qv::boardwright
