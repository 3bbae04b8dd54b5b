/*
 * Simulated time: runDue() steps _now to each item's due time before running it, and advance()
 * then settles on the target.
 */
#include "platform/core/ManualClock.h"

namespace platform {

ManualClock::ManualClock(double wallClockStart) : _wallStart(wallClockStart) {}

void ManualClock::advance(double ms)
{
    if (!(ms > 0)) ms = 0;
    double target = _now + ms;
    runDue(target, [this](double t) {
        // An overdue item must not turn time back.
        if (t > _now) _now = t;
    });
    _now = target;
}

bool ManualClock::advanceToNext()
{
    double due = nextDue();
    if (due < 0) return false;
    advance(due > _now ? due - _now : 0);
    return true;
}

} // namespace platform
