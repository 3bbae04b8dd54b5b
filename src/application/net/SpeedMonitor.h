#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"

#include <cstdint>

namespace application::net {

// Samples a transfer's rate once a second on the current scheduler: each
// tick the speed becomes the bytes reported since the previous tick (at the
// first tick after a start: all bytes reported so far).
class SpeedMonitor : public platform::EventDispatcher {
public:
    // Offered to listeners; never sent.
    static constexpr const char* UPDATE = "speedupdate";
    static constexpr double INTERVAL_MS = 1000;

    SpeedMonitor() = default;
    ~SpeedMonitor() override;

    // Counters to 0, sampling started (again).
    void start();
    void stop();
    bool isRunning() const { return _timer.active(); }

    // The bytes loaded so far.
    void setLastProgress(std::uint32_t bytes) { _lastReported = bytes; }
    // Bytes per second.
    std::uint32_t getSpeed() const { return _speed; }

    void dispose() override;

private:
    void sample();

    platform::TimerHandle _timer;
    std::uint32_t _lastMeasured = 0;
    std::uint32_t _lastReported = 0;
    std::uint32_t _speed = 0;
};

} // namespace application::net
