#pragma once

#include "platform/core/Scheduler.h"

#include <functional>
#include <memory>

namespace quenlo::loader::advanced {

// One pending one-shot timer on the UI-thread scheduler, cancelled when it
// is replaced, cancelled or destroyed. The callback must be guarded by its
// owner's lifeline.
class RetryTimer {
public:
    RetryTimer() = default;
    RetryTimer(const RetryTimer&) = delete;
    RetryTimer& operator=(const RetryTimer&) = delete;
    ~RetryTimer() { cancel(); }

    void start(double ms, std::function<void()> fn);
    void cancel();
    bool isPending() const { return _slot && _slot->id != 0; }

private:
    struct Slot {
        platform::TimerId id = 0;
    };
    platform::Scheduler* _scheduler = nullptr;
    // One per start; the callback holds it weakly, so a callback that
    // outlives this object, or its replacement, does nothing.
    std::shared_ptr<Slot> _slot;
};

} // namespace quenlo::loader::advanced
