/*
 * Checks the image tiles block on a page: the two-column grid, tiles that are dropped, link
 * buttons, pictures that fail or come late, and disposal during loading. Tests show a list of tile
 * models, let the server's pictures settle and run frames until the block reports ready, after
 * which the grid's places are read. Held pictures let a test look at the block before an answer
 * arrives. The fixture has to restore the real view for this block before anything is shown.
 */
#include "screen/template/content/PictureBlocksFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/template/content/TemplateBlockImageTile.h"
#include "screen/template/content/TemplateBlockImageTiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace contenttest;
using screen::tmpl::content::TemplateBlockImageTile;
using screen::tmpl::content::TemplateBlockImageTiles;
using TileModel = blocks::ModelTemplateBlockImageTile;

namespace {

class ImageTilesTest : public PictureBlocksFixture {
protected:
    int readies = 0;
    // Holds the link target written by existingTemplate(); the directory and its contents are
    // removed together with the fixture.
    QTemporaryDir files;

    // The image-tiles row is the content tests' stub row: put the real view back.
    void SetUp() override
    {
        // The base goes first because it puts the stub in place; in the other order the stub would
        // overwrite the real maker again.
        PictureBlocksFixture::SetUp();
        TemplateBlockContainer::setViewMaker("ModelTemplateBlockImageTiles", savedMaker);
    }

    static std::shared_ptr<TileModel> tile(std::shared_ptr<model::base::ModelImage> image, model::base::Text headline = {},
                                           std::shared_ptr<model::base::ModelIntent> link = {})
    {
        auto t = std::make_shared<TileModel>();
        t->image = std::move(image);
        t->headline = std::move(headline);
        // Without a link the intents stay unset, which is different from an empty set. A link is
        // stored under "default".
        if (link) {
            t->intents.emplace();
            t->intents->set("default", link);
        }
        return t;
    }

    TemplateBlockImageTiles* showTiles(std::vector<std::shared_ptr<TileModel>> list)
    {
        auto m = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
        m->type = "image-tiles";
        m->tiles = std::move(list);
        // The page has no height of its own here, as inside a slide. The listener below is added
        // after the build and so misses anything reported during it.
        show(content({container({m})}), NAN);
        auto* b = firstBlock<TemplateBlockImageTiles>();
        if (b) b->addEventListener("ready", platform::makeListener([this](platform::Event&) { ++readies; }));
        return b;
    }

    std::string existingTemplate()
    {
        const QString path = files.filePath("target.xml");
        // The file is closed when f goes out of scope, so its content is on disk before the caller
        // can use the address. Repeated calls write the same file again.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<application/>");
        return "file://" + path.toStdString();
    }

    void run(double ms)
    {
        // Runs whole frames, so the time passed can exceed ms by less than one frame.
        for (double t = 0; t < ms; t += platform::Scheduler::FRAME_MS) frame();
    }
};

// Five tiles make three rows, with the odd last one on the left. The second has a caption, which
// makes its row higher than its picture.
TEST_F(ImageTilesTest, GridOfTwoColumnsAtW940)
{
    // Pictures 466 wide keep their height when fitted to the tile width.
    auto* b = showTiles({tile(picture("a", 466, 300)), tile(picture("b", 466, 350), "Caption"),
                         tile(picture("c", 466, 280)), tile(picture("d", 466, 280)), tile(picture("e", 466, 300))});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->blockWidth, 940);
    EXPECT_EQ(b->paddingTop, 28);
    EXPECT_EQ(b->paddingLeft, 42);
    settleLoads();
    run(300);
    EXPECT_EQ(readies, 1);
    const auto& t = b->tiles();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0]->itemWidth, 466);
    // The caption's height depends on the theme's font, so the first row is measured and not
    // written as a number.
    const double row1 = std::max(t[0]->height(), t[1]->height());
    EXPECT_GT(t[1]->height(), 350) << "the caption stands above the picture";
    EXPECT_EQ(t[1]->caption()->y(), 0);
    EXPECT_EQ(t[1]->picture()->y(), t[1]->caption()->height());
    EXPECT_EQ(t[0]->picture()->y(), 0);
    const double x[] = {0, 474, 0, 474, 0};
    // The second row starts 12 below the first, rounded with halves upward. Its tiles are 280
    // high, so the third row is another 280 + 12 = 292 down.
    const double y[] = {0, 0, std::floor(row1 + 12 + 0.5), std::floor(row1 + 12 + 0.5),
                        std::floor(row1 + 12 + 0.5) + 292};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i]->x(), x[i]);
        EXPECT_EQ(t[i]->y(), y[i]);
    }
}

