/*
 * Builds pages from hand-made block models and checks the positions, widths and heights that come
 * out against numbers worked out by hand. Apart from one direct call of contentRect(), a test
 * fills a model and passes it to shown() or shownAll(), which put a new TemplateContent on the
 * fixture's root and let it settle. The test then reads the finished block through its accessors
 * or its children. The page and root are shared by all calls within a test, so each new page
 * replaces the one before it. Where a scaled length gets rounded is part of what is checked.
 */
#include "screen/template/content/ContentFixture.h"
#include "screen/template/content/PictureFiles.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/ThreeSliceImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/block/TemplateBlockBrochure.h"
#include "screen/template/content/block/TemplateBlockHome.h"
#include "screen/template/content/block/TemplateBlockHomeVariant2.h"
#include "screen/template/content/block/TemplateBlockSplit.h"
#include "screen/template/content/block/TemplateBlockVideoList.h"

#include <gtest/gtest.h>

using namespace contenttest;
namespace tc = screen::tmpl::content;

namespace {

class BlockArithmeticTest : public ContentFixture {
protected:
    PictureFiles files;

    // The blocks on a page whose containers are `width` wide.
    const std::vector<TemplateBlockContainer::Block>& shownAll(std::vector<BlockModel> models, double width = 1024,
                                                               double scale = 1)
    {
        // A test may show several pages in turn, so the earlier one is disposed and taken off the
        // root before its successor is built. Otherwise two pages would share the root.
        if (page) {
            page->dispose();
            root->removeChildren();
        }
        page = std::make_shared<TemplateContent>(content({container(std::move(models))}), width, 698, scale);
        root->addChild(page);
        settle();
        // The reference points into the current page's container and holds only until the next
        // call replaces that page.
        return page->contents().at(0)->blocks();
    }
    // Shows one block and casts it to the expected view class. A model that got a different view
    // gives null, and a page without blocks makes at(0) throw.
    template <class T>
    std::shared_ptr<T> shown(BlockModel m, double width = 1024, double scale = 1)
    {
        return std::dynamic_pointer_cast<T>(shownAll({std::move(m)}, width, scale).at(0));
    }
    // Looks at direct children only, in child order, so an index such as labels[1] depends on the
    // order in which the block adds its children. The pointers own nothing and last only as long
    // as the children do.
    template <class T>
    static std::vector<T*> all(const platform::display::DisplayObjectContainer& c)
    {
        std::vector<T*> found;
        for (const auto& child : c.children())
            if (auto* t = dynamic_cast<T*>(child.get())) found.push_back(t);
        return found;
    }
    // Makes an intent with a title parameter and no source. The tests here never tap it, so it
    // does not matter where it leads.
    static std::shared_ptr<model::base::ModelIntent> titled(const char* linkage, const char* title)
    {
        auto i = std::make_shared<model::base::ModelIntent>();
        i->linkage = linkage;
        i->type = "template";
        i->parameters = std::make_shared<model::base::ModelParameterCollection>();
        i->parameters->addParam(std::make_shared<model::base::ModelParameter>("title", std::string(title)));
        return i;
    }
};

} // namespace

TEST_F(BlockArithmeticTest, TheSecondVariantsRectangle)
{
    struct Case {
        double width, scale, x, rectWidth;
    };
    // The margin is rounded first and the width is what remains after taking it off twice. At 2049
    // and scale 1.5 the margin 129 * 1.5 = 193.5 becomes 194, and 2049 - 2 * 194 = 1661. Scaling
    // the width 1108 directly would give 1662.
    for (const Case& c :
         {Case{1024, 1, 42, 940}, Case{1366, 1, 129, 1108}, Case{1536, 1.5, 63, 1410}, Case{2049, 1.5, 194, 1661}}) {
        SCOPED_TRACE(c.width);
        const auto r = tc::TemplateBlockHomeVariant2::contentRect(c.width, c.scale);
        EXPECT_DOUBLE_EQ(r.x, c.x);
        EXPECT_DOUBLE_EQ(r.width, c.rectWidth);
        EXPECT_DOUBLE_EQ(r.y, application::utils::scaled(13, c.scale));
    }
}

