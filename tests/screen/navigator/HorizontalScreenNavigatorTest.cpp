/*
 * Checks a navigator that keeps sub-screens at numbered positions and slides sideways between
 * them. The fixture adds coloured quads, shows them by position and records the position carried
 * by each change event, so a test can compare what was announced with what is visible. The first
 * show is immediate; a later one takes half a second and sends its event only at the end, so tests
 * step past 500 ms before reading the result. Swipes are fed to the touch processor and follow
 * swipeOrder, not the list of positions added.
 */
#include "screen/ShellFixture.h"

#include "platform/display/Quad.h"
#include "platform/display/SwipeGesture.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/navigator/HorizontalScreenNavigator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace shelltest;
using platform::display::Quad;
using screen::navigator::HorizontalScreenNavigator;

namespace {

class HorizontalNavigatorTest : public ShellFixture {
protected:
    std::shared_ptr<HorizontalScreenNavigator> nav;
    // The quad last added at each position. A second addAt for a position overwrites the entry, so
    // a test that needs the old quad must take its pointer first.
    std::map<double, std::shared_ptr<Quad>> screens;
    std::vector<double> changes;

    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
        // Fractional sizes on purpose: the clip area test expects them rounded to 600 by 401.
        nav = std::make_shared<HorizontalScreenNavigator>(600.4, 400.6);
        // Covers x 100 to 700 and y 100 to 500, so a swipe starting at (400, 300) lands on the
        // shown sub-screen.
        nav->setPosition(100, 100);
        root().addChild(nav);
        nav->addEventListener(HorizontalScreenNavigator::EVENT_CHANGE, platform::makeListener([this](platform::Event& e) {
            if (auto* p = e.dataAs<double>()) changes.push_back(*p);
        }));
    }
    void TearDown() override
    {
        // Disposed before the shell it hangs in is torn down.
        if (nav) nav->dispose();
        nav.reset();
        ShellFixture::TearDown();
    }

    // The position also picks the blue value: 5 gives 200, which fits the lowest byte. The y of 7
    // lets a test see that the navigator puts a new sub-screen at 0.
    std::shared_ptr<Quad> addAt(double position)
    {
        auto q = std::make_shared<Quad>(600, 400, 0xFF000000u | unsigned(position * 40));
        q->setY(7);
        screens[position] = q;
        nav->addScreenAt(q, position);
        return q;
    }
    // Shows the positions one after another, each slide run to its end.
    void openAll(const std::vector<double>& positions)
    {
        for (double p : positions) {
            if (!nav->getScreenAt(p)) addAt(p);
            nav->showScreenAt(p);
            frames(600);
        }
        // Drops the events of the preparation, so that a test sees only those it causes itself.
        changes.clear();
    }
    // Ten moves 15 ms apart, so a dx of 300 goes 30 pixels a step and takes 150 ms. A positive dx
    // means back, a negative one forward.
    void swipe(double dx)
    {
        const QPointF from(400, 300);
        auto* t = boot->touchProcessor();
        t->touchBegan(1, from);
        for (int i = 1; i <= 10; ++i) {
            clock.advance(15);
            t->touchMoved(1, from + QPointF(dx * i / 10, 0));
        }
        t->touchEnded(1, from + QPointF(dx, 0));
        frame();
    }
};

} // namespace

TEST_F(HorizontalNavigatorTest, TheClipAreaIsARoundedNonScrollingContainer)
{
    const auto& mask = nav->clipArea();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->explicitWidth(), 600);
    EXPECT_EQ(mask->explicitHeight(), 401);
    EXPECT_EQ(mask->horizontalScrollPolicy(), platform::ui::ScrollPolicy::Off);
    EXPECT_EQ(mask->verticalScrollPolicy(), platform::ui::ScrollPolicy::Off);
    EXPECT_EQ(nav->transitionDuration(), 0.5);
    // NaN stands for no sub-screen shown. It never equals itself, so the tests ask isnan instead
    // of comparing.
    EXPECT_TRUE(std::isnan(nav->getCurrentVisible()));
}

