/*
 * Drives tap and swipe recognisers with made-up touches and a clock that is moved by hand. The
 * fixture feeds points to the touch processor, which finds the object hit on the stage; the
 * gesture manager listens to the processor and passes the touches on to the recognisers, and a
 * Count notes each recognition. A recogniser needs a living manager when it is created, so the
 * fixture holds one. Holding times and tap gaps depend on advancing the clock between touch calls,
 * and hit testers can replace the object a touch is taken to have hit.
 */
#include "platform/core/ManualClock.h"
#include "platform/display/GestureManager.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/SwipeGesture.h"
#include "platform/display/TapGesture.h"
#include "platform/display/TouchProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;
using namespace platform::display;

namespace {

std::shared_ptr<Quad> quadAt(double x, double y, double w, double h)
{
    auto q = std::make_shared<Quad>(w, h);
    q->setPosition(x, y);
    return q;
}

class GestureTest : public ::testing::Test {
protected:
    // Time passes only through advance(), so limits can be tested one millisecond to either side
    // without waiting.
    ManualClock clock;
    Stage stage{1024, 768};
    TouchProcessor touches{stage};
    GestureManager gestures;
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();

    // Without a root the stage has nothing to hit, and without listenTo the manager gets no
    // touches.
    void SetUp() override
    {
        stage.setRoot(root);
        gestures.listenTo(touches);
    }

    // Presses and lifts at one point; the clock moves in between, so holdMs is the duration the
    // recogniser sees. Different ids stand for different fingers.
    void tap(QPointF at, double holdMs = 60, int id = 0)
    {
        touches.touchBegan(id, at);
        clock.advance(holdMs);
        touches.touchEnded(id, at);
    }

    // A straight stroke in `steps` moves over `ms`, lifted at the end.
    void stroke(QPointF from, QPointF to, double ms, int steps = 10, bool lift = true)
    {
        touches.touchBegan(0, from);
        for (int i = 1; i <= steps; ++i) {
            clock.advance(ms / steps);
            // Each point is computed from the start, so no rounding adds up and the last step
            // lands on `to`. From (600, 200) to (400, 210) in 10 steps over 150 ms, the first move
            // is at (580, 201) after 15 ms. The cast matters: an integer i / steps would stay 0
            // until the last step.
            touches.touchMoved(0, from + (to - from) * (double(i) / steps));
        }
        if (lift) touches.touchEnded(0, to);
    }
};

// Counts the recognitions of a gesture.
struct Count {
    int n = 0;
    Listener listener;
    explicit Count(Gesture& g)
    {
        // The listener keeps the address of this Count, so the object must not be moved or copied,
        // and must outlive the gesture's last event.
        listener = makeListener([this](Event&) { ++n; });
        g.addEventListener(Gesture::EVENT_RECOGNIZED, listener);
    }
};

} // namespace

TEST_F(GestureTest, SingleTapOnTheTargetAndOnItsTouchableChildren)
{
    auto button = root->addChild(std::make_shared<Sprite>());
    auto face = button->addChild(quadAt(0, 0, 100, 100));
    auto label = button->addChild(quadAt(10, 10, 50, 20));
    label->setTouchable(false);
    TapGesture g(*button);
    Count taps(g);

    tap({5, 5});      // on a touchable child
    tap({20, 15});    // on the untouchable label: the face beneath takes it
    tap({500, 500});  // elsewhere
    EXPECT_EQ(taps.n, 2);
    // The tap elsewhere did not overwrite the location of the last recognised one.
    EXPECT_EQ(g.location(), QPointF(20, 15));

    face->setTouchable(false);
    tap({5, 5}); // nothing of the button is touchable now
    EXPECT_EQ(taps.n, 2);
}

