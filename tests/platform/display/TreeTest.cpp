/*
 * Pins down how the display tree behaves without a window: bounds and transforms, child lists,
 * disposal, stage events, hit testing and redraw marks. Most results depend on an object's place
 * in the tree, so the tests build small trees, change one thing and look at the objects above or
 * below it. Time stands still until a manual clock is advanced, and frame callbacks run inside
 * that call. Tests that need time create the clock before any display object.
 */
#include "platform/core/ManualClock.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::display;

namespace {

// The tolerance is needed because a turn by pi / 2 leaves tiny rounding errors where the exact
// result is 0.
void expectRect(const QRectF& r, double x, double y, double w, double h)
{
    EXPECT_NEAR(r.x(), x, 1e-9);
    EXPECT_NEAR(r.y(), y, 1e-9);
    EXPECT_NEAR(r.width(), w, 1e-9);
    EXPECT_NEAR(r.height(), h, 1e-9);
}

std::shared_ptr<Quad> quadAt(double x, double y, double w, double h)
{
    auto q = std::make_shared<Quad>(w, h, 0xFF0000);
    q->setPosition(x, y);
    return q;
}

} // namespace

TEST(DisplayBounds, ContainerUnitesChildrenFromTheirOuterEdges)
{
    auto s = std::make_shared<Sprite>();
    s->addChild(quadAt(10, 20, 30, 40));
    s->addChild(quadAt(-5, 50, 10, 10));
    // The children span x from -5 to 40 and y from 20 to 60. The size is the distance between the
    // outer edges, not from the container's origin, which would give 40 by 60.
    expectRect(s->localBounds(), -5, 20, 45, 40);
    EXPECT_DOUBLE_EQ(s->width(), 45);
    EXPECT_DOUBLE_EQ(s->height(), 40);
}