TEST_F(BlockArithmeticTest, HomeColumnsAndClickAreas)
{
    auto m = std::make_shared<blocks::ModelTemplateBlockHome>();
    // The container is optional, so it has to be emplaced before a column can be set in it. The
    // same goes for the intents below.
    m->container.emplace();
    auto left = std::make_shared<blocks::ModelTemplateBlockHomeContainer>();
    left->clickArea = std::make_shared<model::base::ModelClickArea>();
    *left->clickArea = {10, 20, 100, 50, model::base::Table<model::base::ModelIntent>(std::in_place)};
    left->intents.emplace();
    left->intents->set("a", titled("a", "Eins"));
    m->container->set("left", left);
    auto block = shown<tc::TemplateBlockHome>(m, 1024 * 1.5, 1.5);
    ASSERT_NE(block, nullptr);
    auto quads = all<platform::display::Quad>(*block->content());
    ASSERT_FALSE(quads.empty());
    // The bounds are taken in the content layer's coordinates, with each side of the model's area
    // multiplied by 1.5: 10, 20, 100, 50 become 15, 30, 150, 75. Taking the front quad also
    // requires the area to come before any other quad.
    const QRectF area = quads.front()->getBounds(block->content());
    EXPECT_EQ(area, QRectF(15, 30, 150, 75));
    // The area is invisible but must stay touchable, since it is there to take taps.
    EXPECT_DOUBLE_EQ(quads.front()->alpha(), 0);
    EXPECT_TRUE(quads.front()->touchable());
    auto labels = all<platform::ui::Label>(*block->content());
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_DOUBLE_EQ(labels[1]->x(), 78);  // [52 s]
    EXPECT_DOUBLE_EQ(labels[1]->y(), 675); // [450 s]
}

TEST_F(BlockArithmeticTest, HomeBlocksWithoutPicturesEndAtTheirOwnBottom)
{
    auto home = std::make_shared<blocks::ModelTemplateBlockHome>();
    home->headline = "Willkommen";
    // The file does not exist, so the block has to finish its layout without the picture.
    home->image = PictureFiles::image(files.missing("none.png"));
    auto variant = std::make_shared<blocks::ModelTemplateBlockHomeVariant2>();
    variant->headline = "Willkommen";
    variant->container.emplace();
    auto column = std::make_shared<blocks::ModelTemplateBlockHomeContainerVariant2>();
    column->subline = "Spalte";
    column->intents.emplace();
    column->intents->set("a", titled("a", "Eins"));
    variant->container->set("middle", column);
    // A headline is put after each home block because its y shows where the block above it was
    // taken to end.
    for (BlockModel first : {BlockModel(home), BlockModel(variant)}) {
        auto after = std::make_shared<blocks::ModelTemplateBlockHeadline>();
        after->text = "Danach";
        const auto& b = shownAll({first, after});
        const QRectF bounds = b[0]->getBounds(b[0].get());
        EXPECT_GT(bounds.top(), 0) << "its first child lies below its top";
        // The next block starts from the bottom edge, not from the height of the bounds. With
        // bounds from 10 to 110 it would sit at 110 + 28 = 138, while the bare height of 100 would
        // pull it up to 128 and into the block above.
        EXPECT_DOUBLE_EQ(b[1]->y(), screen::roundHalfUp(bounds.bottom()) + 28);
    }
    // The variant ends [26 s] below its lowest link, over the gradient.
    auto v = std::dynamic_pointer_cast<tc::TemplateBlockHomeVariant2>(page->contents().at(0)->blocks().at(0));
    // The loop's last pass showed the variant and its page is still up, so the cast must succeed
    // here.
    ASSERT_NE(v, nullptr);
    auto gradients = all<platform::display::ThreeSliceImage>(*v->content());
    EXPECT_EQ(gradients.size(), 1u);
}

