#pragma once

#include "platform/core/Scheduler.h"

namespace platform {

// A scheduler whose time moves only when told: advance(ms) runs every due
// timer and frame in time order, setting now() to each one's time as it runs,
// and ends at now() + ms. A 24-hour wait runs in microseconds.
class ManualClock : public Scheduler {
public:
    // wallClockStart: the wall-clock time (ms since the epoch) at now() == 0.
    explicit ManualClock(double wallClockStart = 1798761600000.0 /* 2027-01-01 */);

    void advance(double ms);
    // Runs what is due now (posted callbacks, zero timeouts) without moving time.
    void runPending() { advance(0); }
    // Moves to the next due item and runs what is due then; false when nothing is pending.
    bool advanceToNext();

    double wallClock() const override { return _wallStart + _now; }
    void setWallClock(double msSinceEpoch) { _wallStart = msSinceEpoch - _now; }

protected:
    double monotonicNow() const override { return _now; }
    void wakeAt(double) override {}

private:
    double _now = 0;
    double _wallStart;
};

} // namespace platform
