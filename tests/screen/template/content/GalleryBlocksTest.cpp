/*
 * Drives the full-page gallery and the selectable strip as live blocks on a page, and checks their
 * geometry, scrolling, ready events and clean-up. A test builds a model, shows it, lets the
 * picture loads settle and then runs frames, because throws and ready events need time to pass.
 * Pictures come from a test server that can hold answers back, which is how the waiting, giving-up
 * and disposal paths are reached. Tests that show several pages in turn dispose and reset the page
 * between them, and zero the ready count where they use it.
 */
#include "screen/template/content/PictureBlocksFixture.h"

#include "screen/component/DrawableBase.h"

#include "platform/display/Image.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/template/content/GalleryGeometry.h"
#include "screen/template/content/TemplateBlockBlockGallerySliderHorizontal.h"
#include "screen/template/content/TemplateBlockBlockGallerySliderSelectableHorizontal.h"
#include "screen/template/content/TemplateBlockGallerySliderItem.h"
#include "util/ScrollManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace contenttest;
using screen::tmpl::content::TemplateBlockBlockGallerySliderHorizontal;
using screen::tmpl::content::TemplateBlockBlockGallerySliderSelectableHorizontal;
using screen::tmpl::content::TemplateBlockGallerySliderItem;
using FullModel = blocks::ModelTemplateBlockGallerySliderHorizontal;
using StripModel = blocks::ModelTemplateBlockGallerySliderSelectableHorizontal;

namespace {

class GalleryBlocksTest : public PictureBlocksFixture {
protected:
    // Ready events heard so far. Tests that loop over cases must zero it after each one, since it
    // belongs to the whole test.
    int blockReadies = 0;

    // M chooses the gallery kind, so the same item list can feed the full gallery or the strip. An
    // empty list is valid and makes a gallery without items.
    template <class M>
    std::shared_ptr<M> galleryOf(std::vector<std::shared_ptr<model::base::ModelGalleryItem>> items)
    {
        auto m = std::make_shared<M>();
        m->type = "gallery";
        m->gallery = std::move(items);
        return m;
    }

    // A page (698 high, or NaN as inside a slide) with the one block.
    template <class B>
    B* showBlock(BlockModel m, double height = 698, double bar = 0)
    {
        show(content({container({std::move(m)})}), height, bar);
        auto* b = firstBlock<B>();
        // The listener goes on after the page has built its block, so a ready event sent during
        // the build is not counted. If the first block is not a B, the null is handed back for the
        // caller to check.
        if (b)
            b->addEventListener("ready", platform::makeListener([this](platform::Event&) { ++blockReadies; }));
        return b;
    }

    // Makes n items with pictures named p0, p1 and so on, all of one size. With held set, the
    // server keeps the answers back until release().
    std::vector<std::shared_ptr<model::base::ModelGalleryItem>> items(int n, int w = 200, int h = 100, bool held = false)
    {
        std::vector<std::shared_ptr<model::base::ModelGalleryItem>> out;
        for (int i = 0; i < n; ++i) out.push_back(item(picture("p" + std::to_string(i), w, h, held), "Copy"));
        return out;
    }

    // Gives tap() its point, so the taps follow the arrows wherever the theme's sizes put them.
    QPointF centreOf(const platform::display::DisplayObject& o) const { return o.getBounds(nullptr).center(); }

