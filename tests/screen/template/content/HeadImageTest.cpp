/*
 * Checks the head image block on a page: how its picture is fitted and cut, where the two texts
 * stand, their colours, and what happens while the picture loads or when it is missing. The tests
 * build a model, optionally add meta values, and let shown() build the page and settle it before
 * anything is measured. Tests that loop over cases dispose the page and empty the root after each
 * one, because shown() adds another page to the same root.
 */
#include "screen/template/content/ContentFixture.h"
#include "screen/template/content/PictureFiles.h"

#include "application/utils/BitmapLoader.h"
#include "model/base/ModelMeta.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/component/ScrollImage.h"
#include "screen/template/content/block/TemplateBlockHeadImage.h"

#include <gtest/gtest.h>

using namespace contenttest;
using application::utils::BitmapLoader;
using screen::tmpl::content::TemplateBlockHeadImage;

namespace {

class HeadImageTest : public ContentFixture {
protected:
    PictureFiles files;

    // Both texts are there by default; passing std::nullopt leaves one out. A null image makes a
    // block of texts only.
    std::shared_ptr<blocks::ModelTemplateBlockHeadImage> model(std::shared_ptr<model::base::ModelImage> image,
                                                               model::base::Text headline = "Titel",
                                                               model::base::Text subline = "Unterzeile")
    {
        auto m = std::make_shared<blocks::ModelTemplateBlockHeadImage>();
        m->image = std::move(image);
        m->headline = std::move(headline);
        m->subline = std::move(subline);
        return m;
    }
    static void meta(blocks::ModelTemplateBlockBase& m, const char* group, const char* key, platform::Value v)
    {
        // The meta object is created on first use, so several calls for one model add to the same
        // set.
        if (!m.meta) m.meta = std::make_shared<model::base::ModelMeta>();
        m.meta->setParameters({group, key}, std::move(v));
    }

    // Shows the block on a page of 698 (blockHeight 593) and waits until the
    // page is ready; answers the block.
    TemplateBlockHeadImage& shown(BlockModel m, std::vector<BlockModel> after = {}, double scale = 1)
    {
        // The block under test comes first in the container, which is why it is found at index 0
        // below. The blocks in after follow it and show how it pushes its neighbours.
        std::vector<BlockModel> all{std::move(m)};
        for (auto& a : after) all.push_back(a);
        page = std::make_shared<TemplateContent>(content({container(all)}), 1024, 698, scale);
        root->addChild(page);
        settle();
        // The reference cast throws if the first block is of another type, so a wrong model ends
        // the test here. The page owns the block, and the reference is good only until the page
        // goes.
        return dynamic_cast<TemplateBlockHeadImage&>(*page->contents().at(0)->blocks().at(0));
    }
};

} // namespace

// A width of 2048 on a page of 1024 gives the scale 0.5. The first picture would then be 768 high
// and is cut at 593; the second is 250 high and stays whole.
TEST_F(HeadImageTest, ThePictureFitsTheWidthAndIsCutAtTheBlockHeight)
{
    struct Case {
        const char* name;
        int w, h;
        double shownHeight;
        double clipBottom;
    };
    for (const Case& c :
         {Case{"2048 x 1536 is cut", 2048, 1536, 593, 1186}, Case{"2048 x 500 shows whole", 2048, 500, 250, 500}}) {
        SCOPED_TRACE(c.name);
        auto& b = shown(model(PictureFiles::image(files.picture("head-" + std::to_string(c.h) + ".png", c.w, c.h)),
                              std::nullopt, std::nullopt));
        EXPECT_DOUBLE_EQ(b.blockHeight, 593);
        auto* picture = b.picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_DOUBLE_EQ(picture->scaleX(), 0.5);
        // The clip edge is in the picture's own pixels, before scaling: 593 / 0.5 = 1186. The
        // picture that fits is clipped at its full 500.
        EXPECT_DOUBLE_EQ(picture->clipMaskBottom(), c.clipBottom);
        EXPECT_DOUBLE_EQ(b.height(), c.shownHeight);
        EXPECT_FALSE(picture->touchable());
        page->dispose();
        root->removeChildren();
    }
}

