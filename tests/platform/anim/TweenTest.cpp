/*
 * Follows a tween through its normal life on the manual clock: a delay, on-start, reading the
 * start value, a write and an on-update per frame, on-complete, then the hand-over to a chained
 * tween. Callbacks record frame numbers and values, which are compared with what 60 frames a
 * second give, so a 0.5 s tween spans frames 1 to 30. The last tests cover tweens driven by a
 * getter and setter, and arguments that are refused.
 */
#include "TestSprite.h"

#include "platform/anim/Juggler.h"
#include "platform/anim/Tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::anim;
using animtest::OnClock;
using animtest::Sprite;

using Tweens = OnClock;

TEST_F(Tweens, StartThenUpdatesThenCompleteOnceWithTheExactEndValue)
{
    auto sprite = std::make_shared<Sprite>();
    std::vector<std::string> log;
    double alphaAtStart = -1, alphaAtComplete = -1, alphaAtLastUpdate = -1;
    int updates = 0;
    juggler.add(Tween::create(sprite, 0.5)
                    ->to("alpha", 0.1) // 1 + (0.1 - 1) * 1 is not exactly 0.1
                    .scaleTo(2)
                    .onStart([&] {
                        log.push_back("start@" + std::to_string(frame()));
                        alphaAtStart = (*sprite)["alpha"];
                    })
                    .onUpdate([&] {
                        ++updates;
                        alphaAtLastUpdate = (*sprite)["alpha"];
                    })
                    .onComplete([&] {
                        log.push_back("complete@" + std::to_string(frame()));
                        alphaAtComplete = (*sprite)["alpha"];
                    }));
    clock.advance(2000);
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "complete@30"}));
    EXPECT_EQ(alphaAtStart, 1); // nothing written before on-start
    // Frame 1 already writes and updates, and so does the completing frame 30.
    EXPECT_EQ(updates, 30);
    // Compared exactly, not nearly: the last write must be the given end value itself, in place
    // before the last on-update runs.
    EXPECT_EQ(alphaAtLastUpdate, 0.1);
    EXPECT_EQ(alphaAtComplete, 0.1);
    EXPECT_EQ((*sprite)["alpha"], 0.1);
    EXPECT_EQ((*sprite)["scaleX"], 2);
    EXPECT_EQ((*sprite)["scaleY"], 2);
    EXPECT_FALSE(juggler.containsTweens(sprite.get()));
}

// A 0.2 s linear slide-in whose on-start puts the panel below the screen.
TEST_F(Tweens, OnStartRunsAtTheFirstFrameAndMayPlaceTheStartValue)
{
    auto panel = std::make_shared<Sprite>();
    int startedAt = -1;
    bool done = false;
    // The tween reads its start value after on-start returns; read earlier, the panel would slide
    // from its old y of 0.
    juggler.add(Tween::create(panel, 0.2, transitions::linear)
                    ->to("y", 230)
                    .onStart([&] {
                        startedAt = frame();
                        (*panel)["y"] = 768;
                    })
                    .onComplete([&] { done = true; }));
    EXPECT_EQ(startedAt, -1); // not when added
    toFrame(1);
    EXPECT_EQ(startedAt, 1);
    // 0.2 s is 12 frames, so frame 1 covers a twelfth of the 538 from 768 to 230.
    EXPECT_NEAR((*panel)["y"], 768 - 538.0 / 12, 1e-9);
    toFrame(11);
    EXPECT_FALSE(done);
    toFrame(12);
    EXPECT_TRUE(done);
    EXPECT_EQ((*panel)["y"], 230);
}

