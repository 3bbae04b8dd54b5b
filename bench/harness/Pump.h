#pragma once

#include <functional>

namespace benchharness {

// Turns Qt's event loop until `done` holds, as the main loop would, on the
// scheduler in use: on a ManualClock each turn delivers what is queued and
// then moves the clock one display frame on (so only real work counts); on
// the app's own clock (QtScheduler) frames and timers come by themselves and
// a turn waits for the next event. False when `done` still does not hold
// after `limitMs` of real time.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 20000);

} // namespace benchharness