// Follows a slide from its start over its middle to its end, first to a higher position, then back
// to a lower one.
TEST_F(HorizontalNavigatorTest, TheFirstShowIsImmediateAndLaterOnesSlide)
{
    auto first = addAt(1);
    EXPECT_FALSE(first->visible());
    EXPECT_TRUE(nav->showScreenAt(1));
    EXPECT_EQ(changes, std::vector<double>{1});
    EXPECT_EQ(nav->getCurrentVisible(), 1);
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(first->y(), 0);

    auto second = addAt(5);
    // Set after adding, so this y belongs to the caller and must outlast the slide.
    second->setY(12);
    EXPECT_TRUE(nav->showScreenAt(5));
    EXPECT_TRUE(nav->inTransition());
    // Position 5 is above 1, so the new sub-screen waits one full width to the right.
    EXPECT_EQ(second->x(), 600);
    EXPECT_TRUE(second->visible());
    frames(250);
    // Cubic ease-out: well past half-way at half the time.
    EXPECT_LT(second->x(), 600 * 0.25);
    EXPECT_GT(second->x(), 0);
    // Until the slide ends, the old position still counts as the visible one and no second event
    // is sent.
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(nav->getCurrentVisible(), 1);
    frames(300);
    EXPECT_EQ(second->x(), 0);
    EXPECT_EQ(first->x(), -600);
    EXPECT_FALSE(first->visible());
    EXPECT_EQ(second->y(), 12);
    EXPECT_EQ(changes, (std::vector<double>{1, 5}));
    EXPECT_FALSE(nav->inTransition());

    // Back to a lower position: the new one comes from the left.
    EXPECT_TRUE(nav->showScreenAt(1));
    EXPECT_EQ(first->x(), -600);
    frames(600);
    EXPECT_EQ(second->x(), 600);
    EXPECT_EQ(first->x(), 0);
}