    void run(double ms)
    {
        // Steps in whole frames until at least ms have passed, so a run can overshoot by less than
        // one frame. The limits in the tests leave room for that.
        for (double t = 0; t < ms; t += platform::Scheduler::FRAME_MS) frame();
    }
};

// Without a page height the block takes 607, which is 667 less 30 above and 30 below. On the page
// of 698 under a bar of 40 it takes 658, the difference of the two.
TEST_F(GalleryBlocksTest, FullGalleryInsetsArrowsAndHeights)
{
    struct Case {
        const char* name;
        int items;
        double pageHeight, bar;
        double blockHeight;
    } cases[] = {
        {"one item in a slide", 1, NAN, 0, 607},
        {"three items in a slide", 3, NAN, 0, 607},
        {"three items on a page under a bar", 3, 698, 40, 658},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* g = showBlock<TemplateBlockBlockGallerySliderHorizontal>(galleryOf<FullModel>(items(c.items)),
                                                                      c.pageHeight, c.bar);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->magnitude);
        EXPECT_EQ(g->paddingLeft, 6);
        EXPECT_EQ(g->paddingTop, 30);
        // 1024 less the side padding of 6 on both sides.
        EXPECT_EQ(g->blockWidth, 1012);
        EXPECT_EQ(g->blockHeight, c.blockHeight);
        ASSERT_NE(g->strip(), nullptr);
        EXPECT_EQ(g->strip()->height(), c.blockHeight);
        // A single item needs no arrows, so the strip is inset by 26 on both sides instead: 1012 -
        // 52 = 960.
        if (c.items == 1) {
            EXPECT_EQ(g->leftArrow(), nullptr);
            EXPECT_EQ(g->strip()->x(), 26);
            EXPECT_EQ(g->strip()->width(), 960);
        } else {
            ASSERT_NE(g->leftArrow(), nullptr);
            ASSERT_NE(g->rightArrow(), nullptr);
            EXPECT_NEAR(g->leftArrow()->height(), c.blockHeight, 1e-9);
            EXPECT_EQ(g->leftArrow()->x(), 0);
            EXPECT_NEAR(g->rightArrow()->x() + g->rightArrow()->width(), 1012, 1e-9);
            // The strip reaches 3 under each arrow. Its right edge is checked to half a pixel
            // only, which leaves room for a strip width rounded to a whole pixel.
            EXPECT_NEAR(g->strip()->x(), g->leftArrow()->width() - 3, 1e-9);
            EXPECT_NEAR(g->strip()->x() + g->strip()->width(), g->rightArrow()->x() + 3, 0.5);
            // The arrows lie above the strip.
            EXPECT_GT(g->content()->getChildIndex(g->leftArrow()), g->content()->getChildIndex(g->strip()));
        }
        // One item per page.
        for (const auto& i : g->items()) {
            // Items as wide as the strip make one item equal one page; the arrow test relies on
            // this when it compares scroll positions with the strip's width.
            EXPECT_EQ(i->itemWidth, g->strip()->width());
            EXPECT_EQ(i->itemHeight, c.blockHeight);
            EXPECT_FALSE(i->touchable());
        }
        EXPECT_TRUE(util::ScrollManager::isRegistered(*g->strip()));
        settleLoads();
        // Ready does not have to come in the same frame as the last picture, so some beats are run
        // first. The count must then be exactly one, neither missing nor repeated.
        run(300);
        EXPECT_EQ(blockReadies, 1);
        // The old page goes before the next case shows its own; otherwise its events could reach
        // the shared count.
        page->dispose();
        page.reset();
        blockReadies = 0;
    }
}

// Each tap is followed by a run longer than the half second of a throw, so that the next tap
// starts from a strip at rest.
TEST_F(GalleryBlocksTest, FullGalleryArrowsStepOnePageInHalfASecond)
{
    auto* g = showBlock<TemplateBlockBlockGallerySliderHorizontal>(galleryOf<FullModel>(items(3)), NAN);
    settleLoads();
    frames(3);
    // The page and its content container are made visible before the taps, which have to land on
    // arrows that are on screen.
    page->setVisible(true);
    if (page->contentContainer()) page->contentContainer()->setVisible(true);
    frames(2);
    auto& strip = *g->strip();
    tap(centreOf(*g->leftArrow()));
    run(600);
    EXPECT_EQ(strip.horizontalScrollPosition(), 0) << "the left arrow does nothing on the first page";
    tap(centreOf(*g->rightArrow()));
    // Halfway through the throw the strip must stand strictly between the two pages, which rules
    // out a jump. The further 300 ms bring the total to 550, just past the end.
    run(250);
    EXPECT_GT(strip.horizontalScrollPosition(), 0);
    EXPECT_LT(strip.horizontalScrollPosition(), strip.width());
    run(300);
    EXPECT_EQ(strip.horizontalScrollPosition(), strip.width());
    tap(centreOf(*g->rightArrow()));
    run(600);
    // Page indexes start at 0, so 2 is the last of three pages.
    EXPECT_EQ(strip.horizontalPageIndex(), 2);
    tap(centreOf(*g->rightArrow()));
    run(600);
    EXPECT_EQ(strip.horizontalPageIndex(), 2) << "the right arrow does nothing on the last page";
    tap(centreOf(*g->leftArrow()));
    run(600);
    EXPECT_EQ(strip.horizontalPageIndex(), 1);
}

