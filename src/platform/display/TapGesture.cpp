/*
 * Counts short, nearly still one-finger touches towards one gesture. Each accepted lift raises a
 * count, which either recognises the gesture or starts a timer that fails it unless another touch
 * begins first. reset() clears the count.
 */
#include "platform/display/TapGesture.h"

#include <QLineF>

#include <algorithm>

namespace platform::display {

TapGesture::TapGesture(DisplayObject& target, int numTapsRequired, GestureManager* manager)
    : Gesture(target, manager), _numTapsRequired(std::max(1, numTapsRequired))
{
}

void TapGesture::onTouchBegan(const Touch& touch)
{
    if (touchesCount() > 1) {
        fail();
        return;
    }
    cancelTimer();
    // Measured from the first tap of the run, so taps cannot drift step by step: at the default
    // 40, a touch 50 units away becomes a new first tap.
    if (_tapCount > 0 && QLineF(_firstTap, touch.global()).length() > maxTapDistance) _tapCount = 0;
    _tapStart = touch.global();
    _tapStartTime = touch.timestamp();
    if (_tapCount == 0) _firstTap = touch.global();
}

void TapGesture::onTouchMoved(const Touch& touch)
{
    if (QLineF(_tapStart, touch.global()).length() > slop) fail();
}

void TapGesture::onTouchEnded(const Touch& touch)
{
    if (touch.cancelled() || QLineF(_tapStart, touch.global()).length() > slop
        || touch.timestamp() - _tapStartTime > maxTapDuration) {
        fail();
        return;
    }
    if (++_tapCount >= _numTapsRequired) {
        recognize(_firstTap);
        return;
    }
    startTimer(maxTapDelay, [this] { fail(); });
}

void TapGesture::reset()
{
    _tapCount = 0;
    Gesture::reset();
}

} // namespace platform::display
