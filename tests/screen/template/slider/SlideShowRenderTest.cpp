/*
 * Draws two galleries with a tile grid, and a slide show during and after a transition, into PNG
 * files, once for each stage size. The checks are few: the states the pictures depend on, that the
 * file was written and that it has the stage's width; the look itself is left to the eye. The
 * models use generated pictures whose pixel sizes follow the theme's scale. Because pictures load
 * in real time while animation follows the test clock, settle() has to bring both to rest before a
 * picture is taken.
 */
#include "screen/template/slider/SlideShowFixture.h"

#include "model/base/ModelGalleryItem.h"
#include "platform/display/Renderer.h"
#include "screen/template/content/PictureFiles.h"
#include "support/EventLoop.h"

#include "application/utils/BitmapLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>

using namespace slidetest;

namespace {

// The environment variable wins over the executable's directory. filePath only joins the names, so
// the directory has to exist already.
QString out(const QString& name)
{
    if (const char* dir = std::getenv("KOL_TEST_PNG_DIR")) return QDir(dir).filePath(name);
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

struct Size {
    double width, height;
    // Goes into the file names, so that the two sizes don't overwrite each other's pictures.
    const char* suffix;
};

// The galleries, the tile grid and a slide show in mid-transition, drawn
// headless with real pictures, at both stage sizes.
class SlideShowRenderTest : public SlideShowFixture, public ::testing::WithParamInterface<Size> {
protected:
    PictureFiles files;
    double s = 1;

    void SetUp() override
    {
        SlideShowFixture::SetUp();
        // The real tile view instead of the content tests' stub.
        TemplateBlockContainer::setViewMaker("ModelTemplateBlockImageTiles", savedMaker);
        const Size size = GetParam();
        // The base has already loaded a theme for the 1024 stage; another size replaces it. The
        // gesture manager is made anew after loadTheme so that it listens to touches as they are
        // from then on.
        if (size.width != 1024) {
            theme->dispose();
            theme.reset();
            loadTheme(size.width, size.height);
            gestures->dispose();
            gestures = std::make_unique<platform::display::GestureManager>();
            gestures->listenTo(*touches);
        }
        s = theme->scale();
        // The show gets the stage height less 70 scaled pixels, rounded: 768 - 70 = 698 at scale
        // 1, 1536 - 140 = 1396 at scale 2.
        H = size.height - std::floor(70 * s + 0.5);
        // The white the app's screens stand on.
        root->addChild(std::make_shared<platform::display::Quad>(size.width, size.height, 0xFFFFFF));
    }

    // Sizes are given for scale 1 and multiplied here: 230 x 200 becomes 460 x 400 at scale 2.
    std::shared_ptr<model::base::ModelImage> pic(const std::string& name, int w, int h, QRgb colour)
    {
        const std::string url = files.picture(name + ".png", int(w * s), int(h * s), colour);
        return PictureFiles::image(url, url);
    }

    std::shared_ptr<model::base::ModelGalleryItem> galleryItem(int i, bool full)
    {
        // Small pictures start two colours further on than full ones, and their file names differ,
        // so strip and full gallery can share a page and be told apart.
        static const QRgb colours[] = {0xFF2E6DA4, 0xFFC0504D, 0xFF9BBB59, 0xFF8064A2, 0xFFF79646, 0xFF4BACC6};
        auto item = std::make_shared<model::base::ModelGalleryItem>();
        item->image = full ? pic("full" + std::to_string(i), 900, 420, colours[i % 6])
                           : pic("min" + std::to_string(i), 230, 200, colours[(i + 2) % 6]);
        if (full) {
            item->headline = "Waschtisch " + std::to_string(i + 1);
            item->subline = "Eine Serie, viele Formen";
        }
        item->copy = "Armatur Modell " + std::to_string(100 + i);
        return item;
    }

    BlockModel fullGallery(int n)
    {
        auto m = std::make_shared<blocks::ModelTemplateBlockGallerySliderHorizontal>();
        m->type = "gallery-slider-horizontal";
        std::vector<std::shared_ptr<model::base::ModelGalleryItem>> list;
        for (int i = 0; i < n; ++i) list.push_back(galleryItem(i, true));
        m->gallery = list;
        return m;
    }
    BlockModel strip(int n)
    {
        auto m = std::make_shared<blocks::ModelTemplateBlockGallerySliderSelectableHorizontal>();
        m->type = "gallery-slider-selectable-horizontal";
        std::vector<std::shared_ptr<model::base::ModelGalleryItem>> list;
        for (int i = 0; i < n; ++i) list.push_back(galleryItem(i, false));
        m->gallery = list;
        return m;
    }
    BlockModel tiles(int n)
    {
        auto m = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
        m->type = "image-tiles";
        std::vector<std::shared_ptr<blocks::ModelTemplateBlockImageTile>> list;
        for (int i = 0; i < n; ++i) {
            auto t = std::make_shared<blocks::ModelTemplateBlockImageTile>();
            t->headline = "Kollektion " + std::to_string(i + 1);
            // Heights alternate between 200 and 240, which gives the grid uneven rows. The colour
            // grows by 0x202010 per tile, so tile 1 is 0x507080; from i = 6 the green part would
            // carry into red, but the callers ask for four tiles at most.
            t->image = pic("tile" + std::to_string(i), 466, 200 + 40 * (i % 2), 0xFF000000 | (0x305070 + 0x202010 * i));
            // Creates the intents in place; set() below needs them to exist.
            t->intents.emplace();
            auto link = std::make_shared<model::base::ModelIntent>();
            link->linkage = "default";
            link->type = "external";
            link->source = "https://example.com/";
            t->intents->set("default", link);
            list.push_back(t);
        }
        m->tiles = list;
        return m;
    }

    // Each round waits up to 2000 ms of real time for pending bitmaps, then runs 50 ms of frames.
    // The two alternate because frames may start further loads, so one wait at the beginning would
    // not do. settle(800) makes 16 rounds.
    void settle(double ms)
    {
        for (double t = 0; t < ms; t += 50) {
            testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; }, 2000);
            run(50);
        }
    }

