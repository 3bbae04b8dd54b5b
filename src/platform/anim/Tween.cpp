/*
 * Holds a list of channels, one per moved value, and turns elapsed time into writes to them. The
 * setters fill in channels, delay, callbacks and the chained tween; advanceTime() then goes from
 * waiting to running to done, reading start values once and writing interpolated ones on each
 * advance after the delay. A target that has died leads to the stopped state instead. Named
 * properties and the getter and setter pair share this path and part only in read() and write().
 */
#include "platform/anim/Tween.h"

#include <algorithm>
#include <utility>

namespace platform::anim {

namespace {
double nonNegative(double seconds)
{
    // NaN fails the comparison and becomes 0 as well.
    return seconds > 0 ? seconds : 0;
}
} // namespace

Tween::Tween(Tweenable* target, Disposable::Lifeline life, double seconds, Transition transition)
    : _target(target), _key(target), _life(std::move(life)), _total(nonNegative(seconds)),
      _transition(transition ? transition : transitions::linear)
{
}

// Leaves _target null, which is how to(), read() and write() recognise a getter and setter tween.
Tween::Tween(const Tweenable* key, Disposable::Lifeline life, std::function<double()> get,
             std::function<void(double)> set, double seconds, Transition transition)
    : _key(key), _life(std::move(life)), _get(std::move(get)), _set(std::move(set)), _total(nonNegative(seconds)),
      _transition(transition ? transition : transitions::linear)
{
}

Tween& Tween::to(std::string_view property, double end)
{
    if (!_target) throw std::logic_error("This tween moves a getter and setter value: use to(end)");
    if (property.empty()) throw std::invalid_argument("A tween property needs a name");
    // A dead target cannot be asked, so the name goes unchecked; the tween then stops at its first
    // advance.
    if (auto pin = _life.pin()) {
        double probe = 0;
        if (!_target->tweenGet(property, probe))
            throw std::invalid_argument("No numeric property \"" + std::string(property) + "\" to tween");
    }
    for (auto& c : _channels) {
        if (c.property == property) {
            // A repeated property replaces the end value: to("x", 10) and then to("x", 20) leaves
            // one channel ending at 20.
            c.end = end;
            return *this;
        }
    }
    _channels.push_back(Channel{std::string(property), 0, end});
    return *this;
}

Tween& Tween::to(double end)
{
    if (_target) throw std::logic_error("This tween moves named properties: use to(property, end)");
    if (_channels.empty()) _channels.push_back(Channel{});
    _channels.front().end = end;
    return *this;
}

Tween& Tween::scaleTo(double scale)
{
    to("scaleX", scale);
    return to("scaleY", scale);
}

Tween& Tween::delay(double seconds)
{
    _delay = nonNegative(seconds);
    return *this;
}

Tween& Tween::onStart(std::function<void()> fn)
{
    _onStart = std::move(fn);
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> fn)
{
    _onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn)
{
    _onComplete = std::move(fn);
    return *this;
}

Tween& Tween::chain(std::shared_ptr<Tween> next)
{
    // A tween chained to itself would own itself and never be freed.
    if (next.get() == this) throw std::invalid_argument("A tween cannot follow itself");
    _next = std::move(next);
    return *this;
}

double Tween::read(const Channel& channel) const
{
    if (!_target) return _get();
    double value = channel.end;
    // A property that has gone away since to() starts where it ends: no jump from 0.
    if (!_target->tweenGet(channel.property, value)) value = channel.end;
    return value;
}

void Tween::write(const Channel& channel, double value)
{
    if (_target)
        _target->tweenSet(channel.property, value);
    else
        _set(value);
}

bool Tween::interruptedOrGone()
{
    // Removal leaves the state as it is; only a dead target stops the tween for good.
    if (_interrupted) return true;
    if (!_life.alive()) {
        _state = State::Stopped;
        return true;
    }
    return false;
}

void Tween::advanceTime(double seconds)
{
    if (isComplete() || !(seconds > 0)) return;
    // Keeps the target valid to the end of this call, even when a callback
    // makes its last owner let go of it.
    auto pin = _life.pin();
    if (!pin) {
        _state = State::Stopped;
        return;
    }
    _time += seconds;
    // Time beyond the delay counts: with a delay of 0.2 s, a first advance of 0.3 s starts the
    // tween 0.1 s in.
    double t = _time - _delay;
    if (t <= TIME_EPSILON) return; // still waiting out the delay

    if (_state == State::Waiting) {
        _state = State::Running;
        if (_onStart) {
            _onStart();
            if (interruptedOrGone()) return;
        }
        for (auto& c : _channels) c.start = read(c);
    }

    // With a total of 0 this holds on the first advance past the delay, so the division below
    // never sees 0.
    bool last = t >= _total - TIME_EPSILON;
    // Done before the callbacks run, so that neither a re-entrant advance nor a
    // throwing callback can complete the tween twice.
    if (last) _state = State::Done;
    double share = last ? 1 : _transition(std::min(1.0, t / _total));
    // From 10 to 30 with a share of 0.25 this writes 15; the last write uses the end value itself,
    // free of rounding.
    for (auto& c : _channels) write(c, last ? c.end : c.start + (c.end - c.start) * share);

    if (_onUpdate) {
        _onUpdate();
        if (interruptedOrGone()) return;
    }
    if (last && _onComplete) {
        _onComplete();
        // Called for its effect on the state: if on-complete disposed the target, done becomes
        // stopped and the juggler does not start the chained tween.
        interruptedOrGone();
    }
}

} // namespace platform::anim
