/*
 * Checks how tweens and delayed calls end early: by removal, from inside a callback, when the
 * target is disposed or dropped, and when the clock is destroyed. The tests add work to the shared
 * juggler, drive a manual clock to a chosen frame, interfere, then run past the planned end to see
 * that nothing more happens. Destroying a clock empties the juggler, which is how one test leaves
 * nothing behind for the next. Expected values follow from 60 frames a second.
 */
#include "TestSprite.h"

#include "platform/anim/Juggler.h"
#include "platform/anim/Tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;
using namespace platform::anim;
using animtest::OnClock;
using animtest::Sprite;

using Removal = OnClock;

TEST_F(Removal, RemoveTweensOfOneObjectLeavesTheOthersRunning)
{
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    bool aCompleted = false, bCompleted = false;
    double level = 0;
    juggler.add(Tween::create(a, 1)->to("x", 100).onComplete([&] { aCompleted = true; }));
    juggler.add(Tween::create(a, 1)->to("alpha", 0));
    // A getter/setter tween whose owner is Tweenable reports that owner as its target, so
    // removeTweens(a) takes this one along with the two property tweens.
    juggler.add(Tween::create(*a, [&] { return level; }, [&](double v) { level = v; }, 1)->to(10));
    juggler.add(Tween::create(b, 1)->to("x", 100).onComplete([&] { bCompleted = true; }));
    toFrame(30);
    EXPECT_TRUE(juggler.containsTweens(a.get()));
    juggler.removeTweens(a.get());
    EXPECT_FALSE(juggler.containsTweens(a.get()));
    EXPECT_TRUE(juggler.containsTweens(b.get()));
    clock.advance(1000);
    // Removal leaves the values where frame 30 of 60 put them: x = 100 * 0.5, alpha = 1 - 0.5,
    // level = 10 * 0.5. It must not jump to the end values.
    EXPECT_NEAR((*a)["x"], 50, 1e-6);
    EXPECT_NEAR((*a)["alpha"], 0.5, 1e-6);
    EXPECT_NEAR(level, 5, 1e-6);
    EXPECT_FALSE(aCompleted);
    EXPECT_TRUE(bCompleted);
    EXPECT_EQ((*b)["x"], 100);
}

TEST_F(Removal, TweenRemovedInItsOwnCallbackStopsAtOnce)
{
    auto sprite = std::make_shared<Sprite>();
    int updates = 0;
    bool completed = false;
    // The callbacks capture self by reference; a copy of the shared_ptr stored in the tween's own
    // callback would make the tween own itself.
    std::shared_ptr<Tween> self = Tween::create(sprite, 0.5);
    self->to("x", 100)
        .onUpdate([&] {
            // On-update runs after the frame's write, so the tenth value is still written before
            // the tween goes: 100 * 10 / 30, as 0.5 s is 30 frames.
            if (++updates == 10) juggler.remove(self.get());
        })
        .onComplete([&] { completed = true; });
    juggler.add(self);

    // Removed from its on-start: it never writes.
    auto other = std::make_shared<Sprite>();
    bool otherUpdated = false;
    // On-start comes before the first write and the first on-update, so removal there has to cut
    // off the rest of the same frame.
    juggler.add(Tween::create(other, 0.5)
                    ->to("x", 100)
                    .onStart([&] { juggler.removeTweens(other.get()); })
                    .onUpdate([&] { otherUpdated = true; }));

    clock.advance(1000);
    EXPECT_EQ(updates, 10);
    EXPECT_FALSE(completed);
    EXPECT_NEAR((*sprite)["x"], 100.0 * 10 / 30, 1e-6);
    EXPECT_EQ(other->writes, 0);
    EXPECT_FALSE(otherUpdated);
    EXPECT_TRUE(juggler.isEmpty());
}

TEST_F(Removal, ACallbackRemovingALaterTweenOfTheSameFrameKeepsItFromRunning)
{
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    // Tweens run in the order they were added, so a's callback comes before b's turn in frame 5. b
    // has written in frames 1 to 4 and must lose its fifth write although it was present when the
    // frame began.
    juggler.add(Tween::create(a, 0.5)->to("x", 100).onUpdate([&] {
        if (frame() == 5) juggler.removeTweens(b.get());
    }));
    juggler.add(Tween::create(b, 0.5)->to("x", 100));
    clock.advance(1000);
    EXPECT_EQ(b->writes, 4);
    EXPECT_EQ((*a)["x"], 100);
}

