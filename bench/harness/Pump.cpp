/*
 * Turns the event loop until a condition holds or a limit passes; the limit is measured in real
 * time, so advancing a ManualClock does not use it up.
 */
#include "bench/harness/Pump.h"

#include "platform/core/ManualClock.h"
#include "platform/core/Scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace benchharness {

bool pumpUntil(const std::function<bool()>& done, int limitMs)
{
    auto* manual = dynamic_cast<platform::ManualClock*>(&platform::Scheduler::current());
    QElapsedTimer timer;
    timer.start();
    // Wakes a waiting turn now and then, so that the limit is checked.
    QTimer wake;
    if (!manual) wake.start(50);
    // The condition is tested before the limit, so one that already holds returns true without a
    // turn of the loop.
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        if (manual) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            manual->advance(platform::Scheduler::FRAME_MS);
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    return true;
}

} // namespace benchharness
