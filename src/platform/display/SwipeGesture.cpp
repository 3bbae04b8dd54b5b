#include "platform/display/SwipeGesture.h"

#include <QLineF>

#include <cmath>
#include <numbers>

namespace platform::display {

namespace {
constexpr double kMaxGap = 50;
}

SwipeGesture::SwipeGesture(DisplayObject& target, SwipeDirection directions, GestureManager* manager)
    : Gesture(target, manager), _directions(directions)
{
}

void SwipeGesture::onTouchBegan(const Touch& touch)
{
    if (touchesCount() > 1) {
        fail();
        return;
    }
    _start = touch.global();
    _lastTime = touch.timestamp();
    _activeTime = 0;
}

void SwipeGesture::onTouchMoved(const Touch& touch)
{
    const QPointF d = touch.global() - _start;
    const double ax = std::abs(d.x());
    const double ay = std::abs(d.y());
    // The stroke is timed from its last rest. Moves are reported while the
    // finger moves, so a long gap between two of them is a pause, which
    // counts for no more than kMaxGap.
    const double gap = touch.timestamp() - _lastTime;
    _lastTime = touch.timestamp();
    if (std::hypot(ax, ay) <= slop) {
        _activeTime = 0;
        return;
    }
    _activeTime += std::min(gap, kMaxGap);
    const double elapsed = std::max(_activeTime, 1.0);
    const double tolerance = std::tan(maxAngle * std::numbers::pi / 180.0);

    const bool horizontalAllowed = has(_directions, SwipeHorizontal);
    const bool verticalAllowed = has(_directions, SwipeVertical);
    const bool mostlyHorizontal = ay <= ax * tolerance;
    const bool mostlyVertical = ax <= ay * tolerance;

    // Far enough along an allowed axis, the stroke decides: recognised when
    // it went an allowed way fast enough, failed otherwise.
    auto decide = [&](SwipeDirection dir, double along) {
        if (!has(_directions, dir) || along / elapsed < minVelocity) return fail();
        _direction = dir;
        _offset = d;
        recognize(touch.global());
    };
    if (horizontalAllowed && mostlyHorizontal && ax >= minOffset)
        return decide(d.x() < 0 ? SwipeDirection::Left : SwipeDirection::Right, ax);
    if (verticalAllowed && mostlyVertical && ay >= minOffset)
        return decide(d.y() < 0 ? SwipeDirection::Up : SwipeDirection::Down, ay);
    // Off the axis of every allowed direction: a drag the other way.
    if (!(horizontalAllowed && mostlyHorizontal) && !(verticalAllowed && mostlyVertical)) fail();
}

void SwipeGesture::onTouchEnded(const Touch&)
{
    fail();
}

} // namespace platform::display
