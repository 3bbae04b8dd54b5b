#pragma once

#include "platform/display/Sprite.h"

#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace platform::anim {
class Tween;
}

namespace platform::display {
class SwipeGesture;
}

namespace platform::ui {
class ScrollContainer;
}

namespace screen::navigator {

// Several sub-screens of one template side by side in a clipped area, one
// shown at a time. Sub-screens live under numeric positions the user picks
// (not necessarily contiguous); showScreenAt slides from the shown one to
// another over transitionDuration seconds (cubic ease-out), the new one
// coming from the left when its position is lower and from the right
// otherwise. Swipes on a sub-screen and back() move through swipeOrder.
// "change" (data: the position, a double) follows every position that has
// become the shown one.
//
// Removing or replacing a sub-screen while a slide runs first finishes the
// slide at once (both at their end positions, the old one hidden, "change"
// for the new position), so no tween is left on a sub-screen that is gone.
class HorizontalScreenNavigator final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
    static constexpr double DEFAULT_TRANSITION = 0.5;

    HorizontalScreenNavigator(double width, double height);
    ~HorizontalScreenNavigator() override;

    // The positions in navigation order, set and extended by the user.
    std::vector<double> swipeOrder;

    double transitionDuration() const { return _transitionDuration; }
    void setTransitionDuration(double seconds) { _transitionDuration = seconds; }

    // The shown position; NaN while none is.
    double getCurrentVisible() const { return _visible; }
    bool inTransition() const { return _inTransition; }

    // A sub-screen already at the position is removed first (not disposed).
    // A NaN position is ignored.
    void addScreenAt(std::shared_ptr<platform::display::DisplayObject> screen, double position);
    void removeScreenAt(double position, bool dispose = false);
    std::shared_ptr<platform::display::DisplayObject> getScreenAt(double position) const;

    // False for the shown position, an empty one or while a slide runs.
    bool showScreenAt(double position);
    void back();
    bool canBackScroll() const;

    // The clipping container that holds the sub-screens.
    const std::shared_ptr<platform::ui::ScrollContainer>& clipArea() const { return _mask; }
    // The swipe recogniser of a position, or null.
    std::shared_ptr<platform::display::SwipeGesture> gestureAt(double position) const;

    void dispose() override;

private:
    void _addGestures(double position, platform::display::DisplayObject& screen);
    void _removeGestures(double position);
    void _swipeLeft();
    void _swipeRight();
    void finishSlide();
    void endSlide(double position);
    void stopSlideTweens();

    double _transitionDuration = DEFAULT_TRANSITION;
    double _visible = NONE;
    std::shared_ptr<platform::ui::ScrollContainer> _mask;
    bool _inTransition = false;
    std::map<double, std::shared_ptr<platform::display::DisplayObject>> _screens;
    std::map<double, std::shared_ptr<platform::display::SwipeGesture>> _gestures;

    // The running slide.
    std::shared_ptr<platform::anim::Tween> _slideIn;
    std::shared_ptr<platform::anim::Tween> _slideOut;
    std::shared_ptr<platform::display::DisplayObject> _slideIncoming;
    std::shared_ptr<platform::display::DisplayObject> _slideOutgoing;
    double _slideTarget = NONE;
    double _slideOutEnd = 0;
};

} // namespace screen::navigator
