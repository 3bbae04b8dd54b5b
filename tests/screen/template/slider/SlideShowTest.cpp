/*
 * Follows a slide show through its life on the manual clock: preload behind the overlay,
 * transitions by ribbon, swipe or direct call, building and dropping of content, and disposal.
 * Most tests build a show with showShow, let loadAll bring the first slide to completion, act, and
 * run enough frames to look at the result or at a moment in between. The run() lengths are
 * therefore part of the tests: changing a duration in the slider can move a check to the wrong
 * side of an event. The last two groups cover a theme for the larger stage and a slider whose
 * model carries settings.
 */
#include "screen/template/slider/SlideShowFixture.h"

#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "util/ScrollManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace slidetest;

namespace {

class SlideShowTest : public SlideShowFixture {};

// The first checks come before any frame has run, so they see the show exactly as start() leaves
// it: overlay up, scrolling off, slides hidden. loadAll then brings the other half.
TEST_F(SlideShowTest, PreloadsBehindTheOverlayThenShowsTheFirstSlide)
{
    showShow({simple("Eins"), simple("Zwei"), simple("Drei")});
    auto& n = *nav();
    EXPECT_TRUE(n.overlay().visible());
    EXPECT_FALSE(n.overlay().touchable());
    EXPECT_EQ(n.viewport().verticalScrollPolicy(), platform::ui::ScrollPolicy::Off);
    EXPECT_TRUE(util::ScrollManager::isRegistered(n.viewport()));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(slide(i).visible());
    loadAll();
    EXPECT_FALSE(n.overlay().visible());
    EXPECT_TRUE(n.isLoaded());
    ASSERT_TRUE(n.shownIndex());
    EXPECT_EQ(*n.shownIndex(), 0u);
    EXPECT_EQ(slide(0).x(), 0);
    EXPECT_TRUE(slide(0).visible());
    EXPECT_FALSE(slide(1).visible());
    EXPECT_NE(n.viewport().verticalScrollPolicy(), platform::ui::ScrollPolicy::Off);
    // Ribbons of slides 1 and 2 at the right edge, 2 rightmost, 1 pixel apart.
    EXPECT_FALSE(ribbon(0).visible());
    EXPECT_TRUE(ribbon(1).visible());
    // Widths are rounded before they are subtracted. With ribbons 30 wide, ribbon 2 stands at 994
    // and ribbon 1 at 994 - 1 - 30 = 963, the numbers RibbonLayoutTest uses.
    EXPECT_EQ(ribbon(2).x(), 1024 - std::floor(ribbon(2).ribbonWidth() + 0.5));
    EXPECT_EQ(ribbon(1).x(), ribbon(2).x() - 1 - std::floor(ribbon(1).ribbonWidth() + 0.5));
    EXPECT_EQ(preloads, (std::vector<int>{1, 1, 1}));
}

// Looks at one transition at about 100, 280 and 530 ms: during the first half, in the second half,
// and after the end.
TEST_F(SlideShowTest, RibbonTapMovesToThatSlideWithTheRibbonChoreography)
{
    showShow({simple("Eins"), simple("Zwei"), simple("Drei")});
    loadAll();
    auto& n = *nav();
    const double ribbon2x = ribbon(2).x();
    tapRibbon(2);
    EXPECT_TRUE(n.isInTransition());
    run(100);
    // Slide 0 leaves to the left, slide 2 comes from the right.
    EXPECT_LT(slide(0).x(), 0);
    EXPECT_GT(slide(2).x(), 0);
    EXPECT_LT(slide(2).x(), 1024);
    EXPECT_LT(ribbon(2).alpha(), 1);
    EXPECT_FALSE(ribbon(0).visible()) << "the old slide's ribbon waits for the second half";
    // A second tap during the transition is ignored.
    tapRibbon(1);
    // About 280 ms in: the target's ribbon has faded out, and the old slide's ribbon is already at
    // its place on the left but still fading in.
    run(180);
    EXPECT_FALSE(ribbon(2).visible());
    EXPECT_TRUE(ribbon(0).visible());
    EXPECT_EQ(ribbon(0).x(), 0);
    EXPECT_LT(ribbon(0).alpha(), 1);
    run(250);
    EXPECT_FALSE(n.isInTransition());
    // Index 2 also proves that the tap on ribbon 1 was dropped and not kept for later.
    EXPECT_EQ(*n.shownIndex(), 2u);
    EXPECT_EQ(slide(2).x(), 0);
    EXPECT_FALSE(slide(0).visible());
    EXPECT_EQ(ribbon(0).alpha(), 1);
    EXPECT_EQ(ribbon(1).alpha(), 1);
    // Ribbon 1 has crossed from the right edge to stand beside ribbon 0: with a width of 30, at 30
    // + 1 = 31.
    EXPECT_EQ(ribbon(1).x(), std::floor(ribbon(0).ribbonWidth() + 1 + 0.5));
    EXPECT_NE(ribbon(2).x(), ribbon2x - 1);

    // Back from 2 to 0: slide 0 comes in from the left.
    tapRibbon(0);
    run(100);
    EXPECT_LT(slide(0).x(), 0);
    EXPECT_GT(slide(2).x(), 0);
    run(500);
    EXPECT_EQ(*n.shownIndex(), 0u);
    EXPECT_EQ(slide(0).x(), 0);
}

TEST_F(SlideShowTest, SwipesOnDraggableTeaserBlocksOnly)
{
    SlideSetup first = simple("Eins");
    first.teaser = {draggable(stub({300, {}, false, Ready::AtOnce}))};
    SlideSetup last = simple("Zwei");
    // Two blocks of different kinds, 300 and 200 high: a stroke at y = 100 meets the draggable
    // one, a stroke at y = 400 the plain one below it.
    last.teaser = {draggable(stub({300, {}, false, Ready::AtOnce})), stub({200, {}, false, Ready::AtOnce})};
    showShow({first, last});
    auto& n = *nav();
    EXPECT_EQ(n.swipeCount(), 4u) << "two per draggable teaser block";
    // The stub blocks draw a strip 10 wide: widen them to be swiped on.
    for (std::size_t i = 0; i < 3; ++i) stubAt(i)->box->setWidth(900);
    loadAll();
    // A right swipe on the first slide has nowhere to go.
    swipe({500, 100}, 300);
    // 600 ms outlasts a transition, so a swipe wrongly accepted would have changed the index by
    // now.
    run(600);
    EXPECT_EQ(*n.shownIndex(), 0u);
    swipe({500, 100}, -300);
    run(600);
    EXPECT_EQ(*n.shownIndex(), 1u);
    // A left swipe on the last does nothing; neither does one on the block
    // without the setting.
    swipe({500, 100}, -300);
    run(600);
    EXPECT_EQ(*n.shownIndex(), 1u);
    // This direction would lead back to slide 0, so only the block under the finger can be the
    // reason that nothing happens.
    swipe({500, 400}, 300);
    run(600);
    EXPECT_EQ(*n.shownIndex(), 1u);
    swipe({500, 100}, 300);
    run(600);
    EXPECT_EQ(*n.shownIndex(), 0u);
}

// Checked at 4800 and 5500 ms, on either side of the five seconds with room for frames that don't
// fall exactly on the limit. Afterwards the first slide is shown although its teaser never
// reported ready.
TEST_F(SlideShowTest, ATeaserThatNeverLoadsHoldsTheOverlayFiveSeconds)
{
    SlideSetup stuck = simple("Eins");
    stuck.teaser = {stub({300, {}, false, Ready::Never})};
    showShow({stuck, simple("Zwei")});
    run(4800);
    EXPECT_TRUE(nav()->overlay().visible());
    EXPECT_FALSE(nav()->shownIndex());
    run(700);
    EXPECT_FALSE(nav()->overlay().visible());
    ASSERT_TRUE(nav()->shownIndex());
    EXPECT_EQ(*nav()->shownIndex(), 0u);
}

TEST_F(SlideShowTest, ASlideFocusedWhileItsTeaserBuildsBuildsItsContentWhenTheTeaserIsReady)
{
    // Both the show's barrier and the teaser's give up at 5000 ms; the show
    // comes first, so slide 0 is shown and focused before its teaser is
    // laid out.
    SlideSetup late = simple("Eins");
    late.teaser = {stub({300, {}, false, Ready::Never})};
    showShow({late, simple("Zwei")});
    // Both flags start false and are set only inside the listener, so the test also fails if the
    // preload event never comes.
    bool shownAtPreload = false;
    bool focusedAtPreload = false;
    slide(0).addEventListener(TemplateSlide::EVENT_PRELOAD, platform::makeListener([&](platform::Event&) {
        shownAtPreload = bool(nav()->shownIndex());
        focusedAtPreload = slide(0).isFocused();
    }));
    int readies = 0;
    slide(0).addEventListener(TemplateSlide::EVENT_READY, platform::makeListener([&](platform::Event&) { ++readies; }));
    // Just past the 5000 ms limit: the teaser has been given up on, and the preload listener has
    // seen the show's state at that moment.
    run(5200);
    EXPECT_TRUE(shownAtPreload);
    EXPECT_TRUE(focusedAtPreload);
    run(1500);
    EXPECT_EQ(slide(0).slideState(), TemplateSlide::STATE_COMPLETE);
    // Shown early and completed late, the slide must still announce itself once only; a second
    // build of the content would show up here.
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(preloads[0], 1);
}

TEST_F(SlideShowTest, TheScrollDownIconFadesWithTheViewport)
{
    showShow({simple("Lang", 2000), simple("Kurz", 300)});
    loadAll();
    auto& s = slide(0);
    ASSERT_TRUE(s.isComplete());
    ASSERT_NE(s.scrollIcon(), nullptr) << "content taller than H";
    EXPECT_EQ(s.loader(), nullptr);
    EXPECT_EQ(s.scrollIcon()->y(), std::floor(H - s.scrollIcon()->height() - 8 + 0.5));
    auto& viewport = nav()->viewport();
    viewport.setVerticalScrollPosition(H / 2);
    // The three positions fit an alpha of 1 - position / H that stops at 0: 349 of 698 gives 0.5,
    // and 699 gives 0.
    EXPECT_NEAR(s.scrollIcon()->alpha(), 0.5, 1e-9);
    viewport.setVerticalScrollPosition(H + 1);
    EXPECT_EQ(s.scrollIcon()->alpha(), 0);
    viewport.setVerticalScrollPosition(0);
    EXPECT_EQ(s.scrollIcon()->alpha(), 1);
    // A tap throws the viewport to H, also from further down.
    viewport.setVerticalScrollPosition(std::min(viewport.maxVerticalScrollPosition(), H + 200));
    const double before = viewport.verticalScrollPosition();
    // Makes sure that the viewport really starts below H, so the throw has to go upwards.
    // Otherwise the check after it could pass for the wrong reason.
    ASSERT_GT(before, H);
    // Sent straight to the slide in place of a touch on the icon, so this covers the answer to the
    // event and not the hit area.
    s.dispatchEventWith(TemplateSlide::EVENT_SCROLL_ICON);
    run(1200);
    EXPECT_EQ(viewport.verticalScrollPosition(), H);
    // Content shorter than H gets no icon.
    viewport.setVerticalScrollPosition(0);
    tapRibbon(1);
    run(1200);
    EXPECT_TRUE(slide(1).isComplete());
    EXPECT_EQ(slide(1).scrollIcon(), nullptr);
}

// The slides share one viewport, so the position set on slide 1 still holds on slide 0. Both
// contents are 1000 high, which leaves room to scroll to 300 on either.
TEST_F(SlideShowTest, OnSdASlideKeepsItsContentAndTheViewportItsPosition)
{
    showShow({simple("Eins", 1000), simple("Zwei", 1000)});
    loadAll();
    tapRibbon(1);
    run(1500);
    ASSERT_TRUE(slide(1).isComplete());
    nav()->viewport().setVerticalScrollPosition(300);
    tapRibbon(0);
    run(100);
    EXPECT_EQ(slide(1).slideState(), TemplateSlide::STATE_COMPLETE) << "kept on sd";
    run(500);
    EXPECT_TRUE(slide(0).isComplete());
    // No loader, because the content was kept from the first visit and nothing has to be built.
    EXPECT_EQ(slide(0).loader(), nullptr);
    EXPECT_EQ(nav()->viewport().verticalScrollPosition(), 300);
}

// Stops, unloads, then draws and starts the same slider again. Only the content goes: the slide
// falls back to its ready teaser, which is why its preload event is not sent a second time.
TEST_F(SlideShowTest, ACoveredShowUnloadsItsCondemnableSlide)
{
    showShow({simple("Eins", 1000, true), simple("Zwei")});
    loadAll();
    ASSERT_TRUE(slide(0).hasCondemnableContents);
    nav()->viewport().setVerticalScrollPosition(250);
    slider->stop();
    slider->unloadCondemnableContents();
    EXPECT_EQ(slide(0).slideState(), TemplateSlide::STATE_TEASER_READY);
    EXPECT_EQ(slide(0).contentContainer(), nullptr);
    EXPECT_EQ(slide(0).scrollIcon(), nullptr);
    EXPECT_FALSE(nav()->hasEventListener(TemplateSlideNavigator::EVENT_SCROLL)) << "the icon's subscription ended";
    // With the content gone the old position of 250 is given up, and the viewport is back at the
    // top.
    EXPECT_EQ(nav()->viewport().verticalScrollPosition(), 0);
    // Back: rebuilt, the small loader at the foot of the first screen meanwhile.
    slider->draw();
    slider->start();
    ASSERT_NE(slide(0).loader(), nullptr);
    EXPECT_EQ(slide(0).loader()->y(),
              std::floor(H - slide(0).loader()->height() - 20 + 0.5));
    // The shown index survives the unloading, so loadAll waits here for the rebuilt content of the
    // same slide.
    loadAll();
    EXPECT_TRUE(slide(0).isComplete());
    EXPECT_EQ(slide(0).loader(), nullptr);
    EXPECT_NE(slide(0).scrollIcon(), nullptr);
    EXPECT_EQ(preloads[0], 1) << "preload once per slide across unload and rebuild";
    // A slide that is not condemnable stays.
    tapRibbon(1);
    run(1500);
    slider->stop();
    slider->unloadCondemnableContents();
    EXPECT_TRUE(slide(1).isComplete());
}

// The navigator exists even without slides, and the overlay is down before the first frame, as
// there is nothing to wait for. Running on must not bring up an index.
TEST_F(SlideShowTest, ASliderWithoutSlidesIsAnEmptyArea)
{
    showShow({});
    ASSERT_NE(nav(), nullptr);
    EXPECT_FALSE(nav()->overlay().visible());
    EXPECT_TRUE(nav()->ribbons().empty());
    run(600);
    EXPECT_FALSE(nav()->shownIndex());
}

// The title has a single space between two runs of 60 letters, a place to break the line. The
// factor 1.3 tells a real second line from small differences in width.
TEST_F(SlideShowTest, AWrappedTitleWidensItsRibbonAndMovesThoseBesideIt)
{
    showShow({simple("Eins"), simple(std::string(60, 'x') + " " + std::string(60, 'y')), simple("Drei")});
    loadAll();
    EXPECT_GT(ribbon(1).ribbonWidth(), ribbon(2).ribbonWidth() * 1.3);
    EXPECT_EQ(ribbon(1).x(), ribbon(2).x() - 1 - std::floor(ribbon(1).ribbonWidth() + 0.5));
}

// Takes a show apart at three awkward moments, one after the other on the same stage. runMs above
// 0 runs that long at once, 0 leaves the loading to the transition branch, and -1 selects the
// re-measure branch.
TEST_F(SlideShowTest, DisposalIsCleanAtEveryStep)
{
    struct Case {
        const char* name;
        double runMs;
        bool transition;
    } cases[] = {
        {"during the preload", 100, false},
        {"during a transition", 0, true},
        {"with a re-measure pending", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showShow({simple("Eins", 1000), simple("Zwei", 1000), simple("Drei")});
        if (c.runMs > 0) run(c.runMs);
        if (c.transition) {
            loadAll();
            tapRibbon(2);
            run(200);
            ASSERT_TRUE(nav()->isInTransition());
        }
        if (c.runMs < 0) {
            loadAll();
            slide(0).dispatchEventWith(TemplateSlide::EVENT_CHANGE);
            ASSERT_TRUE(nav()->isRemeasurePending());
            // Re-measured at most once a frame.
            slide(0).dispatchEventWith(TemplateSlide::EVENT_CHANGE);
            frame();
            EXPECT_FALSE(nav()->isRemeasurePending());
            // Asked for once more after the frame, so that a re-measure is still waiting when the
            // slider is disposed of.
            slide(0).dispatchEventWith(TemplateSlide::EVENT_CHANGE);
            ASSERT_TRUE(nav()->isRemeasurePending());
        }
        slider->removeFromParent();
        slider->dispose();
        // Cleared so that the next case starts afresh and TearDown doesn't dispose of the show
        // again.
        slider.reset();
        // Runs past the five-second limit of the preload, so that a timer or tween left over from
        // the disposed show would fire within the test.
        run(6000);
    }
}

} // namespace

namespace {

// On an "hd" stage every slide left drops its content.
class HdSlideShowTest : public SlideShowFixture {
protected:
    void SetUp() override
    {
        // The base loads its usual theme first; it is replaced before a show is built. showShow
        // still passes a width of 1024 and a scale of 1, so it is the theme, not the slider's
        // arguments, that makes the difference here.
        SlideShowFixture::SetUp();
        theme->dispose();
        theme.reset();
        loadTheme(2048, 1536);
    }
};

TEST_F(HdSlideShowTest, ASlideLeftDropsItsContent)
{
    showShow({simple("Eins", 1000), simple("Zwei", 1000)});
    loadAll();
    ASSERT_TRUE(slide(0).isComplete());
    nav()->showSlide(1);
    // 50 ms is still early in the transition, so the old slide drops its content as it is left and
    // not when the movement ends.
    run(50);
    EXPECT_EQ(slide(0).slideState(), TemplateSlide::STATE_TEASER_READY);
    EXPECT_EQ(slide(0).contentContainer(), nullptr);
    run(1500);
    ASSERT_TRUE(slide(1).isComplete());
    nav()->showSlide(0);
    run(600);
    EXPECT_EQ(slide(1).slideState(), TemplateSlide::STATE_TEASER_READY);
    EXPECT_NE(slide(0).slideState(), TemplateSlide::STATE_TEASER_READY) << "built again at the focus";
    run(1500);
    EXPECT_TRUE(slide(0).isComplete());
    // Dropping and rebuilding content does not repeat the preload event.
    EXPECT_EQ(preloads, (std::vector<int>{1, 1}));
}

} // namespace

namespace {

// Builds the slider by hand because showShow gives the slider's model no meta. The elasticity
// setting has to be in the model before the slider is made from it.
TEST_F(SlideShowTest, NoChangeBeforeTheContentIsCompleteAndElasticityFromTheMeta)
{
    SlideSetup slow = simple("Eins");
    // This content reports ready only when told to, which holds the slide in the building state
    // for as long as the checks need.
    slow.content = {stub({900, {}, false, Ready::OnDemand})};
    auto m = std::make_shared<SliderModel>();
    m->type = "slider";
    m->slides = std::vector{slideModel(slow), slideModel(simple("Zwei"))};
    m->meta = std::make_shared<model::base::ModelMeta>();
    m->meta->setParameters({"settings", "elasticity"}, platform::Value(false));
    slider = std::make_shared<TemplateSlider>(m, 1024, H, 1);
    root->addChild(slider);
    slider->draw();
    slider->start();
    EXPECT_FALSE(nav()->viewport().hasElasticEdges());
    int changes = 0;
    slide(0).addEventListener(TemplateSlide::EVENT_CHANGE, platform::makeListener([&](platform::Event&) { ++changes; }));
    // Long enough for the ready teasers to load and slide 0 to be shown, so what is still open is
    // its content.
    run(1200);
    ASSERT_EQ(slide(0).slideState(), TemplateSlide::STATE_CONTENT_BUILDING);
    EXPECT_NE(slide(0).loader(), nullptr);
    EXPECT_EQ(changes, 0) << "the building content's layout requests are ignored";
    // The content's stub is the last one made.
    stubs.back().lock()->sendReady();
    run(600);
    EXPECT_TRUE(slide(0).isComplete());
    // At least one change, as the exact number of layout requests is not fixed.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(slide(0).loader(), nullptr);
}

} // namespace