// One gallery holds the three outcomes side by side: a picture that fits, one that must shrink
// below its texts, and one whose texts leave no room.
TEST_F(GalleryBlocksTest, FullItemShrinksItsPictureIntoWhatTheTextsLeave)
{
    auto texted = item(picture("big", 2000, 1000), "Copy");
    texted->headline = "Headline";
    auto crowded = item(picture("crowded", 100, 100), std::string(3000, 'x'));
    // The texts are long enough to use up the height at any strip width the theme is likely to
    // give, so the picture area comes out empty.
    crowded->headline = std::string(2000, 'h') + " " + std::string(2000, 'h');
    auto* g = showBlock<TemplateBlockBlockGallerySliderHorizontal>(
        galleryOf<FullModel>({item(picture("small", 100, 50)), texted, crowded}), NAN);
    settleLoads();
    const auto& all = g->items();
    const double w = g->strip()->width();
    // Small: kept at its size, centred in the whole page less 30 below.
    ASSERT_NE(all[0]->image(), nullptr);
    EXPECT_EQ(all[0]->image()->width(), 100);
    // The area starts at 12 and is w - 24 wide; half the picture's 100 is taken off its centre.
    // For w = 898 that is 12 + 437 - 50 = 399. The floor of the value plus 0.5 rounds halves
    // upward, as in y: 288.5 - 25 = 263.5 becomes 264.
    EXPECT_EQ(all[0]->image()->x(), std::floor(12 + ((w - 24) / 2 - 50) + 0.5));
    EXPECT_EQ(all[0]->image()->y(), std::floor((607 - 30) / 2.0 - 25 + 0.5));
    // Big: shrunk below the texts, never past the area.
    ASSERT_NE(all[1]->image(), nullptr);
    EXPECT_LE(all[1]->image()->width(), w - 24 + 1e-9);
    EXPECT_GT(all[1]->image()->y(), 0);
    // The extra 1 allows for the rounding of y, which can push the lower edge slightly past the
    // area.
    EXPECT_LE(all[1]->image()->y() + all[1]->image()->height(), 607 - 30 + 1);
    EXPECT_GT(all[1]->image()->scaleX(), 0);
    // Crowded: no room, so no picture was even asked for, and ready at once.
    EXPECT_EQ(all[2]->image(), nullptr);
    for (const auto& r : server.requests()) EXPECT_NE(r.path, "/crowded.png");
    run(300);
    EXPECT_EQ(blockReadies, 1);
}

// Arrow widths come from the theme, so the number of items that fit is measured on a one-item
// strip and the cases are built around it.
TEST_F(GalleryBlocksTest, SelectableStripArrowsOnlyWhenItemsOverflow)
{
    // How many fit is fixed by the theme's arrows: find k first.
    auto* probe = showBlock<TemplateBlockBlockGallerySliderSelectableHorizontal>(galleryOf<StripModel>(items(1)));
    ASSERT_NE(probe, nullptr);
    const double c = probe->strip()->width();
    // 239 is the default item width at scale 1. As many of these as fit make the view, and the
    // items then stretch to fill it: c = 1000 gives k = 4 and a width of 250.
    const int k = int(std::floor(c / 239));
    ASSERT_GE(k, 1);
    EXPECT_EQ(probe->itemWidth(), std::floor(c / k + 0.5));
    EXPECT_EQ(probe->paddingTop, 20);
    EXPECT_EQ(probe->paddingBottom, 0);
    page->dispose();
    page.reset();

    // The third case shows that one narrower item is still enough to overflow: with k = 4 and w =
    // 250 the total is 1245, above the limit of 1000 + 119.5.
    struct Case {
        const char* name;
        int withPicture;
        int withoutPicture;
        bool arrows;
    } cases[] = {
        {"k items fit", k, 0, false},
        {"k + 1 items overflow", k + 1, 0, true},
        {"an item without a picture is narrower", k, 1, true},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        auto list = items(cs.withPicture);
        for (int i = 0; i < cs.withoutPicture; ++i) list.push_back(item(nullptr, "No picture"));
        auto* s = showBlock<TemplateBlockBlockGallerySliderSelectableHorizontal>(galleryOf<StripModel>(list));
        settleLoads();
        const double w = s->itemWidth();
        // An item without a picture is this much narrower than the others.
        const double q = 5;
        EXPECT_EQ(s->totalWidth(), cs.withPicture * w + cs.withoutPicture * (w - q));
        // Arrows and scrolling go together: when the items fit, neither arrow exists and the
        // scroll policy is Off.
        EXPECT_EQ(s->leftArrow() != nullptr, cs.arrows);
        EXPECT_EQ(s->rightArrow() != nullptr, cs.arrows);
        EXPECT_EQ(s->strip()->horizontalScrollPolicy() != platform::ui::ScrollPolicy::Off, cs.arrows);
        EXPECT_TRUE(s->items().back()->isLast);
        EXPECT_FALSE(s->items().front()->isLast || s->items().size() == 1);
        // The flattened state is read only after one more frame, which gives the items their
        // chance to flatten.
        frame();
        EXPECT_TRUE(s->items().front()->isFlattened());
        page->dispose();
        page.reset();
    }
}

