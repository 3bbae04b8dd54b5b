#pragma once

#include "platform/anim/Animatable.h"
#include "platform/anim/Transitions.h"
#include "platform/anim/Tweenable.h"
#include "platform/core/Disposable.h"

#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::anim {

class Juggler;

// Moves numeric values of one target, over a time in seconds and shaped by a
// transition, from what they are when the tween starts to the given end values.
// The target is either an object's named properties (Tweenable) or one value
// behind a getter and a setter that belong to an owner.
//
// What advanceTime() does, in order:
// - while the start delay runs: nothing;
// - on the first advance past the delay: on-start, then the start values are
//   read, so on-start may put the target where the movement should begin;
// - on every advance: the values are written, then on-update runs;
// - on the advance that reaches the end: the end values are written exactly,
//   on-update runs, then on-complete, once. A juggler then adds the chained
//   tween, which starts on the juggler's next advance (the overshoot of the
//   completing frame is not carried over).
//
// Targets may die. The target's (or owner's) Lifeline is checked before every
// read and write and after every callback, and the target is pinned while the
// tween runs: once the target is disposed or destroyed the tween stops for
// good, without touching it, without further callbacks and without starting
// its chained tween. Removing the tween from its juggler inside one of its own
// callbacks stops the rest of that advance as well. A tween runs once; make a
// new one to run it again.
class Tween final : public Animatable {
public:
    // A tween of named properties of `target` ("x", "alpha", ...), set with to().
    template <class T>
        requires std::derived_from<T, Tweenable> && std::derived_from<T, Disposable>
    static std::shared_ptr<Tween> create(T& target, double seconds, Transition transition = transitions::linear)
    {
        const Disposable& life = target;
        return std::shared_ptr<Tween>(new Tween(static_cast<Tweenable*>(&target), life.lifeline(), seconds, transition));
    }
    template <class T>
        requires std::derived_from<T, Tweenable> && std::derived_from<T, Disposable>
    static std::shared_ptr<Tween> create(const std::shared_ptr<T>& target, double seconds,
                                         Transition transition = transitions::linear)
    {
        if (!target) throw std::invalid_argument("A tween needs a target");
        return create(*target, seconds, transition);
    }

    // A tween of the one value behind get and set, end value set with to(end).
    // It runs only while `owner` is alive and not disposed. When the owner is
    // Tweenable, removeTweens(owner) removes this tween too.
    template <class O>
        requires std::derived_from<O, Disposable>
    static std::shared_ptr<Tween> create(const O& owner, std::function<double()> get, std::function<void(double)> set,
                                         double seconds, Transition transition = transitions::linear)
    {
        if (!get || !set) throw std::invalid_argument("A tween needs both a getter and a setter");
        const Tweenable* key = nullptr;
        if constexpr (std::is_base_of_v<Tweenable, O>) key = &owner;
        const Disposable& life = owner;
        return std::shared_ptr<Tween>(
            new Tween(key, life.lifeline(), std::move(get), std::move(set), seconds, transition));
    }

    // Moves the target's property to `end`. Throws std::invalid_argument when
    // the (living) target has no numeric property of that name.
    Tween& to(std::string_view property, double end);
    // Moves the value behind the getter and setter to `end`.
    Tween& to(double end);
    // Moves "scaleX" and "scaleY" to `scale`.
    Tween& scaleTo(double scale);
    // Seconds to wait before the tween starts.
    Tween& delay(double seconds);
    Tween& onStart(std::function<void()> fn);
    Tween& onUpdate(std::function<void()> fn);
    Tween& onComplete(std::function<void()> fn);
    // The tween the juggler starts when this one completes (not when it is
    // removed or its target dies).
    Tween& chain(std::shared_ptr<Tween> next);

    void advanceTime(double seconds) override;
    bool isComplete() const override { return _state == State::Done || _state == State::Stopped; }

    // The object whose tweens removeTweens() matches; null for a getter and
    // setter tween whose owner is not Tweenable.
    const Tweenable* target() const { return _key; }
    double totalTime() const { return _total; }

private:
    friend class Juggler;
    enum class State { Waiting, Running, Done, Stopped };
    struct Channel {
        std::string property; // empty for the getter and setter value
        double start = 0;
        double end = 0;
    };

    Tween(Tweenable* target, Disposable::Lifeline life, double seconds, Transition transition);
    Tween(const Tweenable* key, Disposable::Lifeline life, std::function<double()> get,
          std::function<void(double)> set, double seconds, Transition transition);

    double read(const Channel& channel) const;
    void write(const Channel& channel, double value);
    // After a callback: true when the rest of this advance must not run.
    bool interruptedOrGone();

    Tweenable* _target = nullptr;
    const Tweenable* _key = nullptr;
    Disposable::Lifeline _life;
    std::function<double()> _get;
    std::function<void(double)> _set;
    double _total;
    Transition _transition;
    double _delay = 0;
    double _time = 0;
    State _state = State::Waiting;
    bool _interrupted = false; // set by Juggler::remove, cleared by Juggler::add
    std::vector<Channel> _channels;
    std::function<void()> _onStart, _onUpdate, _onComplete;
    std::shared_ptr<Tween> _next;
};

} // namespace platform::anim