// A refused show returns false and leaves the navigator as it was. Only the one accepted show may
// appear among the changes.
TEST_F(HorizontalNavigatorTest, RefusedShowsSendNothing)
{
    openAll({1, 3});
    addAt(5);
    struct Case {
        const char* name;
        double position;
    };
    for (const Case& c : {Case{"the shown position", 3}, Case{"an empty position", 4}, Case{"NaN", NAN}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(nav->showScreenAt(c.position));
    }
    EXPECT_TRUE(nav->showScreenAt(5));
    EXPECT_FALSE(nav->showScreenAt(1)) << "during a slide";
    frames(600);
    EXPECT_EQ(changes, std::vector<double>{5});
}

// Back and swipes step to the neighbour in swipeOrder. At either end, or when the shown position
// is not in the order, nothing moves.
TEST_F(HorizontalNavigatorTest, BackAndSwipesFollowTheSwipeOrder)
{
    struct Case {
        const char* name;
        std::vector<double> order;
        double shown;
        const char* action; // "back", "right" (swipe towards the right: back), "left" (forward)
        bool canBack;
        double expected; // NaN: nothing moves
    };
    // With the order 1, 3, 5 a swipe left from 1 goes to 3, although a sub-screen stands at 2 as
    // well. With 5 shown and the order 1, 3 there is no neighbour, so canBackScroll is false and
    // both directions stay put.
    const Case cases[] = {
        {"back from the last", {1, 3, 5}, 5, "back", true, 3},
        {"swipe left at the last", {1, 3, 5}, 5, "left", true, NAN},
        {"swipe right skips none", {1, 2, 3, 5}, 5, "right", true, 3},
        {"back at the first", {1, 2, 3, 5}, 1, "back", false, NAN},
        {"swipe left from the first", {1, 3, 5}, 1, "left", false, 3},
        {"not in the order: back", {1, 3}, 5, "back", false, NAN},
        {"not in the order: swipe left", {1, 3}, 5, "left", false, NAN},
        {"a single entry", {5}, 5, "back", false, NAN},
        {"no order", {}, 5, "right", false, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a navigator of its own, so that its first show is immediate and no order
        // is left over. This one stands at the origin and is large enough to lie under the swipe.
        nav->dispose();
        screens.clear();
        changes.clear();
        nav = std::make_shared<HorizontalScreenNavigator>(1024, 700);
        root().addChild(nav);
        nav->addEventListener(HorizontalScreenNavigator::EVENT_CHANGE,
                              platform::makeListener([this](platform::Event& e) {
                                  if (auto* p = e.dataAs<double>()) changes.push_back(*p);
                              }));
        for (double p : {1.0, 2.0, 3.0, 5.0}) addAt(p);
        nav->showScreenAt(c.shown);
        // The show above has already sent its event, which does not belong to the action under
        // test.
        changes.clear();
        nav->swipeOrder = c.order;
        EXPECT_EQ(nav->canBackScroll(), c.canBack);
        const std::string action = c.action;
        if (action == "back") nav->back();
        if (action == "right") swipe(300);
        if (action == "left") swipe(-300);
        frames(600);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(changes.empty());
            EXPECT_EQ(nav->getCurrentVisible(), c.shown);
        } else {
            EXPECT_EQ(changes, std::vector<double>{c.expected});
            EXPECT_EQ(nav->getCurrentVisible(), c.expected);
        }
    }
}

// Each sub-screen has its own gesture recogniser, which must go when the sub-screen is replaced or
// removed. The sub-screen itself is only detached, unless disposal is asked for or the navigator
// is disposed.
TEST_F(HorizontalNavigatorTest, ReplacingOrRemovingReleasesTheSubScreen)
{
    openAll({1, 3});
    nav->swipeOrder = {1, 3};
    // Keeps the old quad in hand, since addAt below overwrites its entry in the map.
    auto old = screens[3];
    auto oldGesture = nav->gestureAt(3);
    ASSERT_NE(oldGesture, nullptr);

    // Replacing the shown sub-screen: none shown, the old one kept.
    auto replacement = addAt(3);
    EXPECT_TRUE(std::isnan(nav->getCurrentVisible()));
    EXPECT_FALSE(old->isDisposed());
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_EQ(nav->getScreenAt(3), replacement);
    EXPECT_NE(nav->gestureAt(3), oldGesture);
    EXPECT_TRUE(oldGesture->isDisposed()) << "the old recogniser is released";

    // The next show of that position is immediate.
    EXPECT_TRUE(nav->showScreenAt(3));
    // The event comes without a frame, because with nothing shown there is nothing to slide out.
    EXPECT_EQ(changes, std::vector<double>{3});
    EXPECT_FALSE(nav->inTransition());

    // A removal disposes when asked, an empty position is ignored.
    nav->removeScreenAt(4, true);
    nav->removeScreenAt(1, true);
    EXPECT_TRUE(screens[1]->isDisposed());
    EXPECT_EQ(nav->getScreenAt(1), nullptr);
    EXPECT_EQ(nav->gestureAt(1), nullptr);
    EXPECT_EQ(nav->getCurrentVisible(), 3);

    // Disposal releases every recogniser and disposes the sub-screens.
    auto last = nav->gestureAt(3);
    nav->dispose();
    EXPECT_TRUE(last->isDisposed());
    EXPECT_TRUE(replacement->isDisposed());
    EXPECT_TRUE(std::isnan(nav->getCurrentVisible()));
}

// The removed quad is put back under the swipe's path, outside the navigator. If its recogniser
// were still attached, the swipe could move the navigator.
TEST_F(HorizontalNavigatorTest, ASwipeOnAReplacedSubScreenMovesNothing)
{
    openAll({1, 3});
    nav->swipeOrder = {1, 3};
    auto old = screens[3];
    nav->removeScreenAt(3);
    // The old sub-screen stands where it was, outside the navigator.
    old->setPosition(100, 100);
    root().addChild(old);
    swipe(300);
    frames(600);
    EXPECT_TRUE(changes.empty());
    old->removeFromParent(true);
}

// Adding or removing a sub-screen in mid-slide must bring the slide to its end first, with its
// event and final places, and only then make the change.
TEST_F(HorizontalNavigatorTest, ChangesDuringASlideFinishItFirst)
{
    struct Case {
        const char* name;
        double position; // the sub-screen taken out during the slide
        bool replace;
        bool dispose;
        double visibleAfter; // NaN: none
    };
    // Taking out 3, the incoming one, leaves none shown although its event was sent. Taking out 1,
    // the outgoing one, leaves 3 shown.
    const Case cases[] = {
        {"remove the incoming, disposed", 3, false, true, NAN},
        {"remove the outgoing", 1, false, false, 3},
        {"replace the incoming", 3, true, false, NAN},
        {"replace the outgoing, disposed", 1, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nav->dispose();
        screens.clear();
        nav = std::make_shared<HorizontalScreenNavigator>(600, 400);
        root().addChild(nav);
        changes.clear();
        nav->addEventListener(HorizontalScreenNavigator::EVENT_CHANGE,
                              platform::makeListener([this](platform::Event& e) {
                                  if (auto* p = e.dataAs<double>()) changes.push_back(*p);
                              }));
        openAll({1});
        // Both pointers are kept here, because after the change neither the map nor the navigator
        // need hold these quads.
        auto outgoing = screens[1];
        auto incoming = addAt(3);
        addAt(5);
        ASSERT_TRUE(nav->showScreenAt(3));
        // 100 of the 500 ms, so the slide is surely still under way.
        frames(100);
        if (c.replace) {
            addAt(c.position);
        } else {
            nav->removeScreenAt(c.position, c.dispose);
        }
        EXPECT_FALSE(nav->inTransition());
        EXPECT_EQ(changes, std::vector<double>{3});
        // The end places hold even for a sub-screen just taken out: the incoming one at 0, the
        // outgoing one a full width to the left.
        EXPECT_EQ(incoming->x(), 0);
        EXPECT_EQ(outgoing->x(), -600);
        EXPECT_FALSE(outgoing->visible());
        if (std::isnan(c.visibleAfter)) {
            EXPECT_TRUE(std::isnan(nav->getCurrentVisible()));
        } else {
            EXPECT_EQ(nav->getCurrentVisible(), c.visibleAfter);
        }
        // The navigator goes on: the next show is not refused.
        frames(600);
        changes.clear();
        EXPECT_TRUE(nav->showScreenAt(5));
        // Long enough for both outcomes: the show of 5 slides when 3 is still visible and is
        // immediate when none is.
        frames(600);
        EXPECT_EQ(changes, std::vector<double>{5});
        EXPECT_EQ(nav->getScreenAt(5)->x(), 0);
    }
}