// One item more than fit is the shortest strip that scrolls, so both ends are reached in very few
// steps.
TEST_F(GalleryBlocksTest, SelectableStripThrowsByOneItem)
{
    auto* probe = showBlock<TemplateBlockBlockGallerySliderSelectableHorizontal>(galleryOf<StripModel>(items(1)));
    const int k = int(std::floor(probe->strip()->width() / 239));
    page->dispose();
    page.reset();
    auto* s = showBlock<TemplateBlockBlockGallerySliderSelectableHorizontal>(galleryOf<StripModel>(items(k + 1)));
    settleLoads();
    frames(2);
    auto& strip = *s->strip();
    const double w = s->itemWidth();
    // The last valid scroll position: total width less visible width. Five items of 250 in a view
    // of 1000 give 250.
    const double end = s->totalWidth() - strip.width();
    ASSERT_GT(end, 0);
    s->stepRight();
    run(1100);
    // The end can come before a whole item has passed. With c = 955 and three items of 318 in
    // view, four items make 1272 and the end is 317, so the throw stops at 317. Targets drop their
    // fraction, hence the trunc.
    EXPECT_EQ(strip.horizontalScrollPosition(), std::trunc(std::min(w, end)));
    s->stepRight();
    run(1100);
    EXPECT_EQ(strip.horizontalScrollPosition(), std::trunc(end)) << "stops at T - c";
    // Starts the left throw from half an item, where a full step would go below zero; it must stop
    // at 0.
    strip.setHorizontalScrollPosition(w / 2);
    s->stepLeft();
    run(1100);
    EXPECT_EQ(strip.horizontalScrollPosition(), 0);
    s->stepLeft();
    run(1100);
    EXPECT_EQ(strip.horizontalScrollPosition(), 0);
}

// Pairs an item that has everything with one that has only a link, so that the separator can be
// checked both on a middle item and on the last one.
TEST_F(GalleryBlocksTest, MinItemParts)
{
    auto* s = showBlock<TemplateBlockBlockGallerySliderSelectableHorizontal>(galleryOf<StripModel>(
        {item(picture("a", 400, 400), "Erste"), item(nullptr, "", intent("external", "https://example.com/"))}));
    settleLoads();
    const auto& first = *s->items()[0];
    const auto& last = *s->items()[1];
    ASSERT_NE(first.image(), nullptr);
    // Shrunk into 216 high (at scale 1), centred in the picture area.
    EXPECT_NEAR(first.image()->height(), 216, 1e-9);
    EXPECT_EQ(first.image()->y(), 5);
    // The separator ends exactly at the item's right edge, so the measured width is the full item
    // width.
    EXPECT_EQ(first.width(), first.itemWidth);
    // The last item's separator is there but invisible; without copy or
    // picture only it is left: the item measures its width.
    const auto* separator = last.getChildAt(last.numChildren() - 1).get();
    EXPECT_EQ(separator->alpha(), 0);
    EXPECT_EQ(last.width(), 1);
    // The separators are found by their place among the children, so these checks depend on the
    // order in which an item adds its parts.
    EXPECT_EQ(first.getChildAt(first.numChildren() - 2)->alpha(), 1);
}

