/*
 * Checks a barrier that waits until a set of objects have sent a named event, or a limit has
 * passed, and then sends its own "ready". The fixture's make() builds an observer whose "ready"
 * times go into readyAt, child() makes an object to wait for, and report() lets it send the event.
 * Tests add objects, call start() and then move a manual clock, so the times are exact. The
 * expected times show the list being checked on a 250 ms beat counted from start().
 */
#include "util/ReadyObserver.h"

#include "platform/core/ManualClock.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::Event;
using platform::display::Sprite;
using util::ReadyObserver;

namespace {

using Times = std::vector<double>;

class ReadyObserverTest : public testing::Test {
protected:
    // The listener is tied to "ready" whatever eventName is: eventName is what the awaited objects
    // send. The default limit of 5000 ms makes 20 beats of 250 ms. Observers made in one test
    // share readyAt, so its contents add up unless the test clears it.
    std::shared_ptr<ReadyObserver> make(std::string eventName = "ready", unsigned timeout = 5000)
    {
        auto observer = std::make_shared<ReadyObserver>(std::move(eventName), timeout);
        observer->addEventListener("ready", platform::makeListener([this](Event& e) {
                                       EXPECT_FALSE(e.bubbles());
                                       readyAt.push_back(clock.now());
                                   }));
        return observer;
    }

    std::shared_ptr<Sprite> child(const char* event = "ready")
    {
        auto s = std::make_shared<Sprite>();
        s->setName(event);
        // Keeps the object alive for the whole test; with add(*child()) it would otherwise be gone
        // once the statement ends.
        children.push_back(s);
        return s;
    }

    static void report(Sprite& s, const char* event = "ready") { s.dispatchEventWith(event); }

    platform::ManualClock clock;
    std::vector<std::shared_ptr<Sprite>> children;
    Times readyAt;
};

} // namespace

TEST_F(ReadyObserverTest, ReadyInsideStartWhenNothingIsAwaited)
{
    auto empty = make();
    empty->start();
    EXPECT_EQ(readyAt, Times{0});

    // Every added object reported before start().
    auto early = make();
    auto a = child();
    early->add(*a);
    report(*a);
    EXPECT_EQ(early->length(), 0u);
    early->start();
    EXPECT_EQ(readyAt, (Times{0, 0}));

    // A limit of 0 ends the wait inside start() whatever is awaited.
    auto zero = make("ready", 0);
    zero->add(*child());
    zero->start();
    EXPECT_EQ(readyAt, (Times{0, 0, 0}));
    clock.advance(1000);
    EXPECT_EQ(readyAt.size(), 3u);
}

TEST_F(ReadyObserverTest, ReadyComesOnTheBeatAfterTheLastReport)
{
    struct Case {
        double reportAt;
        double readyAt;
    };
    // A report made after advancing to a beat comes after that beat's check.
    const Case cases[] = {{10, 250}, {249, 250}, {250, 500}, {251, 500}, {1990, 2000}, {4999, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reportAt);
        readyAt.clear();
        // The clock runs on from case to case, so expected times are relative to t0. For {251,
        // 500} the beat at t0 + 250 still finds b waiting, and the one at t0 + 500 finds nothing
        // left.
        const double t0 = clock.now();
        auto observer = make();
        auto a = child();
        auto b = child();
        observer->add(*a);
        observer->add(*b);
        observer->start();
        report(*a);
        EXPECT_EQ(observer->length(), 1u);
        clock.advance(c.reportAt);
        report(*b);
        EXPECT_TRUE(readyAt.empty()); // not at once: only on the beat
        clock.advance(6000);
        EXPECT_EQ(readyAt, Times{t0 + c.readyAt});
        observer->dispose();
    }
}

TEST_F(ReadyObserverTest, OneSilentObjectHoldsTheBarrierForTwentyBeats)
{
    auto observer = make();
    auto silent = child();
    observer->add(*silent);
    observer->start();
    clock.advance(4999);
    EXPECT_TRUE(readyAt.empty());
    clock.advance(1);
    EXPECT_EQ(readyAt, Times{5000});
    EXPECT_EQ(observer->length(), 1u);
    clock.advance(10000);
    EXPECT_EQ(readyAt.size(), 1u); // the beat stopped

    // Other limits are counted in beats too: 600 ms ends at the third beat.
    readyAt.clear();
    auto shorter = make("ready", 600);
    shorter->add(*child());
    shorter->start();
    clock.advance(1000);
    // The clock stood at 15000 after 5000 + 10000. The second beat comes at 500, before the 600 ms
    // are over, and the third at 750, which gives 15750.
    EXPECT_EQ(readyAt, Times{15750});
}