TEST_F(Removal, RemovalInOnCompleteCancelsTheChainedTween)
{
    auto sprite = std::make_shared<Sprite>();
    auto next = Tween::create(sprite, 0.5);
    next->to("x", 0);
    auto first = Tween::create(sprite, 0.5);
    // On-complete runs before the hand-over. next is not in the juggler yet, so removing the
    // sprite's tweens has to stop first from passing on; otherwise next would bring x back to 0.
    first->to("x", 100).onComplete([&] { juggler.removeTweens(sprite.get()); }).chain(next);
    juggler.add(first);
    clock.advance(2000);
    EXPECT_EQ((*sprite)["x"], 100);
    EXPECT_FALSE(juggler.contains(next.get()));
}

using DyingTargets = OnClock;

TEST_F(DyingTargets, TargetDisposedMidTweenIsNeverTouchedAgain)
{
    auto sprite = std::make_shared<Sprite>();
    bool completed = false;
    juggler.add(Tween::create(sprite, 1)->to("x", 100).onComplete([&] { completed = true; }));
    toFrame(30);
    sprite->dispose(); // removes its tweens, as a display object does
    // Counted after dispose(), so that a later write shows as a difference.
    int writes = sprite->writes;
    EXPECT_FALSE(juggler.containsTweens(sprite.get()));
    clock.advance(2000);
    EXPECT_EQ(sprite->writes, writes);
    EXPECT_FALSE(completed);
    // With the tween gone the juggler must stop asking for frames, which leaves the clock nothing
    // to run.
    EXPECT_FALSE(clock.advanceToNext());
}

TEST_F(DyingTargets, TargetDisposedOrDroppedInsideItsOwnCallbacks)
{
    // Disposed from on-update: no further callback, no write.
    auto disposed = std::make_shared<Sprite>();
    int updates = 0;
    bool completed = false;
    juggler.add(Tween::create(disposed, 0.5)
                    ->to("x", 100)
                    .onUpdate([&] {
                        // A frame writes first and calls on-update second, so disposal in the
                        // third update leaves three writes.
                        if (++updates == 3) disposed->dispose();
                    })
                    .onComplete([&] { completed = true; }));

    // Its last owner lets go in on-start: kept alive to the end of that
    // advance, then gone; the tween finds it gone and drops out.
    auto dropped = std::make_shared<Sprite>();
    std::weak_ptr<Sprite> weak = dropped;
    int droppedUpdates = 0;
    juggler.add(Tween::create(dropped, 0.5)
                    ->to("x", 100)
                    .onStart([&] { dropped.reset(); })
                    .onUpdate([&] { ++droppedUpdates; }));

    // A chained tween whose target is disposed before it begins never writes.
    auto later = std::make_shared<Sprite>();
    auto chained = Tween::create(later, 0.5);
    chained->to("x", 100);
    auto carrier = std::make_shared<Sprite>();
    // When the carrier completes, chained is not in the juggler yet, so the removal done by
    // dispose() does not reach it. The tween must notice the disposed target itself when its turn
    // comes.
    juggler.add(Tween::create(carrier, 0.1)->to("x", 1).onComplete([&] { later->dispose(); }).chain(chained));

    clock.advance(2000);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(completed);
    EXPECT_EQ(disposed->writes, 3);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(droppedUpdates, 1); // the start frame ran to its end with the target pinned
    EXPECT_EQ(later->writes, 0);
    EXPECT_TRUE(juggler.isEmpty());
    EXPECT_FALSE(clock.advanceToNext());
}

// An owner that does not remove its tweens in dispose(): the tween itself
// notices, stops, and does not hand over to its chained tween.
TEST_F(DyingTargets, OwnerDisposedInsideACallbackStopsTheTweenAndItsChain)
{
    struct Counter : Disposable {
        double value = 0;
        int sets = 0;
    };
    auto owner = std::make_shared<Counter>();
    auto sprite = std::make_shared<Sprite>();
    auto next = Tween::create(sprite, 0.5);
    next->to("x", 100);
    bool completed = false;
    // The getter and setter hold a raw pointer so that the tween does not keep its owner alive;
    // the tween watches the Disposable passed first to know how long they may be called.
    auto tween = Tween::create(
        *owner, [raw = owner.get()] { return raw->value; },
        [raw = owner.get()](double v) {
            raw->value = v;
            ++raw->sets;
        },
        0.5);
    tween->to(10)
        .onUpdate([&] {
            // 0.5 s is 30 frames, so the 30th set has already written the end value. Disposal
            // between that write and on-complete must still suppress both on-complete and the
            // chained tween.
            if (owner->sets == 30) owner->dispose(); // on the completing frame
        })
        .onComplete([&] { completed = true; })
        .chain(next);
    juggler.add(tween);
    clock.advance(2000);
    EXPECT_EQ(owner->sets, 30);
    EXPECT_FALSE(completed);
    EXPECT_EQ(sprite->writes, 0);
    EXPECT_TRUE(juggler.isEmpty());
}

