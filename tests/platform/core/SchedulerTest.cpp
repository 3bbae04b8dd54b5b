/*
 * Checks when and in what order the manual clock runs timers, posted work and frames. advance()
 * goes from one due item to the next, so a callback sees its own due time and a day passes without
 * waiting. Frames sit on a 60 Hz grid and run while something asks for them and rendering is on.
 * The later tests concern lifetime: which clock is current, callbacks of objects that are gone,
 * and handles whose clock is gone.
 */
#include "platform/core/Disposable.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

TEST(ManualClock, RunsTimersInTimeOrderWithNowAtEachDueTime)
{
    ManualClock clock;
    std::vector<std::string> log;
    // name is copied into the closure because rec's parameter is gone when the timer runs; now()
    // is read at the call, not at registration.
    auto rec = [&](const char* name) { return [&, name] { log.push_back(name + std::string("@") + std::to_string(int(clock.now()))); }; };
    clock.setTimeout(300, rec("c"));
    clock.setTimeout(100, rec("a"));
    clock.setTimeout(100, rec("b")); // same time: order of registration
    clock.setTimeout(1000, rec("late"));
    clock.advance(500);
    EXPECT_EQ(log, (std::vector<std::string>{"a@100", "b@100", "c@300"}));
    EXPECT_EQ(clock.now(), 500);
    clock.advance(500);
    EXPECT_EQ(log.back(), "late@1000");
}

TEST(ManualClock, TimerScheduledByATimerRunsInTheSameAdvanceWhenDue)
{
    ManualClock clock;
    std::vector<double> at;
    clock.setTimeout(100, [&] {
        at.push_back(clock.now());
        // Counted from the running timer's due time of 100, not from the 250 at which the advance
        // ends, so it falls due at 200.
        clock.setTimeout(100, [&] { at.push_back(clock.now()); });
    });
    clock.advance(250);
    EXPECT_EQ(at, (std::vector<double>{100, 200}));
}

TEST(ManualClock, IntervalRepeatsAndCanBeCancelledFromItsOwnCallback)
{
    ManualClock clock;
    int runs = 0;
    TimerId id = 0;
    // id is declared first so that the callback can cancel by it. The runs come at 1000, 2000 and
    // 3000 ms, and the remaining 7 s bring none.
    id = clock.setInterval(1000, [&] {
        if (++runs == 3) clock.cancel(id);
    });
    clock.advance(10000);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(clock.isPending(id));
}

TEST(ManualClock, ADayOfHourlyPollsRunsWithoutWaiting)
{
    ManualClock clock;
    int polls = 0;
    // One poll a second over a simulated day gives 24 * 3600 = 86400 calls.
    clock.setInterval(1000, [&] { ++polls; });
    clock.advance(24.0 * 3600 * 1000);
    EXPECT_EQ(polls, 24 * 3600);
}

TEST(ManualClock, CancelledTimeoutNeverRuns)
{
    ManualClock clock;
    bool ran = false;
    TimerId id = clock.setTimeout(10, [&] { ran = true; });
    EXPECT_TRUE(clock.isPending(id));
    clock.cancel(id);
    clock.advance(100);
    EXPECT_FALSE(ran);
    clock.cancel(id); // twice is harmless
    clock.cancel(0);
}

TEST(ManualClock, PostRunsOnTheNextTurnNotInline)
{
    ManualClock clock;
    bool ran = false;
    clock.post([&] { ran = true; });
    EXPECT_FALSE(ran);
    clock.runPending();
    EXPECT_TRUE(ran);
}

TEST(ManualClock, FramesAreSixtyASecondAndNextFrameWaitsForAFrameBoundary)
{
    ManualClock clock;
    int frames = 0;
    double lastSeconds = 0;
    TimerId f = clock.onFrame([&](double s) {
        ++frames;
        lastSeconds = s;
    });
    clock.advance(1000);
    EXPECT_EQ(frames, 60);
    EXPECT_NEAR(lastSeconds, 1.0 / 60, 1e-9);
    clock.cancel(f);

    std::vector<double> at;
    // Time is now 1005, between the frames at 1000 and about 1016.67. The request waits for the
    // latter rather than for a full frame length from now.
    clock.advance(5); // between frames
    clock.nextFrame([&] {
        at.push_back(clock.now());
        // Added during a frame: runs at the following frame, not this one.
        clock.nextFrame([&] { at.push_back(clock.now()); });
    });
    clock.advance(100);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 1000 + Scheduler::FRAME_MS, 1e-6);
    EXPECT_NEAR(at[1] - at[0], Scheduler::FRAME_MS, 1e-6);
}

