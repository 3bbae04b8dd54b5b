/*
 * Taps on finished content blocks inside a running shell and checks which intents reach the root.
 * SetUp() starts the shell with a RecordingRoot, and shown() puts one block on a page, waits for
 * its pictures and empties the recorder's list. A test then taps and reads type, source, title and
 * number of data keys from recorder->seen, which grows in tap order until the next shown().
 * Because shown() does not remove an earlier page, tests that show several blocks dispose each
 * page before the next.
 */
#include "screen/ShellFixture.h"
#include "screen/RecordingRoot.h"
#include "screen/template/content/PictureFiles.h"

#include "application/utils/BitmapLoader.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "screen/template/content/TemplateBlockBase.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/content/TemplateContent.h"
#include "model/base/ModelGalleryItem.h"
#include "screen/template/content/TemplateBlockBlockGallerySliderHorizontal.h"
#include "screen/template/content/TemplateBlockBlockGallerySliderSelectableHorizontal.h"
#include "screen/template/content/TemplateBlockGallerySliderItem.h"
#include "screen/template/content/TemplateBlockImageTile.h"
#include "screen/template/content/TemplateBlockImageTiles.h"
#include "screen/template/content/block/TemplateBlockBrochure.h"
#include "screen/template/content/block/TemplateBlockHomeVariant2.h"
#include "screen/template/content/block/TemplateBlockSplit.h"
#include "screen/template/content/block/TemplateBlockVideoList.h"

#include <gtest/gtest.h>

using namespace shelltest;
using contenttest::PictureFiles;
namespace blocks = model::tmpl::content::block;
namespace tc = screen::tmpl::content;

namespace {

// Makes an intent as the models carry it. Without a title the parameters stay null, which differs
// from an empty title: the home block lists no button for such a link.
std::shared_ptr<model::base::ModelIntent> link(const char* linkage, const char* type, std::string source,
                                               std::optional<std::string> title)
{
    auto i = std::make_shared<model::base::ModelIntent>();
    i->linkage = linkage;
    i->type = type;
    i->source = std::move(source);
    if (title) {
        i->parameters = std::make_shared<model::base::ModelParameterCollection>();
        i->parameters->addParam(std::make_shared<model::base::ModelParameter>("title", *title));
    }
    return i;
}

class BlockIntentsTest : public ShellFixture {
protected:
    // The same object the shell uses as its root, kept under its own type so that tests can read
    // what it has seen.
    std::shared_ptr<RecordingRoot> recorder;
    std::shared_ptr<tc::TemplateContent> page;
    PictureFiles files;

    void SetUp() override
    {
        ShellFixture::SetUp();
        // The factory must be in place before start(), which needs it to bring up the recording
        // root in place of the usual one.
        makeRoot = [this] {
            recorder = std::make_shared<RecordingRoot>(splashPicture(), emptySequence());
            return recorder;
        };
        start();
    }
    void TearDown() override
    {
        // The page goes before the shell it was built in. It can be null when a test stops early,
        // and it may already have been disposed at the end of a test, so dispose() has to bear a
        // second call.
        if (page) page->dispose();
        page.reset();
        ShellFixture::TearDown();
    }

    // Wraps the block in a container and a page of 1024 by 698 at scale 1 and returns its view.
    // The page owns that view, so a raw pointer taken from the result is good until the page is
    // disposed or replaced.
    std::shared_ptr<tc::TemplateBlockBase> shown(std::shared_ptr<blocks::ModelTemplateBlockBase> block)
    {
        auto c = std::make_shared<model::tmpl::content::ModelTemplateContentBlockContainer>();
        c->type = "block-container";
        c->blocks = std::vector<std::shared_ptr<blocks::ModelTemplateBlockBase>>{block};
        auto m = std::make_shared<model::tmpl::content::ModelTemplateContent>();
        m->contents = std::vector{c};
        page = std::make_shared<tc::TemplateContent>(m, 1024, 698, 1);
        root().addChild(page);
        // Pictures load asynchronously. Tapping before the loader is idle and the frames have run
        // could hit a block that is not laid out yet.
        EXPECT_TRUE(testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; }));
        frames(600);
        EXPECT_TRUE(page->isReady());
        // Anything recorded while the shell and the page came up is dropped, so the counts in the
        // tests start at zero.
        recorder->seen.clear();
        return page->contents().at(0)->blocks().at(0);
    }

    // Searches the whole tree below the container, depth first, and lists a match before the
    // matches inside it. The order therefore follows the display list, and the tests rely on it
    // when they index buttons.
    template <class T>
    static std::vector<T*> all(const platform::display::DisplayObjectContainer& c)
    {
        std::vector<T*> found;
        for (const auto& child : c.children()) {
            if (auto* t = dynamic_cast<T*>(child.get())) found.push_back(t);
            if (auto* inner = dynamic_cast<platform::display::DisplayObjectContainer*>(child.get())) {
                auto more = all<T>(*inner);
                found.insert(found.end(), more.begin(), more.end());
            }
        }
        return found;
    }
};

} // namespace