using DelayedCalls = OnClock;

TEST_F(DelayedCalls, RunOnceOnTheAnimationClockAndCanBeCancelled)
{
    // Holds the frame number of a call that ran; -1 and -2 mark the two calls that must not run.
    std::vector<int> ran;
    juggler.delayCall(1.0, [&] { ran.push_back(frame()); });
    auto cancelled = juggler.delayCall(0.5, [&] { ran.push_back(-1); });
    juggler.remove(cancelled.get());
    // Both due on the same frame: the earlier one cancels the later one.
    std::shared_ptr<DelayedCall> victim;
    juggler.delayCall(0.25, [&] {
        ran.push_back(frame());
        juggler.remove(victim.get());
    });
    victim = juggler.delayCall(0.25, [&] { ran.push_back(-2); });
    clock.advance(3000);
    EXPECT_EQ(ran, (std::vector<int>{15, 60}));
    EXPECT_FALSE(clock.advanceToNext());
}

TEST_F(DelayedCalls, PauseWhileFramesAreOff)
{
    bool ran = false;
    juggler.delayCall(0.5, [&] { ran = true; });
    toFrame(15);
    // A delayed call counts animation time, not clock time: the 5000 ms without frames add nothing
    // to the 0.25 s it has behind it.
    clock.setRendering(false);
    clock.advance(5000);
    EXPECT_FALSE(ran);
    clock.setRendering(true);
    // 240 ms hold 14 frames, which brings the call to 29 of its 30; the next 20 ms hold the last
    // one.
    clock.advance(240);
    EXPECT_FALSE(ran);
    clock.advance(20);
    EXPECT_TRUE(ran);
}

TEST(MainJuggler, AsksForFramesOnlyWhileSomethingAnimates)
{
    ManualClock clock;
    auto& juggler = Juggler::main();
    EXPECT_FALSE(clock.advanceToNext());
    auto sprite = std::make_shared<Sprite>();
    juggler.add(Tween::create(sprite, 0.5)->to("x", 100));
    EXPECT_TRUE(clock.advanceToNext()); // a frame was asked for
    clock.advance(1000);
    EXPECT_EQ((*sprite)["x"], 100);
    EXPECT_FALSE(clock.advanceToNext());

    // Removed from outside a frame: at most the frame already asked for runs.
    juggler.add(Tween::create(sprite, 0.5)->to("x", 0));
    juggler.removeTweens(sprite.get());
    // Uses up a frame that add() may have requested before the removal; no new request may follow
    // it.
    clock.advance(100);
    EXPECT_FALSE(clock.advanceToNext());
    EXPECT_EQ((*sprite)["x"], 100);
}

TEST(MainJuggler, LetsGoOfAClockThatIsDestroyedAndRunsOnTheNextOne)
{
    auto& juggler = Juggler::main();
    auto sprite = std::make_shared<Sprite>();
    // The delayed call's closure holds a copy of the token. Once the local one is reset, captured
    // expires when that closure is destroyed, so it shows that the call was freed and not just
    // skipped.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> captured = token;
    bool lateCall = false;
    {
        ManualClock first;
        juggler.add(Tween::create(sprite, 1)->to("x", 100));
        juggler.delayCall(2.0, [&lateCall, token] { lateCall = true; });
        token.reset();
        first.advance(500);
        EXPECT_NEAR((*sprite)["x"], 50, 1e-6);
    }
    // The first clock took its animations with it.
    EXPECT_TRUE(juggler.isEmpty());
    EXPECT_FALSE(juggler.containsTweens(sprite.get()));
    EXPECT_TRUE(captured.expired());

    ManualClock second;
    bool completed = false;
    // Starts from the 50 left by the first clock. The 3000 ms also pass the 2 s delay of the old
    // call, so a surviving one would set lateCall.
    juggler.add(Tween::create(sprite, 0.5)->to("x", 0).onComplete([&] { completed = true; }));
    second.advance(3000);
    EXPECT_TRUE(completed);
    EXPECT_EQ((*sprite)["x"], 0);
    EXPECT_FALSE(lateCall);
    EXPECT_FALSE(second.advanceToNext());
}
