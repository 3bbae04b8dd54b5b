/*
 * Runs the state machine that gesture recognisers share. The manager feeds touches in, the
 * subclass's handlers answer with recognize() or fail(), and the state returns to Possible once no
 * followed touch is left. Lifelines are checked before the target or manager pointer is used,
 * since either may go first.
 */
#include "platform/display/Gesture.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/GestureManager.h"

#include <algorithm>
#include <stdexcept>

namespace platform::display {

Gesture::Gesture(DisplayObject& target, GestureManager* manager)
    : _target(&target), _targetLife(target.lifeline()), _manager(manager)
{
    if (!_manager) {
        if (!GestureManager::hasCurrent()) throw std::logic_error("No gesture manager installed");
        _manager = &GestureManager::current();
    }
    _managerLife = _manager->lifeline();
    _manager->add(*this);
}

Gesture::~Gesture()
{
    cancelTimer();
    // After dispose() this finds no entry and changes nothing.
    if (_managerLife.alive()) _manager->remove(*this);
}

DisplayObject* Gesture::target() const
{
    return _targetLife.alive() ? _target : nullptr;
}

void Gesture::setEnabled(bool enabled)
{
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!enabled) {
        _touches.clear();
        reset();
    }
}

void Gesture::reset()
{
    _state = GestureState::Possible;
    cancelTimer();
}

void Gesture::recognize(QPointF at)
{
    if (_state != GestureState::Possible) return;
    auto pin = lifeline().pin();
    _state = GestureState::Recognized;
    _location = at;
    cancelTimer();
    // Listeners may dispose the gesture during this call, so the disposed check comes before its
    // state is touched again.
    dispatchEventWith(EVENT_RECOGNIZED);
    if (!isDisposed()) resetIfDone();
}

void Gesture::fail()
{
    if (_state != GestureState::Possible) return;
    _state = GestureState::Failed;
    cancelTimer();
    resetIfDone();
}

// A gesture recognised with a finger still down stays Recognized until touchEnded() removes the
// last touch.
void Gesture::resetIfDone()
{
    if (_touches.empty() && _state != GestureState::Possible) reset();
}

void Gesture::startTimer(double ms, std::function<void()> fn)
{
    Scheduler& s = Scheduler::current();
    _timer = TimerHandle(s, s.setTimeout(ms, guarded(*this, [this, fn = std::move(fn)] {
        // The handle is let go before fn() runs, so a timer that fn() starts is not the one given
        // up.
        _timer.release();
        fn();
    })));
}

void Gesture::cancelTimer()
{
    _timer.cancel();
}

bool Gesture::touchBegan(const Touch& touch)
{
    if (!_enabled || isDisposed() || !target()) return false;
    if (_state != GestureState::Possible) {
        // A finished gesture that still follows touches takes no new ones.
        if (!_touches.empty()) return false;
        reset();
    }
    if (std::find(_touches.begin(), _touches.end(), touch.id()) != _touches.end()) return false;
    _touches.push_back(touch.id());
    onTouchBegan(touch);
    return true;
}

void Gesture::touchMoved(const Touch& touch)
{
    if (std::find(_touches.begin(), _touches.end(), touch.id()) == _touches.end()) return;
    if (_state == GestureState::Possible) onTouchMoved(touch);
}

void Gesture::touchEnded(const Touch& touch)
{
    auto it = std::find(_touches.begin(), _touches.end(), touch.id());
    if (it == _touches.end()) return;
    // Removed before the handler runs, so touchesCount() there tells how many remain: 1 when the
    // first of two fingers lifts.
    _touches.erase(it);
    if (_state == GestureState::Possible) onTouchEnded(touch);
    if (!isDisposed()) resetIfDone();
}

void Gesture::dispose()
{
    if (isDisposed()) return;
    cancelTimer();
    _touches.clear();
    if (_managerLife.alive()) _manager->remove(*this);
    EventDispatcher::dispose();
}

} // namespace platform::display