// Covers the defaults and each meta value that overrides them. The subline follows the headline in
// place and colour unless it has a value of its own.
TEST_F(HeadImageTest, TextPlacesAndColours)
{
    using V = platform::Value;
    struct Case {
        const char* name;
        bool headline;
        std::vector<std::tuple<const char*, const char*, V>> meta;
        double scale;
        double hx, hy, sx, sy; // NaN: worked out from the headline
        std::uint32_t hColour, sColour;
    };
    // Marks a place that is not fixed in the table. For the subline it is then computed from the
    // headline as laid out, whose height depends on the font.
    const double N = TemplateBlockBase::NONE;
    // Places are multiplied by the scale: a headline x of 100 at scale 2 lands at 200, and the
    // default y of 65 at 130. Colour texts may be hexadecimal with 0x or decimal, so "255" is pure
    // blue.
    const Case cases[] = {
        {"subline only", false, {}, 1, N, N, 307, 65, 0, 0x575757},
        {"subline under the headline", true, {}, 1, 307, 65, N, N, 0x575757, 0x575757},
        {"a headline x of 100 at s = 2",
         true,
         {{"dimension-headline", "x", V(100)}},
         2,
         200,
         130,
         N,
         N,
         0x575757,
         0x575757},
        {"the subline placed by its meta",
         true,
         {{"dimension-subline", "y", V(300)}},
         1,
         307,
         65,
         307,
         300,
         0x575757,
         0x575757},
        {"a headline colour reaches the subline",
         true,
         {{"dimension-headline", "colorcode", V("0xFF0000")}},
         1,
         307,
         65,
         N,
         N,
         0xFF0000,
         0xFF0000},
        {"a subline colour alone",
         true,
         {{"dimension-subline", "colorcode", V("255")}},
         1,
         307,
         65,
         N,
         N,
         0x575757,
         0x0000FF},
        {"a number sign gives black",
         true,
         {{"dimension-headline", "colorcode", V("#FF0000")}},
         1,
         307,
         65,
         N,
         N,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without an image there is no picture to wait for, and the texts can be measured as soon
        // as the page has settled.
        auto m = model(nullptr, c.headline ? model::base::Text("Titel") : std::nullopt);
        for (const auto& [g, k, v] : c.meta) meta(*m, g, k, v);
        auto& b = shown(m, {}, c.scale);
        auto* h = b.headline();
        auto* s = b.subline();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->visible());
        if (c.headline) {
            ASSERT_NE(h, nullptr);
            EXPECT_DOUBLE_EQ(h->x(), c.hx);
            EXPECT_DOUBLE_EQ(h->y(), c.hy);
            // The headline reaches from its x to the right edge of the page. The page stays 1024
            // wide at scale 2, so an x of 200 leaves 824.
            EXPECT_DOUBLE_EQ(h->explicitWidth(), 1024 - c.hx);
            EXPECT_EQ(h->textProperties().textFormat.color, c.hColour);
        } else {
            EXPECT_EQ(h, nullptr);
        }
        const double sx = std::isnan(c.sx) ? h->x() : c.sx;
        // Under the headline the subline starts at the headline's lower edge, rounded to a whole
        // pixel with halves upward.
        const double sy = std::isnan(c.sy) ? screen::roundHalfUp(h->y() + h->height()) : c.sy;
        EXPECT_DOUBLE_EQ(s->x(), sx);
        EXPECT_DOUBLE_EQ(s->y(), sy);
        EXPECT_EQ(s->textProperties().textFormat.color, c.sColour);
        EXPECT_DOUBLE_EQ(b.height(), s->y() + s->height()) << "from the block's own top";
        page->dispose();
        root->removeChildren();
    }
}

// When the picture cannot be loaded, the block's height must come from its texts. The next block
// then starts 28 below the rounded lower edge of the subline.
TEST_F(HeadImageTest, ABlockWithoutItsPictureDoesNotOverlapTheNext)
{
    auto next = std::make_shared<blocks::ModelTemplateBlockHeadline>();
    next->text = "Danach";
    auto& b = shown(model(PictureFiles::image(files.missing("none.png"))), {next});
    const auto& box = *page->contents().at(0);
    const double bottom = b.subline()->y() + b.subline()->height();
    EXPECT_DOUBLE_EQ(box.blocks().at(1)->y(), screen::roundHalfUp(bottom) + 28);
}

// One table for every block kind that loads a picture runs in
// PictureOutcomesTest; here what is the head image's own: the texts wait.
TEST_F(HeadImageTest, TextsWaitForThePicture)
{
    auto url = files.picture("wait.png", 64, 32);
    // Built by hand and not through shown(), which would settle the page and so skip the moment
    // when the texts are still hidden.
    page = std::make_shared<TemplateContent>(content({container({model(PictureFiles::image(url))})}), 1024, 698, 1);
    root->addChild(page);
    auto& b = dynamic_cast<TemplateBlockHeadImage&>(*page->contents().at(0)->blocks().at(0));
    EXPECT_FALSE(b.headline()->visible());
    EXPECT_FALSE(b.subline()->visible());
    settle();
    EXPECT_TRUE(b.headline()->visible());
    // Once the picture has arrived and the texts are shown, the block must also have been
    // flattened.
    EXPECT_TRUE(b.isFlattened());
}