TEST(DisplayBounds, TransparentHiddenAndZeroWidthChildrenCount)
{
    // The tweak is a plain function pointer, so the lambdas in the table cannot capture anything.
    // The size is the one expected of the container.
    struct Case {
        const char* what;
        void (*tweak)(Quad&);
        double w, h;
    };
    const Case cases[] = {
        {"alpha 0", [](Quad& q) { q.setAlpha(0); }, 100, 50},
        {"hidden", [](Quad& q) { q.setVisible(false); }, 100, 50},
        {"untouchable", [](Quad& q) { q.setTouchable(false); }, 100, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = std::make_shared<Sprite>();
        s->addChild(quadAt(0, 0, 10, 10));
        // Larger than its sibling, so leaving it out would shrink the container to 10 by 10.
        auto spacer = s->addChild(quadAt(0, 0, 100, 50));
        c.tweak(*spacer);
        EXPECT_DOUBLE_EQ(s->width(), c.w);
        EXPECT_DOUBLE_EQ(s->height(), c.h);
    }
    // A vertical spacer of no width still stretches its container downwards.
    auto s = std::make_shared<Sprite>();
    s->addChild(quadAt(0, 0, 10, 10));
    // QRectF::isEmpty is true for a rectangle of 0 by 80, so skipping empty child rectangles would
    // leave the height at 10.
    s->addChild(quadAt(0, 0, 0, 80));
    EXPECT_DOUBLE_EQ(s->height(), 80);
}

TEST(DisplayBounds, FlippedAndRotatedChildren)
{
    auto s = std::make_shared<Sprite>();
    auto flipped = s->addChild(quadAt(100, 0, 40, 20));
    flipped->setScaleX(-1); // now covers x 60..100
    expectRect(s->localBounds(), 60, 0, 40, 20);
    // A size stays positive even when the scale is negative.
    EXPECT_DOUBLE_EQ(flipped->width(), 40);

    auto both = s->addChild(quadAt(0, 100, 10, 30));
    both->setScaleY(-2); // covers y 40..100
    expectRect(both->getBounds(s.get()), 0, 40, 10, 60);
    // The first child covers x 60 to 100 and y 0 to 20, the second x 0 to 10 and y 40 to 100.
    expectRect(s->localBounds(), 0, 0, 100, 100);

    // Setting the size keeps the flip.
    flipped->setWidth(80);
    // 80 over the unscaled width of 40 is 2, and the old sign is kept. The quad then reaches from
    // x 100 back to 20.
    EXPECT_DOUBLE_EQ(flipped->scaleX(), -2);
    expectRect(flipped->getBounds(s.get()), 20, 0, 80, 20);

    auto turned = quadAt(0, 0, 10, 20);
    turned->setRotation(std::numbers::pi / 2); // (x, y) -> (-y, x)
    // The quad has no parent, so this passes nullptr. Its far corner (10, 20) turns to (-20, 10).
    expectRect(turned->getBounds(turned->parent()), -20, 0, 20, 10);
}

TEST(DisplayBounds, InAnotherObjectsSpaceAndEmptyContainer)
{
    auto top = std::make_shared<Sprite>();
    auto a = top->addChild(std::make_shared<Sprite>());
    a->setPosition(100, 50);
    a->setScale(2);
    auto q = a->addChild(quadAt(5, 5, 10, 10));
    auto b = top->addChild(std::make_shared<Sprite>());
    b->setPosition(10, 10);

    // The container doubles and then moves: 5 * 2 + 100 is 110, 5 * 2 + 50 is 60, and 10 by 10
    // becomes 20 by 20.
    expectRect(q->getBounds(top.get()), 110, 60, 20, 20);
    // The same rectangle less the (10, 10) that the sibling is moved by. The way leads up to the
    // common parent and down again.
    expectRect(q->getBounds(b.get()), 100, 50, 20, 20);
    // Without a target space the result equals that of the topmost object, which is itself not
    // moved.
    expectRect(q->getBounds(nullptr), 110, 60, 20, 20);
    // In an object's own space its position and scale play no part.
    expectRect(a->getBounds(a.get()), 5, 5, 10, 10);

    auto empty = top->addChild(std::make_shared<Sprite>());
    empty->setPosition(7, 8);
    // An empty container counts as a point at its own position.
    expectRect(empty->getBounds(top.get()), 7, 8, 0, 0);
    EXPECT_DOUBLE_EQ(empty->width(), 0);
    empty->setWidth(100); // nothing to scale
    // Dividing 100 by a natural width of 0 would give an infinite scale, so the scale stays as it
    // was.
    EXPECT_DOUBLE_EQ(empty->scaleX(), 1);

    auto stranger = std::make_shared<Sprite>();
    // Objects without a common ancestor have no path between their spaces, and that is an error
    // rather than an empty rectangle.
    EXPECT_THROW(q->getBounds(stranger.get()), std::invalid_argument);
}

TEST(DisplayTransform, LocalToGlobalAndBack)
{
    auto stage = std::make_shared<Stage>(1024, 768);
    auto a = stage->addChild(std::make_shared<Sprite>());
    a->setPosition(100, 200);
    a->setScaleX(-2);
    a->setRotation(std::numbers::pi / 2);
    auto b = a->addChild(std::make_shared<Sprite>());
    b->setPosition(10, 0);

    // The inner offset of 10 is added to 5 first. The outer object then scales, rotates and moves,
    // in that order.
    QPointF g = b->localToGlobal({5, 0});
    // (15, 0) scaled to (-30, 0), turned to (0, -30), moved to (100, 170).
    EXPECT_NEAR(g.x(), 100, 1e-9);
    EXPECT_NEAR(g.y(), 170, 1e-9);
    QPointF back = b->globalToLocal(g);
    EXPECT_NEAR(back.x(), 5, 1e-9);
    EXPECT_NEAR(back.y(), 0, 1e-9);

    // A scale of 0 flattens the space, so there is no way back from global to local. The result is
    // NaN rather than an exception, and callers have to check for it.
    a->setScaleY(0);
    EXPECT_TRUE(std::isnan(b->globalToLocal({1, 1}).x()));
}

TEST(DisplaySize, WidthAndHeightScale)
{
    auto q = quadAt(0, 0, 50, 20);
    q->setWidth(100);
    q->setHeight(10);
    EXPECT_DOUBLE_EQ(q->scaleX(), 2);
    EXPECT_DOUBLE_EQ(q->scaleY(), 0.5);
    // At scale 0 the current width is 0 as well, so the new scale has to come from the unscaled
    // width: 25 / 50 is 0.5.
    q->setScaleX(0);
    q->setWidth(25);
    EXPECT_DOUBLE_EQ(q->scaleX(), 0.5);

    double v = 0;
    EXPECT_TRUE(q->tweenSet("alpha", 0.25));
    EXPECT_TRUE(q->tweenGet("alpha", v));
    EXPECT_DOUBLE_EQ(v, 0.25);
    // Goes through the scale like setWidth: 75 over 50 is 1.5, and the width reads back as 75.
    EXPECT_TRUE(q->tweenSet("width", 75));
    EXPECT_TRUE(q->tweenGet("width", v));
    EXPECT_DOUBLE_EQ(v, 75);
    // An unknown property name is reported by the return value, not by an exception.
    EXPECT_FALSE(q->tweenSet("colour", 1));
    EXPECT_FALSE(q->tweenGet("colour", v));
    q->setAlpha(3);
    // Alpha above 1 is cut to 1.
    EXPECT_DOUBLE_EQ(q->alpha(), 1);
}

TEST(DisplayContainer, ChildOrderAndIndices)
{
    auto s = std::make_shared<Sprite>();
    auto a = s->addChild(quadAt(0, 0, 1, 1));
    auto b = s->addChild(quadAt(0, 0, 1, 1));
    // Inserting at the front moves the two earlier children up by one.
    auto c = s->addChildAt(quadAt(0, 0, 1, 1), 0);
    ASSERT_EQ(s->numChildren(), 3);
    EXPECT_EQ(s->getChildAt(0), c);
    EXPECT_EQ(s->getChildIndex(a.get()), 1);
    EXPECT_EQ(s->getChildIndex(b.get()), 2);

    s->setChildIndex(b.get(), 0);
    EXPECT_EQ(s->getChildAt(0), b);
    // Adding a child again moves it on top.
    s->addChild(b);
    // The order is now c, a, b. The child was moved, not entered twice, so the count stays at 3.
    EXPECT_EQ(s->getChildAt(2), b);
    EXPECT_EQ(s->numChildren(), 3);

    // An index beyond the end of the three children is refused, not clamped to the end.
    EXPECT_THROW(s->addChildAt(quadAt(0, 0, 1, 1), 5), std::out_of_range);
    // An object inside itself, directly or through a descendant, would make a cycle in which walks
    // up or down the tree never end.
    EXPECT_THROW(s->addChild(s), std::invalid_argument);
    auto inner = s->addChild(std::make_shared<Sprite>());
    EXPECT_THROW(inner->addChild(s), std::invalid_argument);
    // An object counts as containing itself.
    EXPECT_TRUE(s->contains(s.get()));
    EXPECT_TRUE(s->contains(a.get()));
    EXPECT_FALSE(inner->contains(a.get()));

    // Removal alone does not dispose: the child comes back without a parent and can be used again.
    // The flag passed further down asks for disposal as well.
    auto removed = s->removeChildAt(0);
    EXPECT_EQ(removed, c);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_FALSE(c->isDisposed());
    s->removeChild(a.get(), true);
    EXPECT_TRUE(a->isDisposed());
    // No longer a child, so nothing is removed and nothing is returned.
    EXPECT_EQ(s->removeChild(a.get()), nullptr);

    // Moving to another parent takes it from the first.
    inner->addChild(b);
    EXPECT_EQ(b->parent(), inner.get());
    EXPECT_EQ(s->getChildIndex(b.get()), -1);
    b->setName("bee");
    EXPECT_EQ(inner->getChildByName("bee"), b);

    inner->addChild(quadAt(0, 0, 1, 1));
    // The end index -1 means up to the last child, so both are removed and disposed.
    inner->removeChildren(0, -1, true);
    EXPECT_EQ(inner->numChildren(), 0);
    EXPECT_TRUE(b->isDisposed());
}

TEST(DisplayDispose, RecursiveAndCancelsNextFrameCallbacks)
{
    ManualClock clock;
    auto s = std::make_shared<Sprite>();
    auto inner = s->addChild(std::make_shared<Sprite>());
    auto leaf = inner->addChild(quadAt(0, 0, 5, 5));
    int calls = 0;
    // Both callbacks are still waiting when the tree is disposed.
    leaf->nextFrame([&] { ++calls; });
    inner->nextFrame([&] { ++calls; });
    int heard = 0;
    leaf->addEventListener("x", makeListener([&](Event&) { ++heard; }));

    s->dispose();
    EXPECT_TRUE(inner->isDisposed());
    EXPECT_TRUE(leaf->isDisposed());
    // Disposing a container also detaches its children, even those the test still holds.
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_EQ(s->numChildren(), 0);
    // Sending an event to a disposed object is harmless, as its listeners are gone.
    leaf->dispatchEventWith("x");
    EXPECT_EQ(heard, 0);

    // Long enough for several frames, so a callback that was still waiting would have run.
    clock.advance(100);
    EXPECT_EQ(calls, 0);
    s->dispose(); // again: nothing
}

TEST(DisplayDispose, NextFrameCallbackRunsOnceWhileAlive)
{
    ManualClock clock;
    auto q = quadAt(0, 0, 1, 1);
    int calls = 0;
    q->nextFrame([&] {
        ++calls;
        // The object may dispose itself from its own callback.
        q->dispose();
    });
    // At 60 frames a second a frame takes about 16.7 ms, so 20 ms is enough for one. The longer
    // wait after it would show a callback that runs again.
    clock.advance(20);
    clock.advance(100);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(q->isDisposed());
}

namespace {

struct StageLog {
    std::vector<std::string> entries;
    // The listeners keep plain pointers to the log and to the object, so neither may move or go
    // away while events can still arrive.
    void watch(DisplayObject& o, const std::string& name)
    {
        for (const char* type : {DisplayObject::EVENT_ADDED_TO_STAGE, DisplayObject::EVENT_REMOVED_FROM_STAGE}) {
            o.addEventListener(type, makeListener([this, name, &o, type](Event& e) {
                // The target is the object itself, and it is on the stage.
                EXPECT_EQ(e.target(), &o);
                // This holds for removal too: the event is sent before the object loses its stage.
                EXPECT_NE(o.stage(), nullptr);
                entries.push_back(name + ":" + type);
            }));
        }
    }
};

} // namespace

TEST(DisplayStageEvents, SentInsideAddChildToHiddenSubtrees)
{
    auto stage = std::make_shared<Stage>(100, 100);
    auto top = std::make_shared<Sprite>();
    auto hidden = top->addChild(std::make_shared<Sprite>());
    hidden->setVisible(false);
    // The tree is complete before it reaches the stage, so the events have to walk down through
    // it, a hidden container included.
    auto leaf = hidden->addChild(quadAt(0, 0, 1, 1));
    StageLog log;
    log.watch(*top, "top");
    log.watch(*hidden, "hidden");
    log.watch(*leaf, "leaf");

    stage->addChild(top);
    // Parents hear it before their children, and all of it happens before addChild returns.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"top:addedToStage", "hidden:addedToStage",
                                                     "leaf:addedToStage"}));
    log.entries.clear();

    // Off the stage nothing is sent; adding to an object on the stage sends at once.
    auto loose = std::make_shared<Sprite>();
    auto late = quadAt(0, 0, 1, 1);
    log.watch(*late, "late");
    loose->addChild(late);
    EXPECT_TRUE(log.entries.empty());
    hidden->addChild(loose);
    // The container in between is on the stage now too, but it is not watched and so leaves no
    // entry.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"late:addedToStage"}));
    log.entries.clear();

    top->removeFromParent();
    // The late child now belongs to this subtree and hears the removal with the others.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"top:removedFromStage", "hidden:removedFromStage",
                                                     "leaf:removedFromStage", "late:removedFromStage"}));
    EXPECT_EQ(top->stage(), nullptr);
}

