/*
 * The descriptor's readability, its writability and a single-shot timer all lead to pump(), which
 * serves the bus and then sets the write watch and the timer anew from what the bus still waits
 * for.
 */
#include "windows/BusPump.h"

#include <QSocketNotifier>
#include <QTimer>

#include "automation_bus/Bus.h"

namespace qv::simwindows {

BusPump::BusPump(automation_bus::Bus& bus, QObject* parent)
    : QObject(parent),
      bus_(bus),
      readable_(new QSocketNotifier(bus.fd(), QSocketNotifier::Read, this)),
      writable_(new QSocketNotifier(bus.fd(), QSocketNotifier::Write, this)),
      timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    QObject::connect(readable_, &QSocketNotifier::activated, this, [this] { pump(); });
    QObject::connect(writable_, &QSocketNotifier::activated, this, [this] { pump(); });
    QObject::connect(timer_, &QTimer::timeout, this, [this] { pump(); });
    // A new write notifier starts enabled, so this first round also switches it off when no output
    // waits.
    pump();
}

void BusPump::pump() {
    bus_.dispatchPending();
    // Writing is watched only while output waits, else the notifier would fire all the time.
    writable_->setEnabled(bus_.wantsWrite());
    int wait = bus_.pendingTimeoutMs();
    if (wait >= 0) {
        timer_->start(wait);
    } else {
        timer_->stop();
    }
}

}  // namespace qv::simwindows
