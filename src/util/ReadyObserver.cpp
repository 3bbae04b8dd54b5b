/*
 * Keeps a list of awaited objects that shrinks as they report, and a beat that looks at the list.
 * Reports only remove entries; check() alone decides that the wait is over, at most once, and
 * start() may repeat the "ready".
 */
#include "util/ReadyObserver.h"

#include <algorithm>
#include <utility>

namespace util {

ReadyObserver::ReadyObserver(std::string eventName, unsigned timeout)
    : _timeout(timeout), _eventName(std::move(eventName))
{
}

ReadyObserver::~ReadyObserver()
{
    stopInterval();
}

void ReadyObserver::add(platform::EventDispatcher& object)
{
    if (isDisposed()) return;
    auto listener = _subscriptions.listen(object, _eventName,
                                          platform::guarded(*this, [this](platform::Event& e) { onReported(e); }));
    _collect.push_back({&object, listener});
}

void ReadyObserver::onReported(platform::Event& event)
{
    // An event bubbling up from a child has the child as its target, finds no entry and is
    // ignored.
    auto it = std::find_if(_collect.begin(), _collect.end(),
                           [&](const Awaited& a) { return a.object == event.target(); });
    if (it == _collect.end()) return;
    Awaited done = *it;
    _collect.erase(it);
    _subscriptions.unlisten(*done.object, _eventName, done.listener);
}

void ReadyObserver::start()
{
    if (isDisposed()) return;
    if (_finished) {
        dispatchEventWith(EVENT_READY);
        return;
    }
    if (_interval.active()) return;
    auto& scheduler = platform::Scheduler::current();
    // The beat is set before the first check, because that check may finish and must then have a
    // timer to stop.
    _interval = platform::TimerHandle(
        scheduler, scheduler.setInterval(_intervalStep, platform::guarded(*this, [this] { check(true); })));
    check(false);
}

void ReadyObserver::check(bool tick)
{
    if (_finished) return;
    if (tick) _step += _intervalStep;
    // With a limit of 600 the counts 250 and 500 keep waiting and 750 ends the wait; a limit of 0
    // ends it inside start().
    if (!_collect.empty() && _timeout > _step) return;
    _finished = true;
    stopInterval();
    dispatchEventWith(EVENT_READY);
}

void ReadyObserver::stopInterval()
{
    _interval.cancel();
}

void ReadyObserver::dispose()
{
    if (isDisposed()) return;
    stopInterval();
    _subscriptions.clear();
    _collect.clear();
    platform::EventDispatcher::dispose();
}

} // namespace util
