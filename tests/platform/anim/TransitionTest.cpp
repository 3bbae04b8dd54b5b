/*
 * Checks the easing curves twice against one table: first as plain functions and by name, then
 * through a tween that moves a sprite on the manual clock. A curve added to the table comes under
 * both tests.
 */
#include "TestSprite.h"

#include "platform/anim/Transitions.h"
#include "platform/anim/Tween.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using namespace platform::anim;
using animtest::OnClock;
using animtest::Sprite;

namespace {

struct Curve {
    const char* name;
    Transition fn;
    // The share of the way at 0, 0.2, 0.5, 0.8 and 1 of the time.
    std::array<double, 5> share;
};

const std::array<double, 5> kAt{0, 0.2, 0.5, 0.8, 1};

// The shares follow from t, t * t, 1 - (1 - t)^2 and 1 - (1 - t)^3; at 0.2 the last gives 1 -
// 0.512 = 0.488.
const Curve kCurves[] = {
    {"linear", transitions::linear, {0, 0.2, 0.5, 0.8, 1}},
    {"easeIn", transitions::easeIn, {0, 0.04, 0.25, 0.64, 1}},
    {"easeOut", transitions::easeOut, {0, 0.36, 0.75, 0.96, 1}},
    {"easeOutCubic", transitions::easeOutCubic, {0, 0.488, 0.875, 0.992, 1}},
};

} // namespace

TEST(Transitions, ShareOfTheWayAtPointsOfTimeAndByName)
{
    for (const auto& c : kCurves) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transitionNamed(c.name), c.fn);
        for (std::size_t i = 0; i < kAt.size(); ++i) EXPECT_NEAR(c.fn(kAt[i]), c.share[i], 1e-12) << "at " << kAt[i];
    }
    EXPECT_THROW(transitionNamed("easeOutBounce"), std::invalid_argument);
    EXPECT_THROW(transitionNamed(""), std::invalid_argument);
}

using TweenTransitions = OnClock;

// A 0.5 s tween on the shared clock: 0.2 of its time is 6 frames of 1/60 s.
TEST_F(TweenTransitions, SpriteFollowsTheCurveFrameByFrame)
{
    const int framesAt[] = {0, 6, 15, 24, 30};
    for (const auto& c : kCurves) {
        SCOPED_TRACE(c.name);
        Sprite sprite;
        sprite["x"] = 100;
        // The clock runs on from curve to curve, so frames count from here: the second curve
        // starts at frame 30.
        int start = frame();
        juggler.add(Tween::create(sprite, 0.5, c.fn)->to("x", 300));
        for (std::size_t i = 1; i < kAt.size(); ++i) {
            toFrame(start + framesAt[i]);
            // For easeIn at frame 6 this is 100 + 200 * 0.04 = 108.
            EXPECT_NEAR(sprite["x"], 100 + 200 * c.share[i], 1e-6) << "at " << kAt[i];
        }
        EXPECT_EQ(sprite["x"], 300);
        EXPECT_TRUE(juggler.isEmpty());
    }
}