TEST_F(BlockIntentsTest, TheHomeBlocksAreasAndLinks)
{
    auto m = std::make_shared<blocks::ModelTemplateBlockHome>();
    m->headline = "Willkommen";
    m->container.emplace();
    auto column = std::make_shared<blocks::ModelTemplateBlockHomeContainer>();
    column->type = "left";
    column->subline = "Links";
    column->clickArea = std::make_shared<model::base::ModelClickArea>();
    // At scale 1 the middle of this area is 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45, the point
    // tapped below.
    column->clickArea->x = 10;
    column->clickArea->y = 20;
    column->clickArea->width = 100;
    column->clickArea->height = 50;
    column->clickArea->intents.emplace();
    column->clickArea->intents->set("default", link("default", "template", "file:///area.xml", std::nullopt));
    column->intents.emplace();
    // The links are set out of order on purpose. The buttons come out by key, with capitals before
    // small letters, so "C" leads, then "a" and "b". Neither the order of insertion nor the titles
    // would give that. The key "m" has no title and drops out.
    column->intents->set("b", link("b", "template", "file:///b.xml", "B"));
    column->intents->set("a", link("a", "template", "file:///a.xml", "A"));
    column->intents->set("m", link("m", "template", "file:///m.xml", std::nullopt));
    column->intents->set("C", link("C", "external", "https://example.invalid/c", "C"));
    m->container->set("left", column);
    auto top = std::make_shared<blocks::ModelTemplateBlockHomeContainer>();
    top->type = "top";
    top->subline = "Nie";
    m->container->set("top", top);

    auto block = shown(m);
    auto buttons = all<platform::ui::Button>(*block->content());
    ASSERT_EQ(buttons.size(), 3u) << "untitled links and unknown columns show nothing";
    // The label is the title with a space added at its end.
    EXPECT_EQ(buttons[0]->label(), "C ");
    EXPECT_EQ(buttons[1]->label(), "A ");
    EXPECT_EQ(buttons[2]->label(), "B ");
    int separators = 0;
    // The mask drops the top byte, so a separator is recognised by its colour whatever its alpha
    // bits are. Three buttons have two separators.
    for (auto* q : all<platform::display::Quad>(*block->content()))
        if ((q->color() & 0xFFFFFF) == 0xE8E8E8) ++separators;
    EXPECT_EQ(separators, 2);

    // The area lies under the untouchable texts.
    tap(block->content()->localToGlobal(QPointF(60, 45)));
    ASSERT_EQ(recorder->seen.size(), 1u);
    EXPECT_EQ(recorder->seen[0].source, "file:///area.xml");
    EXPECT_EQ(recorder->seen[0].dataKeys, 0u);

    // The recorder is not cleared between the two taps, so this one has to appear as the second
    // entry.
    tapOn(*buttons[0]);
    ASSERT_EQ(recorder->seen.size(), 2u);
    EXPECT_EQ(recorder->seen[1].type, "external");
    // The link's title parameter only labels the button. It is not passed on as the title of the
    // opened intent.
    EXPECT_EQ(recorder->seen[1].title, std::nullopt);
}

TEST_F(BlockIntentsTest, TheSecondHomeVariantShowsReachableLinksAndItsPictureFiresTheFirst)
{
    // A picture file serves as the link's target, because the link only needs a source that exists
    // in order to be shown.
    const std::string present = files.picture("present.png", 10, 10);
    auto m = std::make_shared<blocks::ModelTemplateBlockHomeVariant2>();
    m->headline = "Willkommen";
    m->container.emplace();
    auto column = std::make_shared<blocks::ModelTemplateBlockHomeContainerVariant2>();
    column->type = "left";
    column->subline = "Links";
    column->image = PictureFiles::image(files.picture("column.png", 200, 120));
    column->intents.emplace();
    // This link comes first by key but its file is missing, so it must neither get a button nor be
    // the one the picture fires.
    column->intents->set("a", link("a", "template", files.missing("missing.xml"), "A"));
    column->intents->set("b", link("b", "template", present, "B"));
    m->container->set("left", column);

    auto block = std::dynamic_pointer_cast<tc::TemplateBlockHomeVariant2>(shown(m));
    ASSERT_NE(block, nullptr);
    auto buttons = all<platform::ui::Button>(*block->content());
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->label(), "B ");
    ASSERT_NE(block->picture("left"), nullptr);
    tapOn(*block->picture("left"));
    ASSERT_EQ(recorder->seen.size(), 1u);
    // The picture fires the first link that is shown, here "b", and not the first one in the
    // model.
    EXPECT_EQ(recorder->seen[0].source, present);
    EXPECT_EQ(recorder->seen[0].dataKeys, 0u);
}