TEST(ManualClock, NextFrameCancelledByAnEarlierCallbackOfTheSameFrameIsSkipped)
{
    ManualClock clock;
    TimerId second = 0;
    bool ran = false;
    // Both requests belong to the same frame, so the cancellation must reach one that is already
    // due. second gets its value below, before the frame runs.
    clock.nextFrame([&] { clock.cancel(second); });
    second = clock.nextFrame([&] { ran = true; });
    clock.advance(50);
    EXPECT_FALSE(ran);
}

TEST(ManualClock, NoFramesWhileRenderingIsOffButTimersRun)
{
    ManualClock clock;
    int frames = 0, timers = 0;
    clock.onFrame([&](double) { ++frames; });
    clock.setRendering(false);
    clock.setTimeout(500, [&] { ++timers; });
    clock.advance(1000);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(timers, 1);
    clock.setRendering(true);
    clock.advance(1000);
    // The frames missed while rendering was off are not made up for.
    EXPECT_EQ(frames, 60);
}

TEST(ManualClock, FirstFrameAfterAnIdleSpellCountsOneFrameNotTheGap)
{
    ManualClock clock;
    std::vector<double> seconds;
    TimerId f = clock.onFrame([&](double s) { seconds.push_back(s); });
    // 50 ms hold three frames; the two after the idle spell make five.
    clock.advance(50);
    clock.cancel(f);
    clock.advance(10000); // nobody wants frames: none run
    ASSERT_EQ(seconds.size(), 3u);
    clock.onFrame([&](double s) { seconds.push_back(s); });
    clock.advance(2 * Scheduler::FRAME_MS);
    ASSERT_EQ(seconds.size(), 5u);
    // Measured from the last frame that ran, this would be about 10 s and make an animation jump.
    EXPECT_NEAR(seconds[3], 1.0 / 60, 1e-9);
    EXPECT_NEAR(seconds[4], 1.0 / 60, 1e-9);
}