TEST(DisplayStageEvents, ListenerMayRemoveTheObjectItWasToldAbout)
{
    auto stage = std::make_shared<Stage>(100, 100);
    auto s = std::make_shared<Sprite>();
    auto child = s->addChild(quadAt(0, 0, 1, 1));
    int childHeard = 0;
    child->addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, makeListener([&](Event&) { ++childHeard; }));
    // The parent's listener takes the child off before the child's turn.
    s->addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE,
                        makeListener([&](Event&) { child->removeFromParent(true); }));
    // The stage tells the parent first, whose listener removes and disposes the child. The walk
    // must notice this and skip the child instead of following a list made beforehand.
    stage->addChild(s);
    EXPECT_EQ(childHeard, 0);
    EXPECT_TRUE(child->isDisposed());
    EXPECT_EQ(s->numChildren(), 0);
}

TEST(DisplayStage, RootOverlaysResizeAndEnterFrame)
{
    ManualClock clock;
    auto stage = std::make_shared<Stage>(1024, 768);
    // The overlay exists before there is a root, yet the root has to end up below it at index 0.
    auto popups = stage->overlay("popups");
    auto root = std::make_shared<Sprite>();
    stage->setRoot(root);
    EXPECT_EQ(stage->getChildAt(0), root);
    EXPECT_EQ(stage->getChildAt(1), popups);
    EXPECT_EQ(stage->overlay("popups"), popups);
    EXPECT_EQ(root->stage(), stage.get());

    std::vector<double> sizes;
    stage->addEventListener(Stage::EVENT_RESIZE, makeListener([&](Event& e) {
        sizes.push_back(e.dataAs<QSizeF>()->width());
    }));
    stage->setSize(2048, 1536);
    // Setting the same size again sends no event, so the list has one entry.
    stage->setSize(2048, 1536);
    EXPECT_EQ(sizes, std::vector<double>{2048});

    int frames = 0;
    double seconds = 0;
    auto q = root->addChild(quadAt(0, 0, 1, 1));
    q->addEventListener(DisplayObject::EVENT_ENTER_FRAME, makeListener([&](Event& e) {
        ++frames;
        // The event carries the time since the last frame in seconds.
        seconds += *e.dataAs<double>();
    }));
    clock.advance(1000);
    // One second gives 60 frames of 1/60 s, which add up to 1.
    EXPECT_EQ(frames, 60);
    EXPECT_NEAR(seconds, 1.0, 1e-9);
    q->removeFromParent();
    // Off the stage the quad gets no more frames, although the clock still runs.
    clock.advance(1000);
    EXPECT_EQ(frames, 60);

    auto other = std::make_shared<Sprite>();
    stage->setRoot(other);
    EXPECT_EQ(root->parent(), nullptr);
    // Replacing the root takes the old one off the stage but leaves its disposal to whoever holds
    // it.
    EXPECT_FALSE(root->isDisposed());
    EXPECT_EQ(stage->getChildAt(0), other);
}

