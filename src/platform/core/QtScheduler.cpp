/*
 * Drives the queue from one single-shot QTimer: wakeAt() restarts it for the earliest due time,
 * and its timeout runs what is due.
 */
#include "platform/core/QtScheduler.h"

#include <QDateTime>

#include <cmath>
#include <exception>
#include <iostream>

namespace platform {

QtScheduler::QtScheduler()
{
    _elapsed.start();
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&_timer, &QTimer::timeout, [this] { onWake(); });
}

QtScheduler::~QtScheduler()
{
    _timer.stop();
}

double QtScheduler::wallClock() const
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

double QtScheduler::monotonicNow() const
{
    return static_cast<double>(_elapsed.nsecsElapsed()) / 1e6;
}

void QtScheduler::wakeAt(double atMs)
{
    double delay = atMs - monotonicNow();
    // Rounded up, since waking early would find nothing due: 16.2 ms becomes 17.
    int ms = delay <= 0 ? 0 : static_cast<int>(std::ceil(delay));
    _timer.start(ms);
}

void QtScheduler::onWake()
{
    try {
        runDue(monotonicNow());
    } catch (const std::exception& e) {
        // An exception must not unwind through Qt's event loop; report it and go on.
        std::cerr << "Unhandled error in a timer or frame callback: " << e.what() << std::endl;
        // The throw skipped the rearm at the end of runDue(); after a failed frame, waiting timers
        // could otherwise get no wake-up.
        rearm();
    }
}

} // namespace platform
