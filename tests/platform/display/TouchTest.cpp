/*
 * Feeds touches by id straight into a touch processor, without a window, and checks what the
 * display objects hear. The start of a touch is hit-tested to find its target; later steps with
 * the same id go to that target wherever the touch moves, and the events bubble up through its
 * parents. The fixture shares one stage, root and processor among the objects of a test. Its
 * recording listeners append to one list, so the list also shows the order of the calls.
 */
#include "platform/core/ManualClock.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"

#include <gtest/gtest.h>

#include <string>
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

// One call of a listener. The values are copied out at once, so later steps of the touch cannot
// change them. The global point is in stage units, the local one in the space of the object that
// recorded it.
struct Seen {
    std::string object;
    Touch::Phase phase;
    QPointF global;
    QPointF local;
};

class TouchTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the clock is there before the
    // stage and outlives it, and the processor needs a finished stage.
    ManualClock clock;
    Stage stage{1024, 768};
    TouchProcessor touches{stage};
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    std::vector<Seen> seen;

    void SetUp() override { stage.setRoot(root); }

    // Records every "touch" reaching `object` (bubbled or its own).
    void record(DisplayObject& object, std::string label)
    {
        // The object is captured by reference, since a shared pointer in its own listener would
        // keep it alive for good.
        object.addEventListener(TouchProcessor::EVENT_TOUCH, makeListener([this, &object, label](Event& e) {
            const auto* data = e.dataAs<TouchEventData>();
            // A failed ASSERT leaves only this lambda; the test itself notices the missing entry
            // when it checks the size of the list.
            ASSERT_NE(data, nullptr);
            const Touch* t = data->getTouch(object);
            ASSERT_NE(t, nullptr);
            seen.push_back({label, t->phase(), t->global(), t->location(object)});
        }));
    }
};

} // namespace

TEST_F(TouchTest, UntouchableLayerLetsTheTouchReachWhatLiesBeneath)
{
    auto below = root->addChild(quadAt(0, 0, 200, 200));
    below->setName("below");
    auto layer = root->addChild(std::make_shared<Sprite>());
    auto cover = layer->addChild(quadAt(0, 0, 200, 200));
    cover->setName("cover");
    auto hidden = root->addChild(quadAt(0, 0, 200, 200));
    hidden->setVisible(false);

    // The hidden quad lies on top of the cover but cannot be hit.
    EXPECT_EQ(stage.hitTest({50, 50}), cover.get());
    layer->setTouchable(false);
    EXPECT_EQ(stage.hitTest({50, 50}), below.get());

    // A transparent quad still takes the touch.
    cover->setAlpha(0);
    layer->setTouchable(true);
    EXPECT_EQ(stage.hitTest({50, 50}), cover.get());

    // Where nothing is hit the stage itself is the target.
    layer->setTouchable(false);
    record(*below, "below");
    record(stage, "stage");
    touches.touchBegan(1, {50, 50});
    touches.touchEnded(1, {50, 50});
    touches.touchBegan(2, {500, 500});
    touches.touchEnded(2, {500, 500});
    // The first touch gives four entries, as its start and end are each heard by the quad and then
    // by the stage. The second hits only the stage and gives two, at indices 4 and 5.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].object, "below");
    EXPECT_EQ(seen[1].object, "stage"); // bubbled
    EXPECT_EQ(seen[4].object, "stage");
}

TEST_F(TouchTest, PhasesGlobalAndLocalPositionsBubbleToTheParents)
{
    auto box = root->addChild(std::make_shared<Sprite>());
    // With this position and scale the global point (130, 80) is (30, 30) from the box and (15,
    // 15) inside it. The child starts at (10, 10), which leaves (5, 5).
    box->setPosition(100, 50);
    box->setScale(2);
    auto child = box->addChild(quadAt(10, 10, 50, 50));
    record(*child, "child");
    record(*box, "box");

    clock.advance(5);
    touches.touchBegan(0, {130, 80});  // child-local (5, 5)
    touches.touchMoved(0, {130, 80});  // no movement: no step
    touches.touchMoved(0, {900, 700}); // far outside: the child keeps the touch
    touches.touchEnded(0, {910, 700});
    touches.touchMoved(0, {0, 0});     // not down any more: ignored
    // Five calls make three steps, each heard by the child and then by the box. Step i is
    // therefore at indices 2i and 2i + 1.
    ASSERT_EQ(seen.size(), 6u);
    const Touch::Phase phases[] = {Touch::Phase::Began, Touch::Phase::Moved, Touch::Phase::Ended};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[2 * i].object, "child");
        EXPECT_EQ(seen[2 * i + 1].object, "box");
        EXPECT_EQ(seen[2 * i].phase, phases[i]);
    }
    EXPECT_EQ(seen[0].global, QPointF(130, 80));
    EXPECT_EQ(seen[0].local, QPointF(5, 5));
    EXPECT_EQ(seen[1].local, QPointF(15, 15));
    // The end carries its own position, not that of the last move.
    EXPECT_EQ(seen[4].global, QPointF(910, 700));
    EXPECT_TRUE(touches.activeTouches().empty());
}

TEST_F(TouchTest, SeveralTouchesAndCancellation)
{
    auto left = root->addChild(quadAt(0, 0, 100, 100));
    auto right = root->addChild(quadAt(200, 0, 100, 100));
    std::vector<std::pair<int, std::size_t>> events; // changed id, touches in the event
    std::vector<bool> cancelled;
    stage.addEventListener(TouchProcessor::EVENT_TOUCH, makeListener([&](Event& e) {
        const auto& data = *e.dataAs<TouchEventData>();
        events.emplace_back(data.changed().id(), data.touches().size());
        cancelled.push_back(data.changed().cancelled());
    }));
    std::vector<int> observed;
    // Observers are told by the processor itself, whichever object was hit.
    touches.addObserver([&](const Touch& t) { observed.push_back(t.id()); });

    touches.touchBegan(1, {10, 10});
    touches.touchBegan(2, {210, 10});
    EXPECT_EQ(touches.activeTouches().size(), 2u);
    // Active touches stay in the order they began.
    EXPECT_EQ(touches.activeTouches()[1].target(), right.get());
    touches.touchEnded(1, {10, 10});
    // Touch 2 is still down, so cancelling sends it one last event, marked as cancelled.
    touches.cancelAll();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1], std::make_pair(2, std::size_t(2)));
    // A touch that ends is still part of its own last event, so this one counts two. It is gone by
    // the next, where touch 2 stands alone.
    EXPECT_EQ(events[2], std::make_pair(1, std::size_t(2)));
    EXPECT_EQ(events[3], std::make_pair(2, std::size_t(1)));
    EXPECT_EQ(cancelled, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(observed, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_TRUE(touches.activeTouches().empty());
}

TEST_F(TouchTest, TargetDisposedDuringItsOwnTouch)
{
    auto quad = root->addChild(quadAt(0, 0, 100, 100));
    int count = 0;
    // The listener disposes its own object and lets go of the test's pointer while the event is
    // still being sent. The move and the end then find nobody to tell, so the count stays at 1,
    // and no touch may be left active.
    quad->addEventListener(TouchProcessor::EVENT_TOUCH, makeListener([&](Event&) {
        ++count;
        quad->removeFromParent(true);
        quad.reset();
    }));
    touches.touchBegan(0, {10, 10});
    touches.touchMoved(0, {20, 10});
    touches.touchEnded(0, {20, 10});
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(touches.activeTouches().empty());
}
