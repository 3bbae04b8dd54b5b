#pragma once

#include "platform/anim/Animatable.h"

#include <functional>

namespace platform::anim {

// Runs a function once, after a number of seconds of animation time.
// Juggler::delayCall makes one; Juggler::remove cancels it.
class DelayedCall final : public Animatable {
public:
    DelayedCall(double seconds, std::function<void()> fn);

    void advanceTime(double seconds) override;
    bool isComplete() const override { return _done; }

private:
    double _delay;
    double _time = 0;
    bool _done = false;
    std::function<void()> _fn;
};

} // namespace platform::anim