TEST_F(BlockArithmeticTest, TheSplitBlockAtW900)
{
    struct Case {
        const char* align;
        double textX, pictureX;
    };
    for (const Case& c : {Case{"right", 0, 454}, Case{"left", 454, 0}}) {
        SCOPED_TRACE(c.align);
        auto m = std::make_shared<blocks::ModelTemplateBlockImageCopy>();
        m->align = c.align;
        m->headline = "Bild";
        m->copy = "Text";
        // The 84 is the two side paddings of 42, which leaves a block width of 900. Each half is
        // 900 / 2 - 4 = 446, and the second half starts after a gap of 8, at 454. The align value
        // names the picture's side.
        auto b = shown<tc::TemplateBlockSplit>(m, 900 + 84);
        EXPECT_DOUBLE_EQ(b->blockWidth, 900);
        EXPECT_DOUBLE_EQ(b->halfWidth(), 446);
        EXPECT_DOUBLE_EQ(b->textHalf()->x(), c.textX);
        EXPECT_DOUBLE_EQ(b->pictureHalf()->x(), c.pictureX);
        EXPECT_TRUE(b->textHalf()->isFlattened());
        EXPECT_FALSE(b->textHalf()->touchable());
        auto labels = all<platform::ui::Label>(*b->textHalf());
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_DOUBLE_EQ(labels[1]->x(), 2);
        EXPECT_DOUBLE_EQ(labels[1]->y(), screen::roundHalfUp(labels[0]->height() + 22));
    }
    // The image block keeps 4 s unrounded at s = 1.5, the video block rounds.
    auto image = std::make_shared<blocks::ModelTemplateBlockImageCopy>();
    auto video = std::make_shared<blocks::ModelTemplateBlockVideoCopy>();
    // The paddings grow to 126 at this scale, so 1000 remains. As 4 * 1.5 is exactly 6, both kinds
    // of block expect 500 - 6 = 494.
    auto bi = shown<tc::TemplateBlockSplit>(image, 1000 + 126, 1.5);
    EXPECT_DOUBLE_EQ(bi->halfWidth(), 1000 / 2.0 - 6);
    auto bv = shown<tc::TemplateBlockSplit>(video, 1000 + 126, 1.5);
    EXPECT_DOUBLE_EQ(bv->halfWidth(), 1000 / 2.0 - 6);
    image->align = "right";
    bi = shown<tc::TemplateBlockSplit>(image, 1001 + 126, 1.5);
    // An odd width makes the rounding of the right half visible: 500.5 - 6 + 12 = 506.5, which
    // goes up to 507.
    EXPECT_DOUBLE_EQ(bi->pictureHalf()->x(), std::ceil(1001 / 2.0 - 6 + 12));
}

TEST_F(BlockArithmeticTest, FiveVideoLinksInRowsOfTwoTwoAndOne)
{
    auto m = std::make_shared<blocks::ModelTemplateBlockVideoList>();
    m->videos.emplace();
    for (int n = 0; n < 5; ++n) {
        auto l = std::make_shared<model::base::ModelVideoLink>();
        l->text = "Film " + std::to_string(n);
        m->videos->push_back(l);
    }
    auto b = shown<tc::TemplateBlockVideoList>(m);
    // What is left for the links is 940 - 238 - 19 = 683. Two columns with 60 between them get
    // (683 - 60) / 2 = 311.5, rounded to 312, so the second column starts at 238 + 312 + 60 = 610.
    const double e = 940 - 238 - 19;
    const double w = screen::roundHalfUp((e - 60) / 2);
    const auto& buttons = b->buttons();
    ASSERT_EQ(buttons.size(), 5u);
    for (auto& button : buttons) EXPECT_DOUBLE_EQ(button->width(), w);
    EXPECT_DOUBLE_EQ(buttons[0]->x(), 238);
    EXPECT_DOUBLE_EQ(buttons[1]->x(), screen::roundHalfUp(238 + w + 60));
    EXPECT_DOUBLE_EQ(buttons[2]->x(), 238);
    EXPECT_DOUBLE_EQ(buttons[4]->x(), 238) << "an odd last link sits alone on the left";
    EXPECT_DOUBLE_EQ(buttons[0]->y(), buttons[1]->y());
    // The row step is the button's height plus 1, rounded as a whole, so it follows the real
    // height and not a fixed 45.
    EXPECT_DOUBLE_EQ(buttons[2]->y(), buttons[0]->y() + screen::roundHalfUp(buttons[0]->height() + 1));
    EXPECT_GE(buttons[0]->height(), 45);

    m->videos->resize(1);
    // Showing the shortened model replaces the page, so the buttons are read from the new block
    // and no longer through the reference above. A single link takes the whole 683.
    b = shown<tc::TemplateBlockVideoList>(m);
    EXPECT_DOUBLE_EQ(b->buttons().at(0)->width(), e);
}