// A dropped tile leaves no gap: the third model becomes the second tile and takes the right column
// of the first row, at 474.
TEST_F(ImageTilesTest, ATileWithoutAUsablePictureIsLeftOutWithoutDelay)
{
    auto* b = showTiles({tile(picture("a", 466, 200)), tile(unusableImage()), tile(picture("c", 466, 200))});
    settleLoads();
    run(300);
    EXPECT_EQ(readies, 1) << "ready at the first beat after the pictures, not after 5000 ms";
    ASSERT_EQ(b->tiles().size(), 2u);
    EXPECT_EQ(b->tiles()[1]->x(), 474);
    EXPECT_EQ(b->tiles()[1]->y(), 0);
    // A block without tiles reports at once.
    page->dispose();
    page.reset();
    readies = 0;
    auto* empty = showTiles({tile(unusableImage())});
    EXPECT_TRUE(empty->tiles().empty());
    frame();
    EXPECT_EQ(empty->height(), 0);
}

// A button appears only for a link that can be followed: an external one, or a template whose file
// exists. Whether the picture loads makes no difference to it.
TEST_F(ImageTilesTest, LinksAndFailedPictures)
{
    struct Case {
        const char* name;
        bool failing;
        std::string type;
        bool existing;
        bool button;
    } cases[] = {
        {"failed picture keeps a working link", true, "external", false, true},
        {"template link to an existing file", false, "template", true, true},
        {"template link to a missing file", false, "template", false, false},
        {"no link", false, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<model::base::ModelIntent> link;
        if (c.type == "external") link = intent("external", "https://example.com/");
        if (c.type == "template")
            link = intent("template", c.existing ? existingTemplate() : "file:///no/such/dir/target.xml");
        auto image = c.failing ? missingPicture("gone") : picture("here", 466, 100);
        auto* b = showTiles({tile(image, {}, link)});
        settleLoads();
        run(300);
        ASSERT_EQ(b->tiles().size(), 1u);
        const auto& t = *b->tiles()[0];
        ASSERT_NE(t.picture(), nullptr);
        // A failed picture still takes up a fixed area of 466 by 243, so the tile keeps its place
        // and the button has something to stand on.
        if (c.failing) {
            EXPECT_EQ(t.picture()->width(), 466);
            EXPECT_EQ(t.picture()->height(), 243);
        }
        EXPECT_EQ(t.button() != nullptr, c.button);
        if (t.button()) {
            // The button sits 9 in from the right and lower edges of the picture. Its size comes
            // from the theme, so the expected place is computed from it.
            EXPECT_EQ(t.button()->x(), std::floor(466 - t.button()->width() - 9 + 0.5));
            EXPECT_EQ(t.button()->y(), std::floor(t.picture()->height() - t.button()->height() - 9 + 0.5));
        }
        page->dispose();
        page.reset();
        readies = 0;
    }
}

// The held picture makes the block wait until its limit, between 4900 and 5300 ms, and the grid is
// then laid out without it.
TEST_F(ImageTilesTest, LaidOutOnceALatePictureGrowsInPlace)
{
    auto* b = showTiles({tile(picture("late", 466, 400, true)), tile(picture("b", 466, 100)),
                         tile(picture("c", 466, 100))});
    EXPECT_TRUE(testsupport::pumpUntil([this] { return server.heldCount() == 1; }));
    settleLoads(1);
    run(4900);
    EXPECT_EQ(readies, 0);
    run(400);
    EXPECT_EQ(readies, 1);
    const double below = b->tiles()[2]->y();
    // The late tile adds nothing to the first row yet, so the row has the height of its neighbour:
    // 100 + 12 = 112.
    EXPECT_EQ(below, 112) << "laid out with the late tile still without a picture";
    release();
    run(100);
    EXPECT_EQ(b->tiles()[0]->height(), 400);
    // The late tile grows to 400 but the grid is not laid out again, so the tile below stays at
    // its place and no second ready event comes.
    EXPECT_EQ(b->tiles()[2]->y(), below);
    EXPECT_EQ(readies, 1);
}

// Disposing the page must abort both loads, so none is left pending. The long run afterwards
// passes the five-second limit and would reveal a timer that is still alive.
TEST_F(ImageTilesTest, DisposalWhilePicturesLoad)
{
    showTiles({tile(picture("x", 466, 100, true)), tile(picture("y", 466, 100, true))});
    EXPECT_TRUE(testsupport::pumpUntil([this] { return server.heldCount() == 2; }));
    page->dispose();
    page.reset();
    EXPECT_EQ(application::utils::BitmapLoader::pendingCount(), 0u);
    release();
    run(6000);
    EXPECT_EQ(readies, 0);
}

} // namespace
