/*
 * Turns a running byte count into a speed by comparing, at each timer tick, the latest reported
 * count with the one kept from the tick before.
 */
#include "application/net/SpeedMonitor.h"

#include "platform/core/Disposable.h"

namespace application::net {

SpeedMonitor::~SpeedMonitor()
{
    stop();
}

void SpeedMonitor::start()
{
    stop();
    _lastMeasured = 0;
    _lastReported = 0;
    _speed = 0;
    auto& scheduler = platform::Scheduler::current();
    _timer = platform::TimerHandle(scheduler,
                                   scheduler.setInterval(INTERVAL_MS, platform::guarded(*this, [this] { sample(); })));
}

void SpeedMonitor::stop()
{
    _timer.cancel();
}

void SpeedMonitor::sample()
{
    // Reports of 500, then 1200 bytes give speeds of 500, then 700.
    _speed = _lastMeasured == 0 ? _lastReported : _lastReported - _lastMeasured;
    _lastMeasured = _lastReported;
}

void SpeedMonitor::dispose()
{
    stop();
    EventDispatcher::dispose();
}

} // namespace application::net
