#pragma once

#include "platform/core/Disposable.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace platform::display {

class DisplayObject;

// One finger (or the mouse) on the stage, at one step of its life. Positions
// are global: in the stage's space.
class Touch {
public:
    enum class Phase { Began, Moved, Ended };

    Touch() = default;
    Touch(int id, Phase phase, QPointF global, QPointF previousGlobal, double timestamp, DisplayObject* target,
          bool cancelled = false);

    int id() const { return _id; }
    Phase phase() const { return _phase; }
    QPointF global() const { return _global; }
    QPointF previousGlobal() const { return _previousGlobal; }
    // Milliseconds on the UI thread's clock (Scheduler::now()).
    double timestamp() const { return _timestamp; }
    // Set on the ended step of a touch the system took away (no lift); such a
    // touch ends like any other, so whoever follows touches sees it end.
    bool cancelled() const { return _cancelled; }

    // The object hit when the touch began; it keeps the touch until the
    // touch ends, wherever the finger moves. Null once it is gone or disposed.
    DisplayObject* target() const;
    // Whether the target is `object` or lies inside it.
    bool isTouching(const DisplayObject& object) const;

    // The position in the space of an object.
    QPointF location(const DisplayObject& space) const;
    QPointF previousLocation(const DisplayObject& space) const;

private:
    int _id = 0;
    Phase _phase = Phase::Began;
    QPointF _global;
    QPointF _previousGlobal;
    double _timestamp = 0;
    bool _cancelled = false;
    DisplayObject* _target = nullptr;
    Disposable::Lifeline _targetLife;
};

// The payload of the bubbling "touch" event: the touches on the stage at the
// moment one of them changed, that one included with its new phase.
class TouchEventData {
public:
    TouchEventData(std::vector<Touch> touches, int changedId) : _touches(std::move(touches)), _changedId(changedId) {}

    const std::vector<Touch>& touches() const { return _touches; }
    // The touch whose step sent the event.
    const Touch& changed() const;

    // The first touch on `object` (its target is the object or inside it),
    // in the given phase when one is given; null when there is none.
    const Touch* getTouch(const DisplayObject& object, std::optional<Touch::Phase> phase = {}) const;
    std::vector<Touch> getTouches(const DisplayObject& object, std::optional<Touch::Phase> phase = {}) const;
    bool interactsWith(const DisplayObject& object) const { return getTouch(object) != nullptr; }

private:
    std::vector<Touch> _touches;
    int _changedId;
};

} // namespace platform::display