TEST_F(Tweens, DelayWaitsThenStartsFromTheValueOfThatMoment)
{
    auto sprite = std::make_shared<Sprite>();
    int startedAt = -1, completedAt = -1;
    juggler.add(Tween::create(sprite, 0.25)
                    ->to("alpha", 0)
                    .delay(0.25)
                    .onStart([&] { startedAt = frame(); })
                    .onComplete([&] { completedAt = frame(); }));
    toFrame(10);
    (*sprite)["alpha"] = 0.8; // changed during the delay
    toFrame(15);
    EXPECT_EQ(startedAt, -1);
    // The change to 0.8 went through operator[], which does not count as a write, so a count above
    // 0 would come from the tween.
    EXPECT_EQ(sprite->writes, 0);
    toFrame(16); // the first frame past the 0.25 s delay
    EXPECT_EQ(startedAt, 16);
    // Frame 16 is 1/60 s into the 0.25 s fade, a fifteenth of it: 0.8 * 14 / 15. The 1 that alpha
    // had when the tween was added plays no part.
    EXPECT_NEAR((*sprite)["alpha"], 0.8 * (1 - (1.0 / 60) / 0.25), 1e-9);
    clock.advance(1000);
    EXPECT_EQ(completedAt, 30); // delay and duration add up to 0.5 s
    EXPECT_EQ((*sprite)["alpha"], 0);
}

// A fade-out with the fade-in chained to its end (a back navigation).
TEST_F(Tweens, ChainedTweenStartsOnTheNextFrameFromWhereTheFirstEnded)
{
    auto sprite = std::make_shared<Sprite>();
    std::vector<std::string> log;
    // Set up in full but not added: first brings it into the juggler when it completes.
    auto second = Tween::create(sprite, 0.5);
    second->to("x", 40)
        .onStart([&] {
            log.push_back("second start@" + std::to_string(frame()) + " x=" + std::to_string(int((*sprite)["x"])));
        })
        .onComplete([&] { log.push_back("second complete@" + std::to_string(frame())); });
    auto first = Tween::create(sprite, 0.5);
    first->to("x", 100).onComplete([&] { log.push_back("first complete@" + std::to_string(frame())); }).chain(second);
    juggler.add(first);
    EXPECT_FALSE(juggler.contains(second.get()));
    clock.advance(2000);
    // second spends its 30 frames on 31 to 60, so chaining costs no extra frame. It starts from
    // 100, where first ended, not from the 0 at its creation.
    EXPECT_EQ(log, (std::vector<std::string>{"first complete@30", "second start@31 x=100", "second complete@60"}));
    EXPECT_EQ((*sprite)["x"], 40);
    EXPECT_TRUE(juggler.isEmpty());
}

TEST_F(Tweens, GetterSetterTweenRunsOnlyWhileItsOwnerLives)
{
    struct Scroller : Disposable {
        double position = 0;
    };
    auto owner = std::make_shared<Scroller>();
    bool completed = false;
    auto tween = Tween::create(
        *owner, [raw = owner.get()] { return raw->position; }, [raw = owner.get()](double v) { raw->position = v; }, 1.0,
        transitions::easeOutCubic);
    tween->to(200).onComplete([&] { completed = true; });
    EXPECT_EQ(tween->target(), nullptr); // not Tweenable: removed by handle, or stopped by dispose
    juggler.add(tween);
    toFrame(30);
    // Half of the time on easeOutCubic is 1 - 0.5^3 = 0.875 of the way, so 175.
    EXPECT_NEAR(owner->position, 200 * 0.875, 1e-6);
    owner->dispose();
    double frozen = owner->position;
    clock.advance(2000);
    EXPECT_EQ(owner->position, frozen);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(juggler.isEmpty());
    EXPECT_FALSE(clock.advanceToNext());
}

TEST_F(Tweens, PropertiesMustExistAndMatchTheKindOfTween)
{
    Sprite sprite;
    // Bad arguments are refused while the tween is being set up, before it reaches the juggler, so
    // the clock is not moved here.
    auto tween = Tween::create(sprite, 0.5);
    EXPECT_THROW(tween->to("depth", 1), std::invalid_argument);
    EXPECT_THROW(tween->to(1.0), std::logic_error);
    // A tween chained to itself would hand over to itself and have no end.
    EXPECT_THROW(tween->chain(tween), std::invalid_argument);
    auto value = Tween::create(sprite, [] { return 0.0; }, [](double) {}, 0.5);
    // This kind moves one unnamed number, so a property name has no meaning for it; the property
    // tween above refuses the unnamed form.
    EXPECT_THROW(value->to("x", 1), std::logic_error);
    EXPECT_EQ(value->target(), &sprite); // a Tweenable owner: removeTweens(owner) covers it
    std::shared_ptr<Sprite> none;
    EXPECT_THROW(Tween::create(none, 0.5), std::invalid_argument);
}
