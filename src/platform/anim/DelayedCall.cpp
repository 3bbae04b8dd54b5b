#include "platform/anim/DelayedCall.h"

#include <utility>

namespace platform::anim {

DelayedCall::DelayedCall(double seconds, std::function<void()> fn)
    : _delay(seconds > 0 ? seconds : 0), _fn(std::move(fn))
{
}

void DelayedCall::advanceTime(double seconds)
{
    if (_done || !(seconds > 0)) return;
    _time += seconds;
    if (_time < _delay - TIME_EPSILON) return;
    // Done before the call, so that the function may cancel, re-add or
    // throw without running twice; its captures go with this call.
    _done = true;
    auto fn = std::move(_fn);
    _fn = nullptr;
    if (fn) fn();
}

} // namespace platform::anim
