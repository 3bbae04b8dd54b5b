#include "quenlo/loader/advanced/RetryTimer.h"

namespace quenlo::loader::advanced {

void RetryTimer::start(double ms, std::function<void()> fn)
{
    cancel();
    _scheduler = &platform::Scheduler::current();
    _slot = std::make_shared<Slot>();
    _slot->id = _scheduler->setTimeout(ms, [weak = std::weak_ptr<Slot>(_slot), fn = std::move(fn)] {
        auto slot = weak.lock();
        if (!slot || slot->id == 0) return;
        slot->id = 0;
        fn();
    });
}

void RetryTimer::cancel()
{
    if (!_slot) return;
    auto slot = std::move(_slot);
    // The timer lives on the scheduler that was current when it was set; one
    // that has gone since took its timers with it.
    if (slot->id && platform::Scheduler::hasCurrent() && &platform::Scheduler::current() == _scheduler)
        _scheduler->cancel(slot->id);
    slot->id = 0;
}

} // namespace quenlo::loader::advanced
