/*
 * Keeps the list of touches that are down and turns raw input into steps on it. The began, moved,
 * ended and cancelled calls each build a Touch from the stored one and hand it to step(), which
 * updates the list, sends the event to the target and then tells the observers. Listeners and
 * observers run inside these calls and may feed in more input, change the observers or dispose the
 * processor, so state is checked again after they have run.
 */
#include "platform/display/TouchProcessor.h"

#include "platform/core/Scheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Stage.h"

#include <algorithm>

namespace platform::display {

TouchProcessor::TouchProcessor(Stage& stage) : _stage(stage) {}

TouchProcessor::~TouchProcessor() = default;

double TouchProcessor::now() const
{
    return Scheduler::hasCurrent() ? Scheduler::current().now() : 0.0;
}

void TouchProcessor::touchBegan(int id, QPointF global)
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    touchCancelled(id);
    // Cancelling an earlier touch of this id runs listeners, which may have disposed the
    // processor. The hit test comes after it too, so it sees the display tree as they left it.
    if (isDisposed()) return;
    DisplayObject* target = _stage.isDisposed() ? nullptr : _stage.hitTest(global);
    step(Touch(id, Touch::Phase::Began, global, global, now(), target));
}

void TouchProcessor::touchMoved(int id, QPointF global)
{
    if (isDisposed()) return;
    auto it = std::find_if(_active.begin(), _active.end(), [&](const Touch& t) { return t.id() == id; });
    // A move to the same position makes no step. Otherwise the stored position becomes the
    // previous one: after (10, 10), a move to (14, 10) reports both.
    if (it == _active.end() || it->global() == global) return;
    step(Touch(id, Touch::Phase::Moved, global, it->global(), now(), it->target()));
}

void TouchProcessor::touchEnded(int id, QPointF global)
{
    if (isDisposed()) return;
    auto it = std::find_if(_active.begin(), _active.end(), [&](const Touch& t) { return t.id() == id; });
    if (it == _active.end()) return;
    step(Touch(id, Touch::Phase::Ended, global, it->global(), now(), it->target()));
}

void TouchProcessor::touchCancelled(int id)
{
    auto it = std::find_if(_active.begin(), _active.end(), [&](const Touch& t) { return t.id() == id; });
    if (it == _active.end()) return;
    // Both positions are the last known one, so a cancelled touch ends without any movement.
    step(Touch(id, Touch::Phase::Ended, it->global(), it->global(), now(), it->target(), true));
}

void TouchProcessor::cancelAll()
{
    // The front is read anew each round instead of iterating, because step() erases the ended
    // touch and its listeners may change the list further.
    auto pin = lifeline().pin();
    while (!_active.empty()) touchCancelled(_active.front().id());
}

void TouchProcessor::input(const TouchInput& in)
{
    switch (in.phase) {
    case TouchPhase::Began: touchBegan(in.id, in.position); break;
    case TouchPhase::Moved: touchMoved(in.id, in.position); break;
    case TouchPhase::Ended: touchEnded(in.id, in.position); break;
    case TouchPhase::Cancelled: touchCancelled(in.id); break;
    }
}

void TouchProcessor::attachTo(DisplayWindow& window)
{
    window.setTouchSink(guarded(*this, [this](const TouchInput& in) { input(in); }));
}

void TouchProcessor::step(Touch touch)
{
    // The active list follows the step before anyone hears of it, so a
    // listener that feeds input back in sees a consistent state.
    auto pin = lifeline().pin();
    auto it = std::find_if(_active.begin(), _active.end(), [&](const Touch& t) { return t.id() == touch.id(); });
    // Overwriting in place keeps the touches in the order they began.
    if (it == _active.end())
        _active.push_back(touch);
    else
        *it = touch;
    // Copied before the erase below, so the event data still contains a touch that is just ending.
    TouchEventData data(_active, touch.id());
    if (touch.phase() == Touch::Phase::Ended)
        _active.erase(std::remove_if(_active.begin(), _active.end(), [&](const Touch& t) { return t.id() == touch.id(); }),
                      _active.end());

    // Without a live target no event is sent, but the observers still hear of the step.
    if (DisplayObject* target = touch.target()) {
        Event event(EVENT_TOUCH, true, std::move(data));
        target->dispatchEvent(event);
    }
    if (isDisposed()) return;
    // The loop runs over a copy, as an observer may add or remove others. One added now waits for
    // the next step; one removed by an earlier observer is skipped by the check against the
    // current list.
    const auto observers = _observers;
    for (const auto& [id, observer] : observers) {
        if (isDisposed()) return;
        const bool stillThere = std::any_of(_observers.begin(), _observers.end(),
                                            [&, oid = id](const auto& o) { return o.first == oid; });
        if (stillThere) observer(touch);
    }
}

TouchProcessor::ObserverId TouchProcessor::addObserver(Observer observer)
{
    // Ids count up from 1 and are not reused, so an old id cannot remove a newer observer.
    _observers.emplace_back(++_nextObserver, std::move(observer));
    return _nextObserver;
}

void TouchProcessor::removeObserver(ObserverId id)
{
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(), [&](const auto& o) { return o.first == id; }),
                     _observers.end());
}

void TouchProcessor::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    // Must come before the other two steps: the observers are still registered and the processor
    // not yet disposed, so the cancelled ends reach them.
    cancelAll();
    _observers.clear();
    Disposable::dispose();
}

} // namespace platform::display
