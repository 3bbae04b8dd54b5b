#pragma once

#include "platform/display/Gesture.h"

namespace platform::display {

// A single or double tap (numTapsRequired 1 or 2) with one finger: the
// finger lifts within maxTapDuration of going down and moves no farther
// than slop; the taps of a double tap follow within maxTapDelay and lie
// within maxTapDistance of each other. A second tap that comes too late or
// too far away starts a new attempt. location(): where the first tap began.
class TapGesture : public Gesture {
public:
    explicit TapGesture(DisplayObject& target, int numTapsRequired = 1, GestureManager* manager = nullptr);

    int numTapsRequired() const { return _numTapsRequired; }

    // In stage units and milliseconds.
    double slop = 16;
    double maxTapDuration = 1500;
    double maxTapDelay = 400;
    double maxTapDistance = 40;

protected:
    void onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void reset() override;

private:
    int _numTapsRequired;
    int _tapCount = 0;
    QPointF _tapStart;
    QPointF _firstTap;
    double _tapStartTime = 0;
};

} // namespace platform::display
