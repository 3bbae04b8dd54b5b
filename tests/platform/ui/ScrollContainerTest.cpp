/*
 * Feeds touches, drags and programmed scrolls to a ScrollContainer and checks its position, page
 * index and events. make() places a 200 x 200 view at (100, 100), so stage points from 100 to 300
 * fall inside it and a page is 200 wide or high. Time moves just when a test asks, through
 * frames(), dragBy() with its frame count, or clock.advance(), which makes drag speed and
 * animation progress repeatable. The event counters belong to the fixture and keep running when a
 * test builds a second container, so loops reset those they check.
 */
#include "support/ui/UiFixture.h"

#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollContainer.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;
using display::Quad;

namespace {

class ScrollContainerTest : public uitest::UiFixture {
protected:
    std::shared_ptr<ScrollContainer> scroller;
    int scrolls = 0, completes = 0, begins = 0, ends = 0;
    ScrollInteraction began;

    // A 200 x 200 container at (100, 100) over content of the given size.
    void make(double contentW, double contentH)
    {
        scroller = root->addChild(std::make_shared<ScrollContainer>());
        scroller->setPosition(100, 100);
        scroller->setSize(200, 200);
        scroller->addChild(std::make_shared<Quad>(contentW, contentH, 0x808080));
        scroller->addEventListener(Scroller::EVENT_SCROLL, makeListener([this](Event&) { ++scrolls; }));
        scroller->addEventListener(Scroller::EVENT_SCROLL_COMPLETE, makeListener([this](Event&) { ++completes; }));
        scroller->addEventListener(Scroller::EVENT_BEGIN_INTERACTION, makeListener([this](Event& e) {
            ++begins;
            // Copied out of the event so that the start and current points can be checked after
            // the dispatch is over.
            began = *e.dataAs<ScrollInteraction>();
        }));
        scroller->addEventListener(Scroller::EVENT_END_INTERACTION, makeListener([this](Event&) { ++ends; }));
        scroller->validate();
    }
};

} // namespace

TEST_F(ScrollContainerTest, MeasuresContentAndClipsIt)
{
    make(150, 600);
    EXPECT_DOUBLE_EQ(scroller->maxVerticalScrollPosition(), 400);
    EXPECT_DOUBLE_EQ(scroller->maxHorizontalScrollPosition(), 0);
    // Scrolled by 100, the content's top edge moves up to y = 0 on the stage. The point (150, 90)
    // is then over the quad but above the view, so it is the clip that makes the hit fall to the
    // stage.
    scroller->setVerticalScrollPosition(100);
    // Content hidden by the clip is not hit; content that shows is.
    EXPECT_EQ(stage.hitTest({150, 90}), &stage);
    EXPECT_NE(stage.hitTest({150, 150}), nullptr);
    EXPECT_EQ(scroller->getChildAt(0)->localToGlobal({0, 100}), QPointF(100, 100));
    // A setting that is out of range is brought back when the container validates.
    scroller->setVerticalScrollPosition(900);
    scroller->validate();
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 400);
}

TEST_F(ScrollContainerTest, DragStartsAfterTheMinimumDistanceInInchesAndButtonsLetGo)
{
    make(200, 1000);
    scroller->setMinimumDragDistance(0.3); // 30 pixels at 100 dpi
    auto button = scroller->addChild(std::make_shared<Button>());
    button->setSize(200, 100);
    int triggered = 0;
    button->addEventListener(Button::EVENT_TRIGGERED, makeListener([&](Event&) { ++triggered; }));
    scroller->validate();

    // 29 pixels: no drag; the button still fires.
    touches.touchBegan(0, {200, 150});
    dragBy(0, {200, 150}, {0, -29}, 3);
    EXPECT_EQ(begins, 0);
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
    // The finger is still over the button at y = 121, as the button covers 100 to 200 on the
    // stage, so this counts as a tap.
    touches.touchEnded(0, {200, 121});
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(completes, 0);

    // 31 pixels: the drag starts there and the content follows from that point on.
    touches.touchBegan(0, {200, 150});
    // One single step takes the finger past the 30-pixel threshold, so the drag begins at y = 119
    // with the content not yet moved. The next 20 pixels scroll by 20, not by 51.
    dragBy(0, {200, 150}, {0, -31}, 1);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(began.start, QPointF(200, 150));
    EXPECT_EQ(began.current, QPointF(200, 119));
    EXPECT_TRUE(button->currentState() == ButtonState::Up);
    dragBy(0, {200, 119}, {0, -20}, 2);
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 20);
    EXPECT_EQ(scroller->touchCurrentPosition(), QPointF(200, 99));
    // Holding still lets the speed of the drag fade, so the release does not throw the content on.
    clock.advance(500);
    touches.touchEnded(0, {200, 99});
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(ends, 1);
    frames(60);
    EXPECT_EQ(completes, 1);
}