    void write(const QString& name)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(platform::display::writeStagePng(*stage, out(name)));
        const QImage picture(out(name));
        EXPECT_EQ(picture.width(), int(GetParam().width));
    }
};

TEST_P(SlideShowRenderTest, PageWithBothGalleriesAndATileGrid)
{
    page = std::make_shared<TemplateContent>(content({container({strip(6), tiles(4), fullGallery(3)})}),
                                             GetParam().width, TemplateContent::NONE, s);
    root->addChild(page);
    settle(800);
    ASSERT_TRUE(page->isReady());
    write(QString("content-galleries%1.png").arg(GetParam().suffix));
    // Moves the page up until its foot meets the stage's: a page 1000 high on a 768 stage goes to
    // -232.
    page->setY(-(page->contentHeight() - GetParam().height));
    run(50);
    write(QString("content-galleries-lower%1.png").arg(GetParam().suffix));
}

TEST_P(SlideShowRenderTest, SlideShowInMidTransition)
{
    auto m = std::make_shared<SliderModel>();
    m->type = "slider";
    std::vector<std::shared_ptr<SlideModel>> slides;
    const char* titles[] = {"Badserien", "Armaturen und Brausen", "Accessoires"};
    for (int i = 0; i < 3; ++i) slides.push_back(slideModel({titles[i], {fullGallery(2)}, {tiles(2)}}));
    m->slides = slides;
    slider = std::make_shared<TemplateSlider>(m, GetParam().width, H, s);
    root->addChild(slider);
    slider->draw();
    slider->start();
    settle(1500);
    ASSERT_TRUE(nav()->shownIndex());
    nav()->showSlide(1);
    settle(1500);
    // From the middle slide to the last: ribbons stand at both edges.
    nav()->showSlide(2);
    // Late enough for both halves of the ribbon movement to show: SlideShowTest finds the second
    // half begun after 280 ms and the transition over after 530.
    run(320);
    ASSERT_TRUE(nav()->isInTransition());
    write(QString("slideshow-transition%1.png").arg(GetParam().suffix));
    run(600);
    write(QString("slideshow-shown%1.png").arg(GetParam().suffix));
}

// The name generator knows just two widths. A third size would also be named "hd", and test names
// must be unique within a suite.
INSTANTIATE_TEST_SUITE_P(BothSizes, SlideShowRenderTest,
                         ::testing::Values(Size{1024, 768, ""}, Size{2048, 1536, "-hd"}),
                         [](const auto& info) { return info.param.width == 1024 ? "sd" : "hd"; });

} // namespace
