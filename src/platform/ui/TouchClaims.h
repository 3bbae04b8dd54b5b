#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"

#include <map>

namespace platform::display {
class DisplayObject;
class Stage;
} // namespace platform::display

namespace platform::ui {

// Which object has taken a touch for itself: a scroll container that starts
// to drag claims the touch, and the buttons and item renderers under the
// finger then let go of it, so that nothing fires at the end of a drag.
// The first claim of a touch holds until the touch ends (its last step
// reaches the stage), the claimant releases it or the claimant is gone.
//
// One per stage. Event "claim" (data: int, the touch id) at every new claim.
class TouchClaims : public EventDispatcher {
public:
    static constexpr const char* EVENT_CLAIM = "claim";

    static TouchClaims& of(display::Stage& stage);

    // Claims the touch unless another living object holds it; answers
    // whether `claimant` holds it now.
    bool claim(int touchId, display::DisplayObject& claimant);
    // Drops the claim when `claimant` holds it.
    void release(int touchId, const display::DisplayObject& claimant);
    // The living claimant of a touch, or null.
    display::DisplayObject* claimant(int touchId) const;
    // Whether someone other than `self` holds the touch.
    bool isClaimedByOther(int touchId, const display::DisplayObject& self) const;

    explicit TouchClaims(display::Stage& stage);

private:
    struct Claim {
        Disposable::Lifeline life;
        display::DisplayObject* object;
    };
    std::map<int, Claim> _claims;
    Subscriptions _subscriptions;
};

} // namespace platform::ui