TEST_F(BlockIntentsTest, TheSplitBlocksTaps)
{
    // The image block fires its "default" intent over a loaded picture only.
    auto image = std::make_shared<blocks::ModelTemplateBlockImageCopy>();
    image->align = "left";
    image->headline = "Bild";
    image->image = PictureFiles::image(files.picture("split.png", 400, 300));
    image->intents.emplace();
    image->intents->set("default", link("default", "template", "file:///detail.xml", std::nullopt));
    auto split = std::dynamic_pointer_cast<tc::TemplateBlockSplit>(shown(image));
    ASSERT_NE(split->picture(), nullptr);
    // The tap goes to the picture itself, which exists only once the file has loaded.
    tapOn(*split->picture());
    ASSERT_EQ(recorder->seen.size(), 1u);
    EXPECT_EQ(recorder->seen[0].source, "file:///detail.xml");
    EXPECT_EQ(recorder->seen[0].dataKeys, 0u);
    page->dispose();

    // The same model is shown again with a file that cannot be decoded. There is no picture object
    // to aim at now, so the tap goes to a point inside its half.
    image->image = PictureFiles::image(files.broken("split-broken.png"));
    split = std::dynamic_pointer_cast<tc::TemplateBlockSplit>(shown(image));
    tap(split->pictureHalf()->localToGlobal(QPointF(10, 10)));
    // The list was emptied by shown(), so an empty list can only mean that this tap fired nothing.
    EXPECT_TRUE(recorder->seen.empty()) << "no picture, no tap";
    page->dispose();

    // The video block without a teaser: the icon in the empty half.
    auto video = std::make_shared<blocks::ModelTemplateBlockVideoCopy>();
    video->align = "right";
    video->headline = "Film";
    video->copy = "Text";
    // No teaser image and no referer are set. The whole half must still take the tap, and the
    // video counts as an online one.
    video->video = std::make_shared<model::base::ModelVideo>();
    video->video->source = "videos/film.mp4";
    split = std::dynamic_pointer_cast<tc::TemplateBlockSplit>(shown(video));
    tapOn(*split->pictureHalf());
    ASSERT_EQ(recorder->seen.size(), 1u);
    EXPECT_EQ(recorder->seen[0].type, "video-online");
    EXPECT_EQ(recorder->seen[0].source, "videos/film.mp4") << "as written";
    // The block's headline goes along as the title of the video.
    EXPECT_EQ(recorder->seen[0].title, "Film");
}

TEST_F(BlockIntentsTest, VideoLinksPlayByRefererAndTheBrochureLinkCarriesTheHeadline)
{
    auto list = std::make_shared<blocks::ModelTemplateBlockVideoList>();
    list->headline = "Filme";
    list->videos.emplace();
    struct L {
        const char* text;
        const char* referer; // null: no video
    };
    // The referer chooses the intent type: "online" gives "video-online" and "internal" gives
    // "video". The third link has no video at all, though it still gets a button.
    for (const L& l : {L{"Online", "online"}, L{"Lokal", "internal"}, L{"Ohne", nullptr}}) {
        auto v = std::make_shared<model::base::ModelVideoLink>();
        v->text = l.text;
        if (l.referer) {
            v->video = std::make_shared<model::base::ModelVideo>();
            v->video->source = std::string("file:///") + l.text + ".mp4";
            v->video->referer = l.referer;
        }
        list->videos->push_back(v);
    }
    auto block = std::dynamic_pointer_cast<tc::TemplateBlockVideoList>(shown(list));
    ASSERT_EQ(block->buttons().size(), 3u);
    // Three taps give two entries. They are in button order, so the second entry is the local
    // film.
    for (auto& b : block->buttons()) tapOn(*b);
    ASSERT_EQ(recorder->seen.size(), 2u) << "a link without a video does nothing";
    EXPECT_EQ(recorder->seen[0].type, "video-online");
    EXPECT_EQ(recorder->seen[0].title, "Online");
    EXPECT_EQ(recorder->seen[1].type, "video");
    EXPECT_EQ(recorder->seen[1].title, "Lokal");
    page->dispose();

    // The link's intent has no title of its own, so the recorded title must come from the
    // headline, and without a headline there must be none.
    for (bool headline : {true, false}) {
        auto brochure = std::make_shared<blocks::ModelTemplateBlockBrochure>();
        if (headline) brochure->headline = "Katalog";
        brochure->brochureLink = std::make_shared<model::base::ModelBrochureLink>();
        brochure->brochureLink->text = "Herunterladen";
        brochure->brochureLink->intent = link("default", "pdf-online", "https://example.invalid/k.pdf", std::nullopt);
        auto b = std::dynamic_pointer_cast<tc::TemplateBlockBrochure>(shown(brochure));
        tapOn(*b->linkButton());
        ASSERT_EQ(recorder->seen.size(), 1u);
        EXPECT_EQ(recorder->seen[0].type, "pdf-online");
        EXPECT_EQ(recorder->seen[0].title, headline ? std::optional<std::string>("Katalog") : std::nullopt);
        // Each pass disposes its page, so the next brochure does not share the root with a live
        // one.
        page->dispose();
    }
}

