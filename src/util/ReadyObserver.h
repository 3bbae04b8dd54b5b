#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"

#include <cstddef>
#include <string>
#include <vector>

namespace util {

// A barrier over objects that each announce by an event that they are built.
// It sends its own "ready" once every added object has announced itself or
// once the time limit has run out, whichever comes first, so that a container
// waiting for its children is never kept hidden by one that fails to report.
//
// The list is looked at when start() is called and then on a fixed 250 ms
// beat, so "ready" comes inside start() or at a whole number of beats after
// it. The limit is counted in beats, not read from a clock.
//
// Usage: construct, listen for "ready", add() each child that announces
// itself, start(); dispose() the observer in the "ready" handler (allowed)
// or with its owner.
class ReadyObserver final : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_READY = "ready";
    static constexpr unsigned INTERVAL_MS = 250;
    static constexpr unsigned DEFAULT_TIMEOUT_MS = 5000;

    // eventName: the event that marks an added object as done. Whatever it
    // is, the observer itself sends "ready".
    explicit ReadyObserver(std::string eventName = EVENT_READY, unsigned timeout = DEFAULT_TIMEOUT_MS);
    ~ReadyObserver() override;

    // Awaits `object` until it sends the event itself (the same event
    // bubbling up from one of its children does not count). Objects added
    // while waiting count from the next beat on.
    void add(platform::EventDispatcher& object);
    // Objects still awaited.
    std::size_t length() const { return _collect.size(); }
    bool isFinished() const { return _finished; }

    // Checks at once and then every 250 ms. When the observer has already
    // finished it sends "ready" again at once; while it waits it does nothing.
    void start();

    // Stops the beat and every listening; no "ready" follows.
    void dispose() override;

private:
    struct Awaited {
        platform::EventDispatcher* object;
        platform::Listener listener;
    };

    void onReported(platform::Event& event);
    void check(bool tick);
    void stopInterval();

    bool _finished = false;
    platform::TimerHandle _interval;
    unsigned _intervalStep = INTERVAL_MS;
    unsigned _step = 0;
    unsigned _timeout;
    std::string _eventName;
    std::vector<Awaited> _collect;
    platform::Subscriptions _subscriptions;
};

} // namespace util