TEST_F(ReadyObserverTest, OnlyTheObjectItselfCountsAndItsOwnEventName)
{
    auto observer = make("preload");
    auto parent = child();
    auto inner = parent->addChild(std::make_shared<Sprite>());
    observer->add(*parent);
    observer->start();

    report(*parent, "ready"); // another event
    inner->dispatchEventWith("preload", true); // bubbles up from a child
    EXPECT_EQ(observer->length(), 1u);

    report(*parent, "preload");
    EXPECT_EQ(observer->length(), 0u);
    clock.advance(250);
    EXPECT_EQ(readyAt, Times{250}); // the observer sends "ready", not "preload"
}

TEST_F(ReadyObserverTest, ObjectsAddedWhileWaitingCountFromTheNextBeat)
{
    auto observer = make();
    auto a = child();
    observer->add(*a);
    observer->start();
    clock.advance(100);
    auto late = child();
    observer->add(*late);
    report(*a);
    // Moves to 500, past the beats at 250 and 500, which both find late still waiting. It then
    // reports after the check at 500, so the barrier opens at 750.
    clock.advance(400);
    EXPECT_TRUE(readyAt.empty());
    report(*late);
    clock.advance(250);
    EXPECT_EQ(readyAt, Times{750});
}

TEST_F(ReadyObserverTest, StartAfterFinishingAnswersAtOnceAndLateReportsAreDropped)
{
    auto observer = make();
    auto slow = child();
    observer->add(*slow);
    observer->start();
    observer->start(); // while waiting: nothing more
    clock.advance(5000);
    EXPECT_EQ(readyAt, Times{5000});

    report(*slow);
    EXPECT_EQ(observer->length(), 0u);
    EXPECT_EQ(readyAt.size(), 1u);

    // The late report emptied the list without sending anything, so this start() has nothing to
    // await and answers inside the call.
    observer->start();
    EXPECT_EQ(readyAt, (Times{5000, 5000}));
    clock.advance(1000);
    EXPECT_EQ(readyAt.size(), 2u);
}

TEST_F(ReadyObserverTest, DisposeWhileWaitingEndsEverything)
{
    auto observer = make();
    auto a = child();
    observer->add(*a);
    observer->start();
    clock.advance(300);
    observer->dispose();
    EXPECT_FALSE(a->hasEventListener("ready"));
    report(*a);
    clock.advance(10000);
    EXPECT_TRUE(readyAt.empty());
    observer->start();
    EXPECT_TRUE(readyAt.empty());
}

TEST_F(ReadyObserverTest, MayBeDisposedAndDroppedInsideItsOwnReady)
{
    auto observer = std::make_shared<ReadyObserver>();
    auto a = child();
    observer->add(*a);
    int ready = 0;
    observer->addEventListener("ready", platform::makeListener([&](Event&) {
                                   ++ready;
                                   observer->dispose();
                                   // Drops the test's only reference while the observer is still
                                   // sending. The lambda captured observer by reference, so it
                                   // holds no second shared_ptr that would keep the object alive
                                   // for the rest of the dispatch.
                                   observer.reset();
                               }));
    observer->start();
    report(*a);
    clock.advance(250);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(observer, nullptr);
    clock.advance(1000);
    EXPECT_FALSE(a->hasEventListener("ready"));
}

TEST_F(ReadyObserverTest, AnObjectGoneBeforeReportingOnlyDelaysTheBarrier)
{
    auto observer = make();
    {
        auto gone = std::make_shared<Sprite>();
        observer->add(*gone);
    }
    // The test no longer owns gone, yet its entry still counts: ready comes at the limit, not
    // inside start() as for an empty list.
    observer->start();
    clock.advance(5000);
    EXPECT_EQ(readyAt, Times{5000});
    observer->dispose();
}