TEST_F(ScrollContainerTest, FastReleaseThrowsToTheNextPageAndCompletesOnce)
{
    make(1000, 200);
    scroller->setSnapToPages(true);
    struct Case {
        int frames;     // how long the 60-pixel drag takes
        double page;    // where it settles
    };
    // At 60 pixels in 3 frames the finger moves 20 a frame and the release carries on to page 1.
    // Spread over 120 frames it is half a pixel a frame, and 60 is less than half of a 200 page,
    // so it falls back to page 0.
    const Case cases[] = {{3, 1}, {120, 0}};
    for (const auto& c : cases) {
        scroller->scrollToPosition(0, 0, 0);
        // Cleared after the jump back to the start, so that a completion from that jump or from
        // the previous case is not counted.
        completes = 0;
        touches.touchBegan(0, {250, 200});
        dragBy(0, {250, 200}, {-60, 0}, c.frames);
        touches.touchEnded(0, {190, 200});
        frames(90);
        EXPECT_DOUBLE_EQ(scroller->horizontalScrollPosition(), c.page * 200) << c.frames;
        EXPECT_EQ(scroller->horizontalPageIndex(), c.page);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(scroller->isScrolling());
    }
}

TEST_F(ScrollContainerTest, PulledPastAnEdgeTheContentSpringsBack)
{
    for (bool elastic : {true, false}) {
        make(200, 1000);
        scroller->setHasElasticEdges(elastic);
        completes = 0;
        touches.touchBegan(0, {200, 150});
        dragBy(0, {200, 150}, {0, 100}, 10);
        if (elastic) {
            // The drag starts at the first 10-pixel step; the content follows a third of the rest.
            EXPECT_NEAR(scroller->verticalScrollPosition(), -0.33 * 90, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
        }
        // Waiting before the release takes out the throw, which leaves just the spring back to
        // measure.
        clock.advance(300);
        touches.touchEnded(0, {200, 250});
        // After 250 ms the content is still on its way back; after 550 ms in total it has to be at
        // rest on the edge. Without elastic edges it never left 0, yet the drag still completes
        // once.
        clock.advance(250);
        if (elastic) {
            EXPECT_LT(scroller->verticalScrollPosition(), 0);
        }
        clock.advance(300);
        EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
        EXPECT_EQ(completes, 1);
        scroller->removeFromParent(true);
    }
}

TEST_F(ScrollContainerTest, AnimatedScrollsCompleteOnceAndStopScrollingSendsNothing)
{
    make(200, 2000);
    // The NaN gives the horizontal axis no target, so just the vertical one is set moving.
    scroller->throwTo(Control::NaN, 500);
    frames(30);
    EXPECT_GT(scroller->verticalScrollPosition(), 0);
    EXPECT_LT(scroller->verticalScrollPosition(), 500);
    frames(40);
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 500);
    EXPECT_EQ(completes, 1);
    EXPECT_GT(scrolls, 10);

    scroller->scrollToPageIndex(0, 4, 0.5);
    // The page index already names the target here, before a frame has passed. The position
    // follows later and ends at 4 * 200 = 800.
    EXPECT_EQ(scroller->verticalPageIndex(), 4);
    frames(31);
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 800);
    EXPECT_EQ(completes, 2);

    // An animated scroll to where the content already is still completes.
    scroller->scrollToPosition(Control::NaN, 800, 0.5);
    frames(2);
    EXPECT_EQ(completes, 3);

    scroller->throwTo(Control::NaN, 0);
    frames(5);
    scroller->stopScrolling();
    // Far longer than a throw would need, so a completion that had merely been delayed by the stop
    // would show up here.
    frames(60);
    EXPECT_EQ(completes, 3);
    EXPECT_FALSE(scroller->isScrolling());
}

