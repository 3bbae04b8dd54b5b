/*
 * Puts the block kinds that load a picture through the ends a load can have: nothing to load, a
 * good picture, a failing one, a block disposed while its load is under way. The table from
 * kinds() builds one block model per kind, shownBlock() puts it on a page and counts its "ready"
 * events, and showsPicture() searches the finished display tree. The tests then turn the event
 * loop until BitmapLoader has nothing pending and compare the count, the page's state and the
 * tree. That pending count is shared by all pages, so each round has to end its loads and clear
 * the stage before the next one starts.
 */
#include "screen/template/content/ContentFixture.h"
#include "screen/template/content/PictureFiles.h"

#include "application/utils/BitmapLoader.h"
#include "platform/net/HttpClient.h"
#include "screen/template/content/block/TemplateBlockHomeVariant2.h"
#include "support/http/HttpServer.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <functional>

using namespace contenttest;
using application::utils::BitmapLoader;
using testsupport::http::HttpServer;
using testsupport::http::Reply;

namespace {

// Every block kind that loads a picture, made with one image model.
struct Kind {
    const char* name;
    // Called anew for each page, so two pages can show the same kind at once without sharing a
    // block model.
    std::function<BlockModel(std::shared_ptr<model::base::ModelImage>)> make;
};

std::vector<Kind> kinds()
{
    return {
        {"head image",
         [](auto image) {
             auto m = std::make_shared<blocks::ModelTemplateBlockHeadImage>();
             m->image = image;
             m->headline = "Titel";
             return BlockModel(m);
         }},
        {"home",
         [](auto image) {
             auto m = std::make_shared<blocks::ModelTemplateBlockHome>();
             m->image = image;
             return BlockModel(m);
         }},
        {"home, second variant",
         [](auto image) {
             auto m = std::make_shared<blocks::ModelTemplateBlockHomeVariant2>();
             // This kind takes the image as its logo; its other pictures belong to columns and
             // stay unset here, so it has one load like the other kinds.
             m->logo = image;
             return BlockModel(m);
         }},
        {"image and copy",
         [](auto image) {
             auto m = std::make_shared<blocks::ModelTemplateBlockImageCopy>();
             m->image = image;
             m->headline = "Bild";
             return BlockModel(m);
         }},
        {"video and copy",
         [](auto image) {
             auto m = std::make_shared<blocks::ModelTemplateBlockVideoCopy>();
             m->image = image;
             m->headline = "Video";
             return BlockModel(m);
         }},
        {"video list",
         [](auto image) {
             auto m = std::make_shared<blocks::ModelTemplateBlockVideoList>();
             m->image = image;
             return BlockModel(m);
         }},
        {"brochure",
         [](auto image) {
             auto m = std::make_shared<blocks::ModelTemplateBlockBrochure>();
             m->image = image;
             return BlockModel(m);
         }},
    };
}

// The picture a block shows, whatever its kind.
bool showsPicture(const TemplateBlockBase& b)
{
    // A std::function because the search calls itself for nested containers, which a lambda held
    // in an auto variable cannot do by its own name. It captures itself by reference, so it must
    // not outlive this call.
    std::function<bool(const platform::display::DisplayObjectContainer&)> any =
        [&](const platform::display::DisplayObjectContainer& c) {
            for (const auto& child : c.children()) {
                if (auto* image = dynamic_cast<const platform::display::Image*>(child.get())) {
                    // The theme's pictures (icons, frames) are not the block's.
                    if (image->texture() && image->texture()->width() >= 200) return true;
                }
                // A narrow or textureless image does not end the search; the walk goes on through
                // nested containers and the remaining children. The width limit means that
                // pictures meant to be found here must be at least 200 wide, as the 400 and 300
                // wide ones below are.
                if (auto* inner = dynamic_cast<const platform::display::DisplayObjectContainer*>(child.get()))
                    if (any(*inner)) return true;
            }
            return false;
        };
    return any(b);
}

class PictureOutcomesTest : public ContentFixture {
protected:
    // The temporary folder lives as long as the fixture object, and gtest makes a new one for each
    // test, so file names need to be unique only within a test.
    PictureFiles files;
    int readyCount = 0;

    // Shows one block on a fresh page and counts its ready events from zero. The listener can only
    // be added once the page has built the block, so a ready sent during building is not counted.
    std::shared_ptr<TemplateBlockBase> shownBlock(BlockModel m)
    {
        readyCount = 0;
        page = std::make_shared<TemplateContent>(content({container({m})}), 1024, 698, 1);
        root->addChild(page);
        auto block = page->contents().at(0)->blocks().at(0);
        block->addEventListener("ready", platform::makeListener([this](platform::Event&) { ++readyCount; }));
        return block;
    }
    // Needs a page to be set. It also empties the root, including pages that a test added itself,
    // but it disposes only the fixture's own page.
    void clear()
    {
        page->dispose();
        page.reset();
        root->removeChildren();
    }
};

} // namespace