TEST(DisplayHitTest, ThroughUntouchableLayers)
{
    auto stage = std::make_shared<Stage>(200, 200);
    auto below = stage->addChild(quadAt(0, 0, 100, 100));
    auto layer = stage->addChild(std::make_shared<Sprite>());
    auto cover = layer->addChild(quadAt(0, 0, 100, 100));
    auto glass = stage->addChild(quadAt(0, 0, 100, 100));
    glass->setAlpha(0);

    // A transparent quad is hit.
    EXPECT_EQ(stage->hitTest({50, 50}), glass.get());
    glass->setTouchable(false);
    EXPECT_EQ(stage->hitTest({50, 50}), cover.get());
    // An untouchable container hides its whole subtree from touches.
    layer->setTouchable(false);
    EXPECT_EQ(stage->hitTest({50, 50}), below.get());
    layer->setTouchable(true);
    cover->setVisible(false);
    // With its only child hidden the layer has nothing to hit. A sprite takes no touch for itself,
    // so the search goes on below.
    EXPECT_EQ(stage->hitTest({50, 50}), below.get());
    // Outside every child the stage itself answers; outside the stage nothing.
    EXPECT_EQ(stage->hitTest({150, 150}), stage.get());
    EXPECT_EQ(stage->hitTest({250, 50}), nullptr);

    // Points are taken into each child's space.
    auto moved = stage->addChild(std::make_shared<Sprite>());
    moved->setPosition(150, 150);
    moved->setScale(0.5);
    auto small = moved->addChild(quadAt(0, 0, 40, 40));
    // (165 - 150) / 0.5 is 30, inside the quad of 40. In the next case 175 gives 50, which is
    // outside, although 25 would have fitted without the scale.
    EXPECT_EQ(stage->hitTest({165, 165}), small.get());
    EXPECT_EQ(stage->hitTest({175, 175}), stage.get());
}