TEST_F(ScrollContainerTest, PoliciesDecideWhichAxesDrag)
{
    struct Case {
        ScrollPolicy policy;
        double contentH;
        bool drags;
    };
    const Case cases[] = {
        {ScrollPolicy::Auto, 1000, true},
        {ScrollPolicy::Auto, 150, false},
        {ScrollPolicy::On, 150, true}, // elastic: fitting content can be pulled
        {ScrollPolicy::Off, 1000, false},
    };
    for (const auto& c : cases) {
        make(200, c.contentH);
        scroller->setVerticalScrollPolicy(c.policy);
        // Each case has a new container but shares the counter, and the comparison below expects
        // exactly one begin.
        begins = 0;
        touches.touchBegan(0, {200, 250});
        dragBy(0, {200, 250}, {0, -50}, 5);
        EXPECT_EQ(begins == 1, c.drags) << int(c.policy) << " " << c.contentH;
        touches.touchEnded(0, {200, 200});
        frames(60);
        scroller->removeFromParent(true);
    }
}

TEST_F(ScrollContainerTest, DisablingDuringADragEndsItAndThePermissionCanRefuseIt)
{
    make(200, 1000);
    touches.touchBegan(0, {200, 150});
    // Pulling down from the top takes the position below 0, so the container has an edge to return
    // to when it is disabled in mid-drag.
    dragBy(0, {200, 150}, {0, 60}, 3);
    ASSERT_EQ(begins, 1);
    EXPECT_LT(scroller->verticalScrollPosition(), 0);
    scroller->setEnabled(false);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(scroller->isDragging());
    // The same finger goes on moving, but its drag has ended: the content springs back to 0
    // instead of following, and there is one completion.
    dragBy(0, {200, 210}, {0, 60}, 3);
    touches.touchEnded(0, {200, 270});
    frames(40);
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 0);
    EXPECT_EQ(completes, 1);
    // Disabled, it takes no touches; code still scrolls it.
    touches.touchBegan(0, {200, 250});
    dragBy(0, {200, 250}, {0, -60}, 3);
    touches.touchEnded(0, {200, 190});
    EXPECT_EQ(begins, 1);
    scroller->scrollToPosition(0, 100, 0.2);
    frames(20);
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 100);

    scroller->setEnabled(true);
    int asked = 0;
    scroller->setDragPermission([&](Scroller& s, const ScrollInteraction& info) {
        ++asked;
        // The start is where the finger went down, not where it crossed the minimum distance, so
        // the callback can judge the touch from its origin.
        EXPECT_EQ(&s, scroller.get());
        EXPECT_EQ(info.start, QPointF(200, 250));
        return false;
    });
    touches.touchBegan(0, {200, 250});
    dragBy(0, {200, 250}, {0, -60}, 6);
    touches.touchEnded(0, {200, 190});
    // The drag has six steps, yet the question is put once: a refusal holds until the finger is
    // lifted. No begin event is sent and the content stays at 100.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(begins, 1);
    EXPECT_DOUBLE_EQ(scroller->verticalScrollPosition(), 100);
}

TEST_F(ScrollContainerTest, LayoutPlacesChildrenAndScrollBarShowsTheVisibleShare)
{
    scroller = root->addChild(std::make_shared<ScrollContainer>());
    scroller->setSize(200, 200);
    auto layout = std::make_shared<VerticalLayout>();
    layout->setGap(10);
    layout->setPadding(5);
    scroller->setLayout(layout);
    for (int i = 0; i < 5; ++i) scroller->addChild(std::make_shared<Quad>(50, 100));
    scroller->setVerticalScrollBarFactory([] {
        auto bar = std::make_shared<SimpleScrollBar>();
        bar->setThumbSkin(std::make_shared<Quad>(6, 10));
        // Here the sides are top, right, bottom and left as well. The 6-wide thumb and the right
        // padding of 4 make the bar 10 wide, which puts it at 190.
        bar->setPadding({4, 4, 4, 0});
        return bar;
    });
    scroller->setScrollBarDisplayMode(ScrollBarDisplayMode::Fixed);
    scroller->validate();
    EXPECT_DOUBLE_EQ(scroller->getChildAt(4)->y(), 5 + 4 * 110);
    // Two paddings of 5, five quads of 100 and four gaps of 10 make 550, so 350 remains to scroll.
    EXPECT_DOUBLE_EQ(scroller->maxVerticalScrollPosition(), 5 + 5 * 100 + 4 * 10 + 5 - 200);
    auto* bar = scroller->verticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->x(), 200 - 10);
    const double track = 200 - 8;
    // The thumb takes the share of the content that is in view: 192 * 200 / 550 is about 69.8,
    // well above the skin's own height of 10.
    EXPECT_NEAR(bar->thumb()->height(), track * 200 / 550, 1e-9);
    scroller->setVerticalScrollPosition(scroller->maxVerticalScrollPosition());
    EXPECT_NEAR(bar->thumb()->y() + bar->thumb()->height(), 200 - 4, 1);
    // Removing content re-measures.
    scroller->removeChildAt(0, true);
    scroller->validate();
    EXPECT_EQ(scroller->numChildren(), 4);
    // One quad and one gap fewer bring the content to 440 and the range to 240.
    EXPECT_DOUBLE_EQ(scroller->maxVerticalScrollPosition(), 5 + 4 * 100 + 3 * 10 + 5 - 200);
}

