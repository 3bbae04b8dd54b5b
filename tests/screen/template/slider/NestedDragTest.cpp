/*
 * Checks who gets a drag that starts on a horizontal gallery lying inside something that scrolls
 * vertically, first a page and then a slide. drag() moves one finger over several display frames
 * and waits for the movement to settle; the tests then compare the scroll positions of the strip
 * and of its surroundings. The last test checks how the gallery's height and the page's snapping
 * fit together below a bar.
 */
#include "screen/template/slider/SlideShowFixture.h"

#include "model/base/ModelGalleryItem.h"
#include "screen/template/content/TemplateBlockBlockGallerySliderHorizontal.h"
#include "util/ScrollManager.h"

#include <gtest/gtest.h>

using namespace slidetest;
using screen::tmpl::content::TemplateBlockBlockGallerySliderHorizontal;

namespace {

class NestedDragTest : public SlideShowFixture {
protected:
    // The items carry headlines but no images, so the gallery has no pictures to wait for.
    static BlockModel fullGallery(int items)
    {
        auto m = std::make_shared<blocks::ModelTemplateBlockGallerySliderHorizontal>();
        m->type = "gallery-slider-horizontal";
        std::vector<std::shared_ptr<model::base::ModelGalleryItem>> list;
        for (int i = 0; i < items; ++i) {
            auto item = std::make_shared<model::base::ModelGalleryItem>();
            item->headline = "Bild " + std::to_string(i);
            list.push_back(item);
        }
        m->gallery = list;
        return m;
    }

    // A drag in small steps with display frames between them, so that the
    // arbiter's two-frame window closes while the finger moves.
    void drag(QPointF from, QPointF by)
    {
        touches->touchBegan(3, from);
        for (int step = 1; step <= 12; ++step) {
            frame();
            // Divides by 12.0 to keep the fraction; a whole-number division would hold the finger
            // still until the last step. A drag of -600 moves it by 50 a step.
            touches->touchMoved(3, from + by * (step / 12.0));
        }
        frame();
        touches->touchEnded(3, from + by);
        // Lets the snap back to a page finish, so callers can compare exact positions.
        run(1500);
    }

    TemplateBlockBlockGallerySliderHorizontal* galleryIn(TemplateContent& content) const
    {
        for (const auto& c : content.contents())
            for (const auto& b : c->blocks())
                if (auto* g = dynamic_cast<TemplateBlockBlockGallerySliderHorizontal*>(b.get())) return g;
        return nullptr;
    }
};

TEST_F(NestedDragTest, OnAPageTheStripTakesHorizontalDragsAndThePageVerticalOnes)
{
    // The tall stub makes the content higher than the 698 of the view; otherwise the page could
    // not scroll vertically.
    show(content({container({fullGallery(3), stub({1200, {}, false, Ready::AtOnce})})}), 698);
    run(600);
    ASSERT_TRUE(page->isReady());
    auto* g = galleryIn(*page);
    ASSERT_NE(g, nullptr);
    auto& strip = *g->strip();
    auto& scroller = *page->scrollContainer();
    const QPointF onStrip = strip.getBounds(nullptr).center();

    // Goes past half the strip's width, enough to turn to the next page, with a slight downward
    // slip that must not move the page.
    drag(onStrip, {-0.6 * strip.width(), 10});
    EXPECT_EQ(strip.horizontalPageIndex(), 1);
    EXPECT_EQ(scroller.verticalScrollPosition(), 0);

    // Mostly vertical, so the page takes it; the 60 sideways must not leave the strip between two
    // pages.
    drag(strip.getBounds(nullptr).center(), {-60, -300});
    EXPECT_GT(scroller.verticalScrollPosition(), 100);
    EXPECT_EQ(strip.horizontalScrollPosition(), strip.width()) << "settled back on its page";
}

TEST_F(NestedDragTest, InASlideVerticalDragsGoToTheViewport)
{
    SlideSetup tall = simple("Eins", 1500);
    tall.teaser = {fullGallery(3)};
    showShow({tall, simple("Zwei")});
    loadAll(6000);
    ASSERT_TRUE(slide(0).isComplete());
    // The lambda is called on the spot, and only if the slide has a teaser; otherwise the result
    // is null and the check below stops the test.
    auto* g = slide(0).teaser() ? [&]() -> TemplateBlockBlockGallerySliderHorizontal* {
        for (const auto& b : slide(0).teaser()->blocks())
            if (auto* x = dynamic_cast<TemplateBlockBlockGallerySliderHorizontal*>(b.get())) return x;
        return nullptr;
    }()
                                    : nullptr;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->blockHeight, 607) << "no page height inside a slide";
    auto& strip = *g->strip();
    auto& viewport = nav()->viewport();
    const QPointF onStrip = strip.getBounds(nullptr).center() - QPointF(200, 0);

    drag(onStrip, {-0.6 * strip.width(), 10});
    EXPECT_EQ(strip.horizontalPageIndex(), 1);
    EXPECT_EQ(viewport.verticalScrollPosition(), 0);

    // The start point is still valid because the first drag left the viewport at 0.
    drag(onStrip, {-60, -300});
    EXPECT_GT(viewport.verticalScrollPosition(), 100);
    EXPECT_EQ(strip.horizontalScrollPosition(), strip.width());

    // A change of slide frees the arbiter.
    viewport.setVerticalScrollPosition(0);
    nav()->showSlide(1);
    // The owner is shared state, so one left behind would still hold after its slide has gone.
    EXPECT_EQ(util::ScrollManager::owner(), nullptr);
}

} // namespace

namespace {

TEST_F(NestedDragTest, AfterThePageSnapTheGalleryFillsThePageBelowTheBar)
{
    show(content({container({stub({400, {}, false, Ready::AtOnce}), fullGallery(2),
                             stub({1000, {}, false, Ready::AtOnce})})}),
         698, 40);
    run(600);
    auto* g = galleryIn(*page);
    ASSERT_NE(g, nullptr);
    // The view's 698 less the bar's 40.
    EXPECT_EQ(g->blockHeight, 658);
    auto& scroller = *page->scrollContainer();
    const double top = g->parent()->y() + g->y();
    // NaN leaves the horizontal axis alone. The throw aims 50 short of the snap position top - 40,
    // so only the snap can bring the page there.
    scroller.throwTo(platform::ui::Control::NaN, top - 90);
    run(3000);
    EXPECT_EQ(scroller.verticalScrollPosition(), top - 40);
    const QRectF strip = g->strip()->getBounds(nullptr);
    EXPECT_NEAR(strip.top(), 40, 0.5);
    // Starting at 40, below the bar, and 658 high, the strip ends at 698, the bottom of the view.
    EXPECT_NEAR(strip.bottom(), 698, 0.5);
}

} // namespace
