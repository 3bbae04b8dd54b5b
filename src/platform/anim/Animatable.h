#pragma once

#include <memory>

namespace platform::anim {

// Animation time adds up frame lengths, which do not sum exactly: times that
// differ by less than this many seconds count as equal, so that thirty frames
// of 1/60 s end a 0.5 s tween on the thirtieth frame.
inline constexpr double TIME_EPSILON = 1e-9;

// Something a Juggler moves on in time: tweens and delayed calls. Always held
// by std::shared_ptr, so that the juggler can pin it while it runs.
class Animatable : public std::enable_shared_from_this<Animatable> {
public:
    Animatable() = default;
    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
    virtual ~Animatable() = default;

    // Moves on by `seconds` of animation time.
    virtual void advanceTime(double seconds) = 0;
    // True once it has nothing more to do; its juggler then lets go of it.
    virtual bool isComplete() const = 0;
};

} // namespace platform::anim
