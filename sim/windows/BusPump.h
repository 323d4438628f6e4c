#pragma once
// Serves the session bus from Qt's event loop: what arrives on the bus connection (calls of
// clients, events of servers, replies to releases) is served as soon as the connection's
// descriptor is readable, and the bus's own timeouts run on a timer. A program with windows
// keeps one for its whole run; a call that waits for its reply serves the bus by itself.

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace qv::automation_bus {
class Bus;
}

namespace qv::simwindows {

class BusPump : public QObject {
  public:
    explicit BusPump(automation_bus::Bus& bus, QObject* parent = nullptr);

  private:
    void pump();

    automation_bus::Bus& bus_;
    QSocketNotifier* readable_;
    QSocketNotifier* writable_;
    QTimer* timer_;
};

}  // namespace qv::simwindows