TEST(ManualClock, DestroyListenersRunOnceAfterTheClockStoppedBeingCurrent)
{
    int ran = 0, cancelled = 0;
    // Starts as true so that false can come only from the destroy listener.
    bool sawCurrent = true;
    {
        ManualClock clock;
        clock.onDestroy([&] {
            ++ran;
            sawCurrent = Scheduler::hasCurrent();
        });
        TimerId id = clock.onDestroy([&] { ++cancelled; });
        EXPECT_TRUE(clock.isPending(id));
        clock.cancel(id);
        EXPECT_FALSE(clock.isPending(id));
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(sawCurrent);
}

TEST(ManualClock, TheNewestClockStillThereIsCurrentWhicheverGoesFirst)
{
    for (bool creationOrder : {true, false}) {
        SCOPED_TRACE(creationOrder ? "creation order" : "reverse order");
        ASSERT_FALSE(Scheduler::hasCurrent());
        // Optionals let the test destroy the clocks in either order, which plain locals would not.
        std::optional<ManualClock> a, b;
        a.emplace();
        b.emplace();
        EXPECT_EQ(&Scheduler::current(), &*b);
        auto& first = creationOrder ? a : b;
        auto& second = creationOrder ? b : a;
        first.reset();
        ASSERT_TRUE(Scheduler::hasCurrent());
        EXPECT_EQ(&Scheduler::current(), &*second);
        bool ran = false;
        // Registered through current(), the timer must land on the surviving clock; advancing
        // second shows that it did.
        Scheduler::current().setTimeout(10, [&] { ran = true; });
        second->advance(10);
        EXPECT_TRUE(ran);
        second.reset();
        // Nothing is left, also not the clock made first.
        EXPECT_FALSE(Scheduler::hasCurrent());
        EXPECT_THROW((void)Scheduler::current().now(), std::logic_error);
    }
}

TEST(ManualClock, ThrowingTimerLeavesTheRestScheduled)
{
    ManualClock clock;
    bool later = false;
    clock.setTimeout(10, [] { throw std::runtime_error("x"); });
    clock.setTimeout(20, [&] { later = true; });
    // The exception cuts the advance short at the timer due at 10; the one due at 20 stays
    // registered for the next advance.
    EXPECT_THROW(clock.advance(100), std::runtime_error);
    clock.advance(100);
    EXPECT_TRUE(later);
}

TEST(ManualClock, WallClockMovesWithTime)
{
    ManualClock clock(1'000'000);
    clock.advance(250);
    EXPECT_EQ(clock.wallClock(), 1'000'250);
    clock.setWallClock(5'000);
    clock.advance(10);
    EXPECT_EQ(clock.wallClock(), 5'010);
}

TEST(Ownership, TimerForADisposedObjectNeverCallsIntoIt)
{
    ManualClock clock;
    struct Poller : Disposable {
        int polls = 0;
    };
    auto p = std::make_shared<Poller>();
    // The closure holds a raw pointer, so the timer does not keep the poller alive; guarded()
    // checks the owner before calling in.
    clock.setInterval(1000, guarded(*p, [raw = p.get()] { ++raw->polls; }));
    clock.advance(2000);
    EXPECT_EQ(p->polls, 2);
    // The poller is still in memory here, so the guard has to look at the disposed state and not
    // just at whether the object exists.
    p->dispose();
    clock.advance(2000);
    EXPECT_EQ(p->polls, 2);
    // And after destruction the guard does not touch freed memory.
    p.reset();
    clock.advance(2000);
}

TEST(Ownership, GuardedCallbackPinsItsOwnerWhileItRuns)
{
    ManualClock clock;
    struct Job : Disposable {
        std::string state = "run";
    };
    auto job = std::make_shared<Job>();
    std::weak_ptr<Job> weak = job;
    std::string seen;
    // raw stays valid after job.reset() because the guard holds the owner for the length of the
    // call; without that the next line would write to freed memory.
    clock.setTimeout(10, guarded(*job, [&, raw = job.get()] {
        job.reset(); // the owner drops it from inside the job's own callback
        raw->state = "done";
        seen = raw->state;
    }));
    clock.advance(10);
    EXPECT_EQ(seen, "done");
    EXPECT_TRUE(weak.expired());
}

TEST(TimerHandle, CancelsOnItsOwnSchedulerAndNeverOnASuccessor)
{
    // Made on the outer clock, cancelled while an inner one is current.
    ManualClock outer;
    bool outerRan = false;
    // The handle keeps its scheduler along with the id, since another clock may have given out the
    // same id.
    TimerHandle handle(outer, outer.setTimeout(10, [&] { outerRan = true; }));
    {
        ManualClock inner;
        EXPECT_TRUE(handle.active());
        EXPECT_EQ(handle.scheduler(), &outer);
        handle.cancel();
        EXPECT_FALSE(handle.active());
    }
    outer.advance(20);
    EXPECT_FALSE(outerRan);

    // Its scheduler gone, a handle is inert, even when the successor sits at
    // the same address and hands out the same ids.
    std::optional<ManualClock> clock;
    clock.emplace();
    TimerHandle stale(*clock, clock->setTimeout(10, [] {}));
    const TimerId staleId = stale.id();
    clock.reset();
    clock.emplace();
    bool successorRan = false;
    // Makes sure the ids do collide; otherwise stale.cancel() might spare the new timer just
    // because the id is unknown to the clock.
    ASSERT_EQ(clock->setTimeout(10, [&] { successorRan = true; }), staleId);
    EXPECT_FALSE(stale.active());
    EXPECT_EQ(stale.scheduler(), nullptr);
    stale.cancel();
    clock->advance(20);
    EXPECT_TRUE(successorRan);

    // Moving hands the registration over; assigning cancels what was held.
    bool first = false, second = false;
    TimerHandle a(*clock, clock->setTimeout(10, [&] { first = true; }));
    TimerHandle b = std::move(a);
    EXPECT_FALSE(a.active());
    // Two timers are pending here: the assignment cancels the one b took over from a and keeps the
    // new one. The clock stands at 20, so that falls due at 30.
    b = TimerHandle(*clock, clock->setTimeout(10, [&] { second = true; }));
    clock->advance(20);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
}
