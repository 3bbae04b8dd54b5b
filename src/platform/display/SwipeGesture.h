#pragma once

#include "platform/display/Gesture.h"

namespace platform::display {

enum class SwipeDirection : unsigned { None = 0, Left = 1, Right = 2, Up = 4, Down = 8 };

constexpr SwipeDirection operator|(SwipeDirection a, SwipeDirection b)
{
    return SwipeDirection(unsigned(a) | unsigned(b));
}
constexpr bool has(SwipeDirection set, SwipeDirection d)
{
    return (unsigned(set) & unsigned(d)) != 0;
}
constexpr SwipeDirection SwipeHorizontal = SwipeDirection::Left | SwipeDirection::Right;
constexpr SwipeDirection SwipeVertical = SwipeDirection::Up | SwipeDirection::Down;

// A quick one-finger stroke in one of the allowed directions: once the finger
// has moved minOffset along the stroke's axis, at no less than minVelocity
// (timed from when it last rested within slop of where it went down, pauses
// left out), and no more than maxAngle degrees off that axis, the swipe is
// recognised while the finger is still down. direction(), offsetX() and
// offsetY() tell which way it went. A stroke that turns into a slow drag or
// runs along the other axis fails.
class SwipeGesture : public Gesture {
public:
    explicit SwipeGesture(DisplayObject& target, SwipeDirection directions = SwipeHorizontal,
                          GestureManager* manager = nullptr);

    SwipeDirection directions() const { return _directions; }
    void setDirections(SwipeDirection directions) { _directions = directions; }

    // The direction of the last recognised swipe and its movement in stage units.
    SwipeDirection direction() const { return _direction; }
    double offsetX() const { return _offset.x(); }
    double offsetY() const { return _offset.y(); }

    // In stage units, units per millisecond and degrees.
    double slop = 16;
    double minOffset = 50;
    double minVelocity = 0.3;
    double maxAngle = 30;

protected:
    void onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;

private:
    SwipeDirection _directions;
    SwipeDirection _direction = SwipeDirection::None;
    QPointF _offset;
    QPointF _start;
    double _lastTime = 0;
    double _activeTime = 0;
};

} // namespace platform::display