TEST(DisplayEvents, BubbleThroughParents)
{
    auto s = std::make_shared<Sprite>();
    auto inner = s->addChild(std::make_shared<Sprite>());
    auto leaf = inner->addChild(quadAt(0, 0, 1, 1));
    std::vector<std::string> order;
    s->addEventListener("tap", makeListener([&](Event& e) {
        // While the event bubbles the target stays the object it was sent to, not the one whose
        // listener is running.
        EXPECT_EQ(e.target(), leaf.get());
        order.push_back("s");
    }));
    inner->addEventListener("tap", makeListener([&](Event&) { order.push_back("inner"); }));
    // The second argument asks for bubbling. The leaf has no listener itself, which does not stop
    // the event from going up.
    leaf->dispatchEventWith("tap", true);
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "s"}));
}

TEST(DisplayRedraw, ChangesMarkTheStage)
{
    auto stage = std::make_shared<Stage>(100, 100);
    auto s = stage->addChild(std::make_shared<Sprite>());
    auto q = s->addChild(quadAt(0, 0, 10, 10));
    EXPECT_TRUE(stage->needsRender());
    // Clears the mark, so a mark seen later comes from a later change.
    stage->markRendered();
    EXPECT_FALSE(stage->needsRender());

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The order matters: the last change removes the quad that the one before it inserted. The
    // sprite is hidden from the third change on, and changes inside it still have to mark the
    // stage.
    const std::vector<Change> changes = {
        {"x", [&] { q->setX(5); }},
        {"alpha", [&] { q->setAlpha(0.5); }},
        {"visible", [&] { s->setVisible(false); }},
        {"colour", [&] { q->setColor(0x00FF00); }},
        {"child order", [&] { s->addChildAt(quadAt(0, 0, 1, 1), 0); }},
        {"removal", [&] { s->removeChildAt(0); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_TRUE(stage->needsRender());
        stage->markRendered();
    }
    // The first change already set x to 5, so this leaves the value as it is.
    q->setX(5); // no change
    q->setTouchable(false); // touches only
    EXPECT_FALSE(stage->needsRender());
}
