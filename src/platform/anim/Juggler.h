#pragma once

#include "platform/anim/Animatable.h"
#include "platform/anim/DelayedCall.h"
#include "platform/anim/Tween.h"
#include "platform/anim/Tweenable.h"
#include "platform/core/Scheduler.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::anim {

// Moves a set of animatables (tweens, delayed calls) on in time. advanceTime()
// advances each one that was there when the advance began, in the order they
// were added; one added during an advance (a chained tween too) waits for the
// next advance; one removed during an advance is not advanced any more. A
// completed animatable is let go; a tween that completed (not one removed or
// whose target died) hands over to its chained tween.
//
// Juggler::main() is the display list's shared animation clock: it advances
// itself by the seconds of each display frame, and asks for frames (a frame
// listener) only while it holds something. It runs on the Scheduler that was
// current when it last began to ask. When that Scheduler is destroyed it lets
// go of everything it holds, since those animations belonged to that clock;
// the next add() runs on the scheduler current then. While the scheduler's
// rendering is off there are no frames, so animations pause. Other jugglers
// are advanced by hand.
class Juggler {
public:
    Juggler() = default;
    Juggler(const Juggler&) = delete;
    Juggler& operator=(const Juggler&) = delete;
    ~Juggler();

    static Juggler& main();

    // Adding one that is here already changes nothing. The main juggler needs a
    // current Scheduler (Scheduler::current() throws otherwise).
    void add(std::shared_ptr<Animatable> object);
    // For the result of a Tween's setters: the object must be shared-owned.
    void add(Animatable& object) { add(object.shared_from_this()); }
    void remove(const Animatable* object);
    bool contains(const Animatable* object) const;

    // Removes every tween of `target`: its property tweens and the getter and
    // setter tweens it owns. Display objects call this from their dispose().
    void removeTweens(const Tweenable* target);
    // Whether a tween of `target` is here and not yet complete.
    bool containsTweens(const Tweenable* target) const;

    // Runs fn once after `seconds` of this juggler's time; remove() cancels it.
    std::shared_ptr<DelayedCall> delayCall(double seconds, std::function<void()> fn);

    // Removes everything.
    void purge();
    bool isEmpty() const;

    void advanceTime(double seconds);

private:
    explicit Juggler(bool onSharedClock) : _onSharedClock(onSharedClock) {}
    // Drops the slots emptied during an advance and, on the shared clock,
    // stops asking for frames when nothing is left.
    void compact();
    // Empty the slots and hand what they held to `removed`, to be let go once
    // the juggler is consistent again.
    void removeAt(std::size_t index, std::vector<std::shared_ptr<Animatable>>& removed);
    void removeAll(std::vector<std::shared_ptr<Animatable>>& removed);
    void attach();
    void detach();
    void schedulerGone();

    bool _onSharedClock = false;
    std::vector<std::shared_ptr<Animatable>> _objects; // null: removed during an advance
    int _advancing = 0;
    Scheduler* _scheduler = nullptr;
    TimerId _frameListener = 0;
    TimerId _destroyListener = 0;
};

} // namespace platform::anim
