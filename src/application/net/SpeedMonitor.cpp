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
    _scheduler = &platform::Scheduler::current();
    _timer = _scheduler->setInterval(INTERVAL_MS, platform::guarded(*this, [this] { sample(); }));
}

void SpeedMonitor::stop()
{
    // The timer lives on the scheduler it was set on; one that has gone took it along.
    if (_timer && platform::Scheduler::hasCurrent() && &platform::Scheduler::current() == _scheduler)
        _scheduler->cancel(_timer);
    _timer = 0;
    _scheduler = nullptr;
}

void SpeedMonitor::sample()
{
    _speed = _lastMeasured == 0 ? _lastReported : _lastReported - _lastMeasured;
    _lastMeasured = _lastReported;
}

void SpeedMonitor::dispose()
{
    stop();
    EventDispatcher::dispose();
}

} // namespace application::net
