/*
 * Records who owns each touch, so that a gesture in one object can silence others under the same
 * finger. claim sets an entry and announces it, claimant filters out dead owners for the other
 * queries, and the stage listener erases the entry when the touch ends.
 */
#include "platform/ui/TouchClaims.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/detail/PerStage.h"

namespace platform::ui {

TouchClaims& TouchClaims::of(display::Stage& stage)
{
    static detail::PerStage<TouchClaims> registry;
    return registry.get(stage, [&stage] { return std::make_shared<TouchClaims>(stage); });
}

TouchClaims::TouchClaims(display::Stage& stage)
{
    // The stage hears every step last, after everyone under the finger.
    _subscriptions.listen(stage, display::TouchProcessor::EVENT_TOUCH, [this](Event& e) {
        const auto* data = e.dataAs<display::TouchEventData>();
        if (data && data->changed().phase() == display::Touch::Phase::Ended) _claims.erase(data->changed().id());
    });
}

bool TouchClaims::claim(int touchId, display::DisplayObject& claimant)
{
    // A repeated claim by the holder answers true without a second event. A dead holder reads as
    // null here, so its entry is overwritten below.
    if (display::DisplayObject* holder = this->claimant(touchId)) return holder == &claimant;
    _claims[touchId] = Claim{claimant.lifeline(), &claimant};
    dispatchEventWith(EVENT_CLAIM, false, touchId);
    return true;
}

void TouchClaims::release(int touchId, const display::DisplayObject& claimant)
{
    auto it = _claims.find(touchId);
    // Compares addresses only, so a release by anyone but the recorded claimant changes nothing.
    if (it != _claims.end() && it->second.object == &claimant) _claims.erase(it);
}

display::DisplayObject* TouchClaims::claimant(int touchId) const
{
    auto it = _claims.find(touchId);
    if (it == _claims.end() || !it->second.life.alive()) return nullptr;
    return it->second.object;
}

bool TouchClaims::isClaimedByOther(int touchId, const display::DisplayObject& self) const
{
    display::DisplayObject* holder = claimant(touchId);
    return holder && holder != &self;
}

} // namespace platform::ui