// Crosses the seven kinds with five outcomes, 35 pages in all. A failed load must still end in one
// ready event, or the page would wait for that block without end.
TEST_F(PictureOutcomesTest, EveryLoadingBlockReportsReadyOnceWhateverThePictureDoes)
{
    const std::string good = files.picture("good.png", 400, 300);
    const std::string broken = files.broken("broken.png");
    struct Outcome {
        const char* name;
        std::shared_ptr<model::base::ModelImage> image;
        bool picture;
        // True where no load starts. The ready then comes before the listener is attached, so the
        // test counts 0 events afterwards instead of 1.
        bool readyAtOnce; // inside the building
    };
    // The last two fail in different ways: one file exists but is no picture, the other was not
    // written at all. Both still count as a started load, so their ready comes late like that of a
    // good picture.
    const Outcome outcomes[] = {
        {"no image", nullptr, false, true},
        {"only an hd source on an sd stage", PictureFiles::image("", good), false, true},
        {"a picture", PictureFiles::image(good), true, false},
        {"a file that does not decode", PictureFiles::image(broken), false, false},
        {"a file that is missing", PictureFiles::image(files.missing("gone.png")), false, false},
    };
    for (const auto& kind : kinds()) {
        for (const auto& o : outcomes) {
            SCOPED_TRACE(std::string(kind.name) + ": " + o.name);
            auto m = kind.make(o.image);
            page = std::make_shared<TemplateContent>(content({container({m})}), 1024, 698, 1);
            int readies = 0;
            root->addChild(page);
            auto block = page->contents().at(0)->blocks().at(0);
            EXPECT_TRUE(block->dispatchesReadyState);
            block->addEventListener("ready", platform::makeListener([&](platform::Event&) { ++readies; }));
            // Has to be read before settle(), which lets the loads finish. For "a picture" a load
            // is pending here, so the negated value is false and matches readyAtOnce.
            const bool pendingAfterBuild = BitmapLoader::pendingCount() > 0;
            EXPECT_EQ(!pendingAfterBuild, o.readyAtOnce);
            settle();
            EXPECT_EQ(readies, o.readyAtOnce ? 0 : 1) << "one ready, from the load's end";
            // The page must become ready for failed pictures too, not just for those that are
            // shown.
            EXPECT_TRUE(page->isReady());
            EXPECT_EQ(showsPicture(*block), o.picture);
            clear();
        }
    }
}

// The reverse of the hd-only case above: a lower definition stands in for a missing higher one,
// while an hd source is not used on an sd stage.
TEST_F(PictureOutcomesTest, AnSdPictureServesAnHdStage)
{
    const std::string sd = files.picture("sd-only.png", 400, 300);
    theme->dispose();
    theme.reset();
    loadTheme(2048, 1536);
    // Without this check the loop could run on an sd stage and pass without testing the fallback.
    ASSERT_EQ(theme->definition(), "hd");
    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        auto block = shownBlock(kind.make(PictureFiles::image(sd)));
        settle();
        EXPECT_EQ(readyCount, 1);
        EXPECT_TRUE(showsPicture(*block));
        clear();
    }
}

// Two pages load at the same time and one loses its block. The block's load must be dropped at
// once, while the other page's load runs on and shows its picture.
TEST_F(PictureOutcomesTest, AnAnswerAfterDisposeReachesNothingAndOnlyTheBlocksOwnLoadIsAborted)
{
    platform::net::HttpClient client;
    HttpServer server;
    server.listen();
    // The PNG is encoded in memory. At 300 wide it is above the limit of showsPicture().
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Reply reply = Reply::text(bytes.toStdString(), "image/png");
    // Holding the answers keeps both loads open until releaseHeld(), so the removal below falls in
    // the middle of a load whatever the timing.
    reply.faults.held = true;
    server.route("GET", "/a.png", reply);
    server.route("GET", "/b.png", reply);

    for (const auto& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // A block of another page keeps loading meanwhile.
        auto other = std::make_shared<TemplateContent>(
            content({container({kind.make(PictureFiles::image(server.url("/b.png")))})}), 1024, 698, 1);
        root->addChild(other);
        shownBlock(kind.make(PictureFiles::image(server.url("/a.png"))));
        ASSERT_EQ(BitmapLoader::pendingCount(), 2u);
        // The loader counts a load as soon as it starts, the server only when the request has
        // arrived. Waiting for both requests makes sure that the release below has two answers to
        // let go.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server.heldCount() == 2; }));
        page->contents().at(0)->blocks().at(0)->removeFromParent(true);
        // Checked without turning the event loop in between: the count has to fall from 2 to 1
        // within the removal itself.
        EXPECT_EQ(BitmapLoader::pendingCount(), 1u) << "only its own load";
        server.releaseHeld();
        ASSERT_TRUE(testsupport::pumpUntil([] { return BitmapLoader::pendingCount() == 0; }));
        // Leaves time for a late effect of the dropped answer, which would show as a ready event
        // on the removed block.
        advance(6000);
        EXPECT_EQ(readyCount, 0);
        EXPECT_TRUE(other->isReady());
        EXPECT_TRUE(showsPicture(*other->contents().at(0)->blocks().at(0)));
        // clear() disposes only the fixture's page, so this one is disposed by hand first.
        other->dispose();
        clear();
    }
}