TEST_F(ScrollContainerTest, NestedContainersBothTakeADragUntilAnOutsidePartyDisablesOne)
{
    // A vertical page holding a horizontal strip that snaps to pages.
    make(200, 1000);
    auto strip = scroller->addChild(std::make_shared<ScrollContainer>());
    strip->setSize(200, 100);
    strip->setSnapToPages(true);
    // With its vertical axis off, the strip follows just the sideways part of a diagonal drag and
    // the page is free to take the rest.
    strip->setVerticalScrollPolicy(ScrollPolicy::Off);
    strip->addChild(std::make_shared<Quad>(600, 100, 0x404040));
    int stripBegins = 0;
    strip->addEventListener(Scroller::EVENT_BEGIN_INTERACTION, makeListener([&](Event&) { ++stripBegins; }));
    scroller->validate();

    // A diagonal drag begins an interaction in both.
    touches.touchBegan(0, {200, 150});
    dragBy(0, {200, 150}, {-30, -30}, 3);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(stripBegins, 1);
    EXPECT_GT(strip->horizontalScrollPosition(), 0);
    EXPECT_GT(scroller->verticalScrollPosition(), 0);

    // The arbiter gives the drag to the page: the strip goes back to its page
    // and is disabled; the page follows the finger on.
    strip->scrollToPageIndex(strip->horizontalPageIndex(), 0, 0.5);
    strip->setEnabled(false);
    const double stripAt = strip->horizontalScrollPosition();
    const double pageAt = scroller->verticalScrollPosition();
    dragBy(0, {170, 120}, {-40, -40}, 4);
    EXPECT_GT(scroller->verticalScrollPosition(), pageAt);
    // The finger moves another 40 to the left, which would push the strip further on if it were
    // still following; it may just stay or go back.
    EXPECT_LE(strip->horizontalScrollPosition(), stripAt);
    touches.touchEnded(0, {130, 80});
    frames(90);
    EXPECT_DOUBLE_EQ(strip->horizontalScrollPosition(), 0);
    EXPECT_EQ(strip->horizontalPageIndex(), 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(ScrollContainerTest, ATouchThatStopsAThrowTapsNothingAndTheScrollSettles)
{
    make(1000, 200);
    scroller->setSnapToPages(true);
    auto button = scroller->addChild(std::make_shared<Button>());
    button->setSize(1000, 200);
    int triggered = 0;
    button->addEventListener(Button::EVENT_TRIGGERED, makeListener([&](Event&) { ++triggered; }));
    scroller->validate();

    scroller->scrollToPageIndex(2, 0, 1.0);
    frames(12);
    // Read before the tap, because the settling below moves the content away from where the touch
    // caught it.
    const double stoppedNear = scroller->horizontalScrollPosition();
    ASSERT_GT(stoppedNear, 0);
    ASSERT_LT(stoppedNear, 400);
    // The button covers the whole content, so it lies under the finger wherever the scroll happens
    // to be. It stays silent because this touch is spent on stopping the movement.
    tap({200, 200});
    EXPECT_EQ(triggered, 0);
    frames(60);
    // The interrupted scroll and the settling that follows count as one, so a single completion is
    // sent.
    EXPECT_EQ(completes, 1);
    EXPECT_DOUBLE_EQ(std::fmod(scroller->horizontalScrollPosition(), 200), 0);
    // It settles on the nearest page rather than on the page first asked for: stopped at 130, for
    // instance, 130 / 200 = 0.65 rounds to page 1.
    EXPECT_EQ(scroller->horizontalPageIndex(), int(std::lround(stoppedNear / 200)));
    // Settled, the next tap reaches the button.
    tap({200, 200});
    EXPECT_EQ(triggered, 1);
}