// Empty galleries report while they are being built; galleries with held pictures must stay silent
// until the release, then report once per item and once for the block.
TEST_F(GalleryBlocksTest, ItemsAndGalleriesReportReadyOnce)
{
    struct Case {
        const char* name;
        bool selectable;
        int items;
        bool held;
        // Only whether this is NaN is looked at; the number itself is not used as a time.
        double readyAfterMs; // NaN: after release
    } cases[] = {
        {"full, no items", false, 0, false, 0},
        {"strip, no items", true, 0, false, 0},
        {"full, pictures held", false, 2, true, NAN},
        {"strip, pictures held", true, 3, true, NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = items(c.items, 200, 100, c.held);
        BlockModel m = c.selectable ? BlockModel(galleryOf<StripModel>(list)) : BlockModel(galleryOf<FullModel>(list));
        int itemReadies = 0;
        // Uses show() directly because the block's type is only known at run time here.
        show(content({container({m})}), NAN);
        auto* block = page->contents()[0]->blocks()[0].get();
        block->addEventListener("ready", platform::makeListener([this](platform::Event&) { ++blockReadies; }));
        // Borrowed pointers: the block owns the items, so they are valid only until the page is
        // disposed.
        std::vector<TemplateBlockGallerySliderItem*> views;
        if (auto* f = dynamic_cast<TemplateBlockBlockGallerySliderHorizontal*>(block))
            for (auto& i : f->items()) views.push_back(i.get());
        if (auto* s = dynamic_cast<TemplateBlockBlockGallerySliderSelectableHorizontal*>(block))
            for (auto& i : s->items()) views.push_back(i.get());
        // These listeners refer to the itemReadies of this case, which ends with the loop body;
        // the page is disposed before that.
        for (auto* v : views)
            v->addEventListener("ready", platform::makeListener([&](platform::Event&) { ++itemReadies; }));
        if (!std::isnan(c.readyAfterMs)) {
            // The block already reported inside its build.
            EXPECT_EQ(blockReadies, 0);
        } else {
            // Waits until the server really holds all requests. The second that follows is well
            // below the five-second limit, so silence means waiting and not giving up.
            EXPECT_TRUE(testsupport::pumpUntil([&] { return server.heldCount() == int(views.size()); }));
            run(1000);
            EXPECT_EQ(itemReadies, 0);
            EXPECT_EQ(blockReadies, 0);
            release();
            run(300);
            EXPECT_EQ(itemReadies, c.items);
            EXPECT_EQ(blockReadies, 1);
            // A further second would bring out a repeated event.
            run(1000);
            EXPECT_EQ(itemReadies, c.items);
            EXPECT_EQ(blockReadies, 1);
        }
        page->dispose();
        page.reset();
        blockReadies = 0;
    }
}

// The first picture arrives and the second never does. Nothing may be reported after 4900 ms, and
// one event must have come by 5300 ms.
TEST_F(GalleryBlocksTest, AGalleryGivesUpAfterFiveSeconds)
{
    auto list = items(1);
    list.push_back(item(picture("never", 10, 10, true)));
    showBlock<TemplateBlockBlockGallerySliderHorizontal>(galleryOf<FullModel>(list), NAN);
    EXPECT_TRUE(testsupport::pumpUntil([this] { return server.heldCount() == 1; }));
    // One load is still held, so settling is told to leave one outstanding.
    settleLoads(1);
    run(4900);
    EXPECT_EQ(blockReadies, 0);
    run(400);
    EXPECT_EQ(blockReadies, 1);
}

TEST_F(GalleryBlocksTest, DisposalWhilePicturesLoadAbortsOnlyItsOwnLoads)
{
    // Another view's load is left alone.
    int otherDone = 0;
    auto other = picture("other", 4, 4, true);
    // This load is started outside the page. Its callback receives the texture and disposes it, as
    // no view takes it over.
    application::utils::BitmapLoader::load(other->source["sd"], [&](const application::utils::BitmapLoader::Bitmap& b) {
        ++otherDone;
        b.texture->dispose();
    });
    auto* g = showBlock<TemplateBlockBlockGallerySliderHorizontal>(galleryOf<FullModel>(items(3, 20, 20, true)), NAN);
    ASSERT_NE(g, nullptr);
    // One foreign load plus the gallery's three.
    EXPECT_TRUE(testsupport::pumpUntil([this] { return server.heldCount() == 4; }));
    EXPECT_EQ(application::utils::BitmapLoader::pendingCount(), 4u);
    page->dispose();
    page.reset();
    EXPECT_EQ(application::utils::BitmapLoader::pendingCount(), 1u);
    release();
    // Runs past the five-second limit, so a timer that outlived the page would show up as a ready
    // event.
    run(6000);
    EXPECT_EQ(otherDone, 1);
    EXPECT_EQ(blockReadies, 0);
}

} // namespace