TEST_F(GestureTest, TapFailsWhenMovedHeldTooLongOrCancelled)
{
    auto target = root->addChild(quadAt(0, 0, 300, 300));
    TapGesture g(*target);
    Count taps(g);

    // The stroke takes 100 ms, as does the next one, so distance alone decides between them.
    stroke({50, 50}, {50 + g.slop + 2, 50}, 100); // moved beyond the slop
    stroke({50, 50}, {50 + g.slop - 2, 50}, 100); // a jitter within it
    EXPECT_EQ(taps.n, 1);
    tap({50, 50}, g.maxTapDuration + 1);
    EXPECT_EQ(taps.n, 1);
    touches.touchBegan(0, {50, 50});
    // A cancelled touch ends without a lift and must not count as one.
    touches.touchCancelled(0);
    EXPECT_EQ(taps.n, 1);
    // Two fingers are no tap either.
    touches.touchBegan(1, {50, 50});
    touches.touchBegan(2, {60, 60});
    touches.touchEnded(1, {50, 50});
    touches.touchEnded(2, {60, 60});
    EXPECT_EQ(taps.n, 1);
    // The failed attempts before this one must leave nothing behind that spoils a normal tap.
    tap({50, 50});
    EXPECT_EQ(taps.n, 2);
}

TEST_F(GestureTest, DoubleTapWithinTheWindowOfTheClock)
{
    // Covers x from 974 to 1024, up to the right edge of the stage; both tap points lie inside, 5
    // units apart on each axis.
    auto corner = root->addChild(quadAt(974, 0, 50, 50));
    TapGesture g(*corner, 2);
    Count doubles(g);

    struct Case {
        const char* what;
        // Runs from the lift of the first tap to the press of the second. The second lift follows
        // 60 ms later, so in the "just within" case it comes after the window, and the double tap
        // still counts.
        double gap;
        QPointF second;
        int recognised;
    } cases[] = {
        {"quick", 100, {990, 20}, 1},
        {"just within the window", g.maxTapDelay - 1, {990, 20}, 1},
        {"too late", g.maxTapDelay + 1, {990, 20}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doubles.n = 0;
        tap({985, 25});
        clock.advance(c.gap);
        tap(c.second);
        EXPECT_EQ(doubles.n, c.recognised);
        clock.advance(1000); // let any open window close
    }

    // A late second tap starts a new attempt that a third tap completes.
    doubles.n = 0;
    tap({985, 25});
    clock.advance(g.maxTapDelay + 50);
    tap({985, 25});
    clock.advance(100);
    tap({985, 25});
    // The second tap came 50 ms too late and served as a new first one, so the third completes one
    // pair and not two.
    EXPECT_EQ(doubles.n, 1);

    // A single tap alone never fires the double tap.
    doubles.n = 0;
    clock.advance(1000);
    tap({985, 25});
    clock.advance(5000);
    EXPECT_EQ(doubles.n, 0);
}

TEST_F(GestureTest, HorizontalSwipeWithItsDirection)
{
    auto block = root->addChild(quadAt(0, 0, 1024, 400));
    SwipeGesture swipe(*block);
    std::vector<SwipeDirection> seen;
    std::vector<double> offsets;
    // Direction and offset are read inside the event, where a real listener would need them.
    swipe.addEventListener(Gesture::EVENT_RECOGNIZED, makeListener([&](Event&) {
        seen.push_back(swipe.direction());
        offsets.push_back(swipe.offsetX());
    }));

    // The drag and the quick strokes cover the same 200 units, but at about 0.07 against 1.3 units
    // per ms. The short flick makes 1 unit per ms over only 30 units, and the diagonal goes as far
    // down as it goes sideways.
    struct Case {
        const char* what;
        QPointF from, to;
        double ms;
        int steps;
        bool recognised;
        SwipeDirection direction;
    } cases[] = {
        {"quick to the left", {600, 200}, {400, 210}, 150, 10, true, SwipeDirection::Left},
        {"quick to the right", {400, 200}, {600, 190}, 150, 10, true, SwipeDirection::Right},
        {"one big step", {400, 200}, {600, 190}, 40, 1, true, SwipeDirection::Right},
        {"slow drag", {400, 200}, {600, 200}, 3000, 180, false, SwipeDirection::None},
        {"vertical", {400, 100}, {410, 350}, 150, 10, false, SwipeDirection::None},
        {"diagonal", {400, 100}, {550, 250}, 150, 10, false, SwipeDirection::None},
        {"short flick", {400, 200}, {430, 200}, 30, 3, false, SwipeDirection::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        offsets.clear();
        stroke(c.from, c.to, c.ms, c.steps);
        // Checks the size before seen[0] is read; a second recognition in one stroke would fail
        // here too.
        ASSERT_EQ(seen.size(), c.recognised ? 1u : 0u);
        if (c.recognised) {
            EXPECT_EQ(seen[0], c.direction);
            EXPECT_EQ(offsets[0] < 0, c.direction == SwipeDirection::Left);
        }
    }

    // Resting first does not slow the swipe down.
    seen.clear();
    // Averaged from the press, the speed would be 200 units in 4160 ms, less than the slow drag
    // that is refused above. The sweep itself makes ten moves of 16 ms each, about 1.3 units per
    // ms, so recognition has to rest on the recent movement.
    touches.touchBegan(0, {600, 200});
    clock.advance(2000);
    touches.touchMoved(0, {603, 201});
    clock.advance(2000);
    for (int x = 580; x >= 400; x -= 20) {
        clock.advance(16);
        touches.touchMoved(0, {double(x), 200});
    }
    touches.touchEnded(0, {400, 200});
    EXPECT_EQ(seen.size(), 1u);

    // A recogniser for one side only ignores the other.
    SwipeGesture leftOnly(*block, SwipeDirection::Left);
    Count lefts(leftOnly);
    stroke({400, 200}, {600, 200}, 150);
    stroke({600, 200}, {400, 200}, 150);
    EXPECT_EQ(lefts.n, 1);
}

TEST_F(GestureTest, RecognisersInsideAScrollContainerDoNotBlockItsDrag)
{
    // A minimal scroll container: it follows every touch that reaches it.
    auto viewport = root->addChild(std::make_shared<Sprite>());
    viewport->setClipRect(QRectF(0, 0, 400, 400));
    auto content = viewport->addChild(std::make_shared<Sprite>());
    auto item = content->addChild(quadAt(0, 0, 400, 1000));
    int began = 0, ended = 0;
    // The touches hit the item, two levels further down, and reach this listener on the viewport
    // from there. The recognisers on the item must not swallow them.
    viewport->addEventListener(TouchProcessor::EVENT_TOUCH, makeListener([&](Event& e) {
        const Touch* t = e.dataAs<TouchEventData>()->getTouch(*viewport);
        if (!t) return;
        if (t->phase() == Touch::Phase::Began) ++began;
        // Follows the finger by the change since the last event; the changes from 300 to 100 add
        // up to -200.
        if (t->phase() == Touch::Phase::Moved) content->setY(content->y() + t->global().y() - t->previousGlobal().y());
        if (t->phase() == Touch::Phase::Ended) ++ended;
    }));
    TapGesture tapOnItem(*item);
    SwipeGesture swipeOnItem(*item);
    Count taps(tapOnItem);
    Count swipes(swipeOnItem);

    stroke({200, 300}, {200, 100}, 300);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_DOUBLE_EQ(content->y(), -200);
    // The drag went too far for a tap and ran the wrong way for a swipe.
    EXPECT_EQ(taps.n, 0);
    EXPECT_EQ(swipes.n, 0);

    // The item is 1000 high and now starts at -200, so it still lies under this point.
    tap({200, 200});
    EXPECT_EQ(taps.n, 1);
    EXPECT_EQ(began, 2);
    EXPECT_EQ(ended, 2);

    stroke({300, 200}, {100, 200}, 150);
    EXPECT_EQ(swipes.n, 1);
    // The container saw the end of all three touches, the recognised swipe included.
    EXPECT_EQ(ended, 3);
}

TEST_F(GestureTest, HitTestersByPriority)
{
    auto visible = root->addChild(quadAt(0, 0, 100, 100));
    // No touch can hit this quad by itself, so a recognition on it proves that a hit tester chose
    // it.
    auto elsewhere = std::make_shared<Quad>(10, 10); // not on the stage
    TapGesture onVisible(*visible);
    TapGesture onElsewhere(*elsewhere);
    Count a(onVisible);
    Count b(onElsewhere);

    // Without testers the touch's own target is used.
    tap({10, 10});
    EXPECT_EQ(a.n, 1);

    struct Fixed : HitTester {
        // A borrowed pointer: the object must live as long as the tester is asked.
        DisplayObject* answer;
        explicit Fixed(DisplayObject* o) : answer(o) {}
        DisplayObject* hitTest(QPointF) override { return answer; }
    };
    auto stageTester = std::make_shared<StageHitTester>(stage);
    auto override = std::make_shared<Fixed>(elsewhere.get());
    auto silent = std::make_shared<Fixed>(nullptr);
    gestures.addHitTester(stageTester, -1);
    gestures.addHitTester(override, 5);
    gestures.addHitTester(silent, 10); // answers nothing: the next one is asked
    // Asked from the highest priority down: the one at 10 gives null, the one at 5 gives the
    // off-stage quad, and the stage's tester at -1 is not needed.
    tap({10, 10});
    EXPECT_EQ(a.n, 1);
    EXPECT_EQ(b.n, 1);

    // Adding a tester a second time replaces its priority. If the old entry at 5 remained, the
    // next tap would still go to the off-stage quad.
    gestures.addHitTester(override, -5); // again: moves below the stage's tester
    tap({10, 10});
    EXPECT_EQ(a.n, 2);
    gestures.removeHitTester(stageTester);
    // With the stage's tester gone, the override at -5 is the first to give an object.
    tap({10, 10});
    EXPECT_EQ(b.n, 2);
}

TEST_F(GestureTest, DisposedOrDisabledRecognisersAndTargets)
{
    auto target = root->addChild(quadAt(0, 0, 100, 100));
    auto g = std::make_shared<TapGesture>(*target, 2);
    Count doubles(*g);

    // Disposed while its double-tap window is open: the timer goes with it.
    tap({10, 10});
    // Between two taps that would otherwise make a double tap.
    g->dispose();
    clock.advance(100);
    tap({10, 10});
    clock.advance(1000);
    EXPECT_EQ(doubles.n, 0);

    // A recogniser may dispose itself and its target from its own event.
    auto single = std::make_shared<TapGesture>(*target);
    // Drops both the recogniser and its target while the event is still being sent, so the
    // dispatching code must cope with both going away under it.
    single->addEventListener(Gesture::EVENT_RECOGNIZED, makeListener([&](Event&) {
        single->dispose();
        target->removeFromParent(true);
        single.reset();
        target.reset();
    }));
    tap({10, 10});
    EXPECT_FALSE(single);
    // The same spot again: neither the removed target nor the disposed recogniser may be reached.
    tap({10, 10});

    auto other = root->addChild(quadAt(0, 0, 100, 100));
    TapGesture disabled(*other);
    Count n(disabled);
    disabled.setEnabled(false);
    tap({10, 10});
    disabled.setEnabled(true);
    tap({10, 10});
    EXPECT_EQ(n.n, 1);

    // A recogniser whose target went first sees nothing and can still go.
    auto orphanTarget = std::make_shared<Quad>(10, 10);
    auto orphan = std::make_unique<TapGesture>(*orphanTarget);
    // The quad was never added to a parent, so this destroys it. The recogniser does not keep its
    // target alive, and target() turns null.
    orphanTarget.reset();
    EXPECT_EQ(orphan->target(), nullptr);
    orphan.reset();
}

TEST(GestureManagerTest, RecognisersNeedAManager)
{
    auto q = std::make_shared<Quad>(10, 10);
    // A plain TEST without the fixture, so no manager exists yet and the constructor throws.
    EXPECT_THROW(TapGesture g(*q), std::logic_error);
    {
        GestureManager outer;
        {
            GestureManager inner;
            // The newest manager is the current one; when it goes, the outer one takes over again.
            EXPECT_EQ(&GestureManager::current(), &inner);
        }
        EXPECT_EQ(&GestureManager::current(), &outer);
        // Declared after the manager, so the recogniser is destroyed before it.
        TapGesture g(*q);
    }
    EXPECT_FALSE(GestureManager::hasCurrent());
}
