/*
 * Answers questions about one step of a touch and about the touches an event carries. A touch
 * holds its target as a raw pointer paired with that object's lifeline; isTouching() goes through
 * target(), and the searches in the event data go through isTouching(), so a touch whose object is
 * gone matches nothing.
 */
#include "platform/display/Touch.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"

#include <stdexcept>

namespace platform::display {

Touch::Touch(int id, Phase phase, QPointF global, QPointF previousGlobal, double timestamp,
             DisplayObject* target, bool cancelled)
    : _id(id),
      _phase(phase),
      _global(global),
      _previousGlobal(previousGlobal),
      _timestamp(timestamp),
      _cancelled(cancelled),
      _target(target),
      _targetLife(target ? target->lifeline() : Disposable::Lifeline{})
{
}

DisplayObject* Touch::target() const
{
    // A touch may be kept longer than its object, so the lifeline is asked before the pointer is
    // handed out.
    return _target && _targetLife.alive() ? _target : nullptr;
}

bool Touch::isTouching(const DisplayObject& object) const
{
    // Climbs from the target through its parents; with no live target the loop does not run.
    for (const DisplayObject* o = target(); o; o = o->parent())
        if (o == &object) return true;
    return false;
}

QPointF Touch::location(const DisplayObject& space) const
{
    return space.globalToLocal(_global);
}

QPointF Touch::previousLocation(const DisplayObject& space) const
{
    return space.globalToLocal(_previousGlobal);
}

const Touch& TouchEventData::changed() const
{
    for (const auto& t : _touches)
        if (t.id() == _changedId) return t;
    throw std::logic_error("touch event without its changed touch");
}

const Touch* TouchEventData::getTouch(const DisplayObject& object, std::optional<Touch::Phase> phase) const
{
    // The pointer leads into this object's own list, so it is valid only as long as the event
    // data.
    for (const auto& t : _touches)
        if ((!phase || t.phase() == *phase) && t.isTouching(object)) return &t;
    return nullptr;
}

std::vector<Touch> TouchEventData::getTouches(const DisplayObject& object, std::optional<Touch::Phase> phase) const
{
    std::vector<Touch> out;
    for (const auto& t : _touches)
        if ((!phase || t.phase() == *phase) && t.isTouching(object)) out.push_back(t);
    return out;
}

} // namespace platform::display