TEST_F(BlockArithmeticTest, TheFondsHeight)
{
    struct Case {
        const char* name;
        int pictureHeight; // 0: none
        double fond;
        double pictureY;
    };
    // A picture 220 wide at sd shows at its own height.
    for (const Case& c : {Case{"no picture: the minimum", 0, 182, 0}, Case{"a short picture is centred", 150, 182, 16},
                          Case{"a tall picture sets it", 200, 200, 0}}) {
        SCOPED_TRACE(c.name);
        auto m = std::make_shared<blocks::ModelTemplateBlockVideoList>();
        m->headline = "Kurz";
        if (c.pictureHeight)
            m->image = PictureFiles::image(
                files.picture("list-" + std::to_string(c.pictureHeight) + ".png", 220, c.pictureHeight));
        auto b = shown<tc::TemplateBlockVideoList>(m);
        // The text must end above the minimum of 182. Otherwise it could set the height itself and
        // the cases would prove nothing about the picture.
        EXPECT_LT(b->textBottom(), 182);
        EXPECT_DOUBLE_EQ(b->fond()->height(), c.fond);
        if (c.pictureHeight) {
            ASSERT_NE(b->picture(), nullptr);
            // The short picture is centred in the minimum height: (182 - 150) / 2 = 16. The one of
            // 200 fills the fond it has stretched, so it starts at 0.
            EXPECT_DOUBLE_EQ(b->picture()->y(), c.pictureY);
        }
    }
}

TEST_F(BlockArithmeticTest, TheBrochuresFondFollowsItsCover)
{
    struct Case {
        const char* name;
        int coverHeight;
        bool followsCover;
    };
    for (const Case& c : {Case{"a cover above the text column's end leaves the fond", 1, false},
                          Case{"a cover below it carries the fond, even under the minimum", 40, true},
                          Case{"a tall cover carries the fond", 400, true}, Case{"no cover", 0, false}}) {
        SCOPED_TRACE(c.name);
        auto m = std::make_shared<blocks::ModelTemplateBlockBrochure>();
        m->headline = "Katalog";
        m->copy = "Ein Text";
        // The height is part of the file name, so each case has a picture of its own.
        if (c.coverHeight)
            m->image = PictureFiles::image(
                files.picture("cover-" + std::to_string(c.coverHeight) + ".png", 150, c.coverHeight));
        auto b = shown<tc::TemplateBlockBrochure>(m);
        if (c.coverHeight) {
            ASSERT_NE(b->picture(), nullptr);
            ASSERT_NE(b->frame(), nullptr);
            EXPECT_DOUBLE_EQ(b->picture()->x(), 51);
            EXPECT_DOUBLE_EQ(b->picture()->y(), 25);
        } else {
            EXPECT_EQ(b->frame(), nullptr);
        }
        // A cover that decides the height counts with its top of 25 and 16 below it: 40 gives 81
        // and 400 gives 441. Otherwise the text column decides, but never below 182.
        const double expected = c.followsCover ? 25 + c.coverHeight + 16 : std::max(182.0, b->textBottom());
        EXPECT_DOUBLE_EQ(b->fond()->height(), expected);
        // This guards the odd case: 81 is less than the minimum, which therefore applies only when
        // the cover does not decide.
        if (c.coverHeight == 40) EXPECT_LT(b->fond()->height(), 182);
    }
}
