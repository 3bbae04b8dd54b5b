#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"
#include "platform/display/Touch.h"

#include <QPointF>

#include <vector>

namespace platform::display {

class DisplayObject;
class GestureManager;

enum class GestureState { Possible, Recognized, Failed };

// A gesture recogniser on one display object: it watches the touches that
// begin on the object or inside it (a touchable child) and sends
// "gestureRecognized" when they form its gesture. It reacts while enabled,
// from creation until dispose(); it never keeps the touches from the display
// objects. The target must outlive the recogniser or be disposed before it
// (a recogniser whose target is gone sees nothing).
//
// A recogniser starts over (Possible) once every touch it follows has ended
// after it recognised its gesture or failed.
class Gesture : public EventDispatcher {
public:
    static constexpr const char* EVENT_RECOGNIZED = "gestureRecognized";

    // Joins the given manager, or the current one (throws std::logic_error
    // when there is none).
    explicit Gesture(DisplayObject& target, GestureManager* manager = nullptr);
    ~Gesture() override;

    // Null once the target is gone or disposed.
    DisplayObject* target() const;
    GestureState state() const { return _state; }

    bool enabled() const { return _enabled; }
    // Disabling drops the touches followed and starts over.
    void setEnabled(bool enabled);

    // Where the gesture was recognised, in stage coordinates.
    QPointF location() const { return _location; }
    int touchesCount() const { return int(_touches.size()); }

    // Leaves the manager, cancels its timers and drops its listeners.
    void dispose() override;

protected:
    virtual void onTouchBegan(const Touch& touch) = 0;
    virtual void onTouchMoved(const Touch& touch) = 0;
    virtual void onTouchEnded(const Touch& touch) = 0;
    // Back to the start: clear the subclass's state (call the base).
    virtual void reset();

    // Sends "gestureRecognized" (location: `at`). The touches followed stay
    // followed until they end.
    void recognize(QPointF at);
    void fail();

    // A one-shot timer on the UI clock, cancelled by reset() and dispose().
    void startTimer(double ms, std::function<void()> fn);
    void cancelTimer();

private:
    friend class GestureManager;
    // Called by the manager; answer whether the touch is followed.
    bool touchBegan(const Touch& touch);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void resetIfDone();

    DisplayObject* _target;
    Disposable::Lifeline _targetLife;
    GestureManager* _manager;
    Disposable::Lifeline _managerLife;
    GestureState _state = GestureState::Possible;
    bool _enabled = true;
    QPointF _location;
    std::vector<int> _touches;
    TimerHandle _timer;
};

} // namespace platform::display