// Lets the four pictures arrive in each possible order. The block must wait for the last of them
// and then place its parts a single time.
TEST_F(PictureOutcomesTest, TheSecondHomeVariantPlacesOnceAfterItsLastLoad)
{
    platform::net::HttpClient client;
    HttpServer server;
    server.listen();
    const char* keys[] = {"logo", "left", "middle", "right"};
    // Starts in ascending order because next_permutation() returns false on wrapping round to it;
    // from any other start some orders would be left out.
    std::vector<int> order{0, 1, 2, 3};
    int runs = 0;
    do {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2] << order[3]);
        // Later answers by real-time delays in the order of this permutation.
        for (int n = 0; n < 4; ++n) {
            // The widths run from 60 to 63, too narrow for showsPicture(), so the test asks the
            // block for each picture by key.
            QImage image(60 + n, 40, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            Reply reply = Reply::text(bytes.toStdString(), "image/png");
            // For the order 2, 0, 1, 3 the logo waits 50 ms, left 0, middle 25 and right 75.
            reply.faults.delayBeforeHeadMs = 25 * order[n];
            server.route("GET", std::string("/") + keys[n] + ".png", reply);
        }
        auto m = std::make_shared<blocks::ModelTemplateBlockHomeVariant2>();
        m->logo = PictureFiles::image(server.url("/logo.png"));
        m->headline = "Willkommen";
        m->container.emplace();
        // Starts at 1 because key 0, the logo, sits in the block model itself and not in a column.
        for (int n = 1; n < 4; ++n) {
            auto column = std::make_shared<blocks::ModelTemplateBlockHomeContainerVariant2>();
            column->type = keys[n];
            column->subline = "Spalte";
            column->image = PictureFiles::image(server.url(std::string("/") + keys[n] + ".png"));
            m->container->set(keys[n], column);
        }
        auto block = std::dynamic_pointer_cast<screen::tmpl::content::TemplateBlockHomeVariant2>(shownBlock(m));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->pendingLoads(), 4u);
        bool placedEarly = false;
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            // The condition is tested again and again while the loop turns, so it also notes a
            // placement made between two loads. Checking only at the end would miss it.
            if (block->placements() > 0 && block->pendingLoads() > 0) placedEarly = true;
            return block->pendingLoads() == 0;
        }));
        EXPECT_FALSE(placedEarly);
        EXPECT_EQ(block->placements(), 1);
        EXPECT_EQ(readyCount, 1);
        for (const char* k : keys) EXPECT_NE(block->picture(k), nullptr) << k;
        clear();
        ++runs;
    } while (std::next_permutation(order.begin(), order.end()));
    // Four pictures have 4! = 24 orders, which proves that the loop went through all of them.
    EXPECT_EQ(runs, 24);
}

// Removes each kind right after it was built, once without and once with a picture. Work that was
// already queued must not flatten the disposed block later.
TEST_F(PictureOutcomesTest, DisposingEveryBlockKindWithItsFrameOrLoadPendingIsClean)
{
    const std::string good = files.picture("pending.png", 400, 300);
    // These kinds ignore the image argument, so they start no load in either pass and only have
    // their frame work waiting.
    auto textKinds = std::vector<Kind>{
        {"headline",
         [](auto) {
             auto m = std::make_shared<blocks::ModelTemplateBlockHeadline>();
             m->text = "Titel";
             return BlockModel(m);
         }},
        {"fond", [](auto) {
             auto m = std::make_shared<blocks::ModelTemplateBlockFondHeadSublineCopy>();
             m->copy = "Text";
             return BlockModel(m);
         }},
        {"separator line", [](auto) { return BlockModel(std::make_shared<blocks::ModelTemplateBlockSeparatorLine>()); }},
        {"separator shadow",
         [](auto) { return BlockModel(std::make_shared<blocks::ModelTemplateBlockSeparatorShadow>()); }},
    };
    auto every = kinds();
    every.insert(every.end(), textKinds.begin(), textKinds.end());
    for (bool withPicture : {false, true}) {
        for (const auto& kind : every) {
            SCOPED_TRACE(std::string(kind.name) + (withPicture ? ", its picture loading" : ", its flattening waiting"));
            auto block = shownBlock(kind.make(withPicture ? PictureFiles::image(good) : nullptr));
            // Disposed before the next frame, while its container's layout
            // and the page's barrier wait too.
            block->removeFromParent(true);
            EXPECT_TRUE(testsupport::pumpUntil([] { return BitmapLoader::pendingCount() == 0; }));
            advance(6000);
            // The local pointer keeps the block alive after its removal, so its state can still be
            // read here.
            EXPECT_FALSE(block->isFlattened());
            clear();
        }
    }
}