TEST_F(BlockIntentsTest, GalleryItemsAndTilesFireTheirLinks)
{
    // "min" items: a tap fires the item's intent with no data; "full" items
    // take no touches; items without an intent react to nothing.
    auto strip = std::make_shared<blocks::ModelTemplateBlockGallerySliderSelectableHorizontal>();
    std::vector<std::shared_ptr<model::base::ModelGalleryItem>> items;
    for (int i = 0; i < 2; ++i) {
        auto item = std::make_shared<model::base::ModelGalleryItem>();
        item->copy = "Item";
        // Only the first item gets an intent. The second is tapped in the same way to show that it
        // fires nothing.
        if (i == 0) item->intent = link("default", "external", "https://example.invalid/min", std::nullopt);
        items.push_back(item);
    }
    strip->gallery = items;
    // The temporary pointer from shown() is gone after this statement, but the page still owns the
    // block. The raw pointer is valid until page->dispose() below.
    auto* s = dynamic_cast<tc::TemplateBlockBlockGallerySliderSelectableHorizontal*>(shown(strip).get());
    ASSERT_NE(s, nullptr);
    // On the copy of each.
    for (auto& item : s->items()) tap(item->localToGlobal(QPointF(item->itemWidth / 2, item->itemHeight - 30)));
    // Both items were tapped 30 above their lower edge, where the copy is, and just one of the
    // taps may be recorded.
    ASSERT_EQ(recorder->seen.size(), 1u);
    EXPECT_EQ(recorder->seen[0].source, "https://example.invalid/min");
    EXPECT_EQ(recorder->seen[0].dataKeys, 0u);
    page->dispose();

    auto full = std::make_shared<blocks::ModelTemplateBlockGallerySliderHorizontal>();
    auto fullItem = std::make_shared<model::base::ModelGalleryItem>();
    fullItem->headline = "Seite";
    fullItem->intent = link("default", "external", "https://example.invalid/full", std::nullopt);
    full->gallery = std::vector{fullItem};
    auto* g = dynamic_cast<tc::TemplateBlockBlockGallerySliderHorizontal*>(shown(full).get());
    ASSERT_NE(g, nullptr);
    // The item does have an intent, so an empty list shows that the tap was not taken, not that
    // there was nothing to fire.
    tapOn(*g->items().at(0));
    EXPECT_TRUE(recorder->seen.empty());
    page->dispose();

    // A tile's button and a tap on its picture both fire its link, also
    // over the white rectangle of a picture that failed.
    auto tiles = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
    auto tile = std::make_shared<blocks::ModelTemplateBlockImageTile>();
    // The file is missing, yet the tile must still offer a picture object with an area that can be
    // tapped.
    tile->image = PictureFiles::image(files.missing("gone.png"));
    tile->intents.emplace();
    tile->intents->set("default", link("default", "external", "https://example.invalid/tile", std::nullopt));
    tiles->tiles = std::vector{tile};
    auto* t = dynamic_cast<tc::TemplateBlockImageTiles*>(shown(tiles).get());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->tiles().size(), 1u);
    ASSERT_NE(t->tiles()[0]->button(), nullptr);
    tapOn(*t->tiles()[0]->button());
    tap(t->tiles()[0]->picture()->localToGlobal(QPointF(20, 20)));
    // The first entry is from the button and the second from the picture. Both belong to the same
    // link.
    ASSERT_EQ(recorder->seen.size(), 2u);
    EXPECT_EQ(recorder->seen[1].source, "https://example.invalid/tile");
    EXPECT_EQ(recorder->seen[1].dataKeys, 0u);
    page->dispose();
}
