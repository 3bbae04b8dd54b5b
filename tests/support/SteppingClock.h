#pragma once

#include "platform/core/ManualClock.h"

namespace testsupport {

// The manual clock, stepped by a test's driver: it moves on to the next due
// item only when that is due within the given time, so that short waits
// (pauses, retries) run while the inactivity time-outs of transfers in
// flight (30 s from their last activity) are not reached by accident.
class SteppingClock : public platform::ManualClock {
public:
    bool advanceIfDueWithin(double ms)
    {
        const double due = nextDue();
        if (due < 0 || due - now() > ms) return false;
        advanceToNext();
        return true;
    }
};

} // namespace testsupport
