// The slide show and the full-height gallery, drawn headless by the raster
// engine on the manual clock over the theme's pictures the build drew next
// to this program and pictures of the benchmark's own in a temporary folder:
//
// - BM_SlideTransitionFrame: one display frame while a slide show of three
//   slides (a full-height gallery as each teaser, a tile grid as each
//   content) moves from one slide to the next: the animation step and the
//   whole stage drawn, at 1024 x 768 and 2048 x 1536;
// - BM_GalleryDragFrame: one display frame while a full-height gallery on a
//   page is dragged along (its strip moved 13 pixels a frame);
// - BM_TenSlidesHd: a ten-slide show on the "hd" stage after every slide has
//   been shown: how many content pages are still held (goal: the shown
//   slide's only) and the resident memory it added.
#include "application/utils/BitmapLoader.h"
#include "model/base/ModelGalleryItem.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "model/template/slider/ModelTemplateSlider.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/file/FilePath.h"
#include "platform/runtime/DesktopRuntime.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/template/content/TemplateBlockBlockGallerySliderHorizontal.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/content/TemplateContent.h"
#include "screen/template/slider/TemplateSlide.h"
#include "screen/template/slider/TemplateSlideNavigator.h"
#include "screen/template/slider/TemplateSlider.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace blocks = model::tmpl::content::block;
using model::tmpl::content::ModelTemplateContent;
using model::tmpl::content::ModelTemplateContentBlockContainer;
using screen::tmpl::content::TemplateContent;
using screen::tmpl::slider::TemplateSlider;

// Made at the first call and shared by all benchmarks of the run, so a picture is drawn once. The
// folder and its contents are removed when the program ends.
QTemporaryDir& pictureDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The name alone decides whether a picture is drawn: an existing file is taken as it is, whatever
// w, h and seed say, so a different picture needs a different name.
std::shared_ptr<model::base::ModelImage> picture(const std::string& name, int w, int h, unsigned seed)
{
    const QString path = pictureDir().filePath(QString::fromStdString(name + ".png"));
    if (!QFile::exists(path)) {
        QImage image(w, h, QImage::Format_ARGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, w, h);
        // Neighbouring seeds lie 47 degrees of hue apart, wrapped at 360: seed 50 gives 2350 % 360
        // = 190, seed 51 gives 237. Both stops share the hue and differ in saturation and
        // brightness.
        g.setColorAt(0, QColor::fromHsv(int(seed * 47 % 360), 160, 220));
        g.setColorAt(1, QColor::fromHsv(int(seed * 47 % 360), 200, 90));
        p.fillRect(image.rect(), g);
        // The painter has to let go of the image before it is saved.
        p.end();
        image.save(path, "PNG");
    }
    auto m = std::make_shared<model::base::ModelImage>();
    // Both definitions point at one file, so the stage loads the same picture whichever it picks.
    m->source["sd"] = m->source["hd"] = platform::file::toUrl(path.toStdString());
    return m;
}

std::shared_ptr<blocks::ModelTemplateBlockBase> fullGallery(int items, double s, unsigned seed)
{
    auto m = std::make_shared<blocks::ModelTemplateBlockGallerySliderHorizontal>();
    std::vector<std::shared_ptr<model::base::ModelGalleryItem>> list;
    for (int i = 0; i < items; ++i) {
        auto item = std::make_shared<model::base::ModelGalleryItem>();
        item->headline = "Serie " + std::to_string(i + 1);
        item->copy = "Waschtisch, Armatur und Spiegel";
        // The number in the name is also the colour's seed, so where two galleries arrive at the
        // same name they mean the same colours too.
        item->image = picture("full" + std::to_string(seed + i), int(900 * s), int(420 * s), seed + i);
        list.push_back(item);
    }
    m->gallery = list;
    return m;
}

std::shared_ptr<blocks::ModelTemplateBlockBase> tiles(int n, double s, unsigned seed)
{
    auto m = std::make_shared<blocks::ModelTemplateBlockImageTiles>();
    std::vector<std::shared_ptr<blocks::ModelTemplateBlockImageTile>> list;
    for (int i = 0; i < n; ++i) {
        auto t = std::make_shared<blocks::ModelTemplateBlockImageTile>();
        t->headline = "Kollektion " + std::to_string(i + 1);
        // The 100 moves the tiles to other hues than the gallery of the same slide: with seed 0
        // the first tile has hue 4700 % 360 = 20, the first gallery picture hue 0.
        t->image = picture("tile" + std::to_string(seed + i), int(466 * s), int(240 * s), seed + 100 + i);
        list.push_back(t);
    }
    m->tiles = list;
    return m;
}

// The flag changes only the container's type; a slide's teaser and its content take their blocks
// in the same way.
std::shared_ptr<ModelTemplateContentBlockContainer> container(
    std::vector<std::shared_ptr<blocks::ModelTemplateBlockBase>> list, bool teaser = false)
{
    auto c = std::make_shared<ModelTemplateContentBlockContainer>();
    c->type = teaser ? ModelTemplateContentBlockContainer::TYPE_TEASER_CONTAINER
                     : ModelTemplateContentBlockContainer::TYPE_BLOCK_CONTAINER;
    c->blocks = std::move(list);
    return c;
}

std::shared_ptr<ModelTemplateContent> page(std::vector<std::shared_ptr<ModelTemplateContentBlockContainer>> list)
{
    auto m = std::make_shared<ModelTemplateContent>();
    m->contents = std::move(list);
    return m;
}

// Each slide has six pictures, two in the teaser's gallery and four in the content's tiles. Seeds
// ten apart keep the slides from sharing names: slide 1 uses full10 and full11, and tile10 to
// tile13.
std::shared_ptr<model::tmpl::slider::ModelTemplateSlider> sliderModel(int slides, double s)
{
    auto m = std::make_shared<model::tmpl::slider::ModelTemplateSlider>();
    std::vector<std::shared_ptr<model::tmpl::slider::ModelTemplateSliderSlide>> list;
    for (int i = 0; i < slides; ++i) {
        auto slide = std::make_shared<model::tmpl::slider::ModelTemplateSliderSlide>();
        slide->text = "Folie " + std::to_string(i + 1);
        slide->teaser = container({fullGallery(2, s, unsigned(i * 10))}, true);
        slide->content = page({container({tiles(4, s, unsigned(i * 10))})});
        list.push_back(slide);
    }
    m->slides = list;
    return m;
}

// A stage of that size with the theme loaded, on the manual clock.
struct Scene {
    // Declared first, so it is built before the stage, the root and the theme and destroyed after
    // them.
    platform::ManualClock clock;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<platform::display::Sprite> root = std::make_shared<platform::display::Sprite>();
    std::shared_ptr<screen::theme::VelmoTheme> theme;

    Scene(double width, double height)
    {
        stage = std::make_shared<platform::display::Stage>(width, height);
        stage->setRoot(root);
        // The theme is not ready when create() returns. Qt's events are run until it is, with the
        // manual clock standing still, so scale() is read only from a finished theme.
        theme = screen::theme::VelmoTheme::create(*stage);
        while (!theme->isInitialized()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // The views go first, then the loader and the theme they take pictures from. The last
    // processEvents handles what is still queued while the clock and the stage exist.
    ~Scene()
    {
        root->dispose();
        application::utils::BitmapLoader::dispose();
        theme->dispose();
        QCoreApplication::processEvents();
    }
    double scale() const { return theme->scale(); }
    // Moves the clock only; a benchmark that wants the drawing in its time renders the stage
    // itself.
    void frame() { clock.advance(platform::Scheduler::FRAME_MS); }
    // Frames and picture loads until ms of the manual clock have passed.
    void settle(double ms)
    {
        // The loads are waited for before each step of the clock, so a picture asked for in one
        // frame is there in the next, however slow the disk is. The time is rounded up to whole
        // frames.
        for (double t = 0; t < ms; t += platform::Scheduler::FRAME_MS) {
            QCoreApplication::processEvents();
            while (application::utils::BitmapLoader::pendingCount() > 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            frame();
        }
    }
    // Rounded to the nearest whole pixel: a scale of 1.25 gives 87.5, plus 0.5 is 88; a scale of 2
    // gives 140.
    double navHeight() const { return std::floor(70 * scale() + 0.5); }
};

void BM_SlideTransitionFrame(benchmark::State& state)
{
    // The two ranges are the stage's width and height, from the Args where the benchmark is
    // registered.
    Scene scene(double(state.range(0)), double(state.range(1)));
    const double s = scene.scale();
    // The navigation bar's height is taken off the stage, so the show has the area it would have
    // beside the bar.
    auto slider = std::make_shared<TemplateSlider>(sliderModel(3, s), scene.stage->stageWidth(),
                                                   scene.stage->stageHeight() - scene.navHeight(), s);
    scene.root->addChild(slider);
    slider->draw();
    slider->start();
    scene.settle(2000);
    auto* nav = slider->navigator();
    // Without a shown slide there is nothing to move away from, so the run is skipped. The scene's
    // destructor disposes the root on this way out.
    if (!nav || !nav->shownIndex()) {
        state.SkipWithError("the show did not load");
        return;
    }
    // The show begins at slide 0, so the order is 1, 2, 0 and round again, and the slide asked for
    // is never the one already shown.
    std::size_t next = 1;
    for (auto _ : state) {
        if (!nav->isInTransition()) {
            state.PauseTiming();
            // Each slide's content is ready before it is left again.
            scene.settle(400);
            nav->showSlide(next);
            next = (next + 1) % 3;
            state.ResumeTiming();
        }
        // Only the step of the animation and the drawing are timed; loading and the call that
        // starts a move fall into the pause above.
        scene.frame();
        benchmark::DoNotOptimize(platform::display::renderStageToImage(*scene.stage));
    }
    slider->dispose();
}

void BM_GalleryDragFrame(benchmark::State& state)
{
    Scene scene(double(state.range(0)), double(state.range(1)));
    const double s = scene.scale();
    // The page is given a width but no height of its own, with a single gallery of four items as
    // its content.
    auto content = std::make_shared<TemplateContent>(page({container({fullGallery(4, s, 50)})}),
                                                     scene.stage->stageWidth(), TemplateContent::NONE, s);
    scene.root->addChild(content);
    scene.settle(1000);
    // A plain pointer into the page's blocks, valid only until content is disposed below.
    screen::tmpl::content::TemplateBlockBlockGallerySliderHorizontal* gallery = nullptr;
    for (const auto& b : content->contents().at(0)->blocks())
        if (auto* g = dynamic_cast<screen::tmpl::content::TemplateBlockBlockGallerySliderHorizontal*>(b.get()))
            gallery = g;
    if (!gallery || !gallery->strip()) {
        state.SkipWithError("no gallery");
        return;
    }
    auto& strip = *gallery->strip();
    double p = 0;
    for (auto _ : state) {
        // The strip's position is set directly, so no touch handling is in the time. Past the end
        // it jumps back to the start: with a maximum of 100 it goes 13, 26, up to 91, then 0.
        p += 13;
        if (p > strip.maxHorizontalScrollPosition()) p = 0;
        strip.setHorizontalScrollPosition(p);
        scene.frame();
        benchmark::DoNotOptimize(platform::display::renderStageToImage(*scene.stage));
    }
    content->dispose();
}

// Reads the second number of Linux's statm, the resident pages, and counts 4096 bytes to a page:
// 25600 pages are 100 MB. Where the file does not exist both numbers stay 0, and so does the
// result.
double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

void BM_TenSlidesHd(benchmark::State& state)
{
    for (auto _ : state) {
        Scene scene(2048, 1536);
        const double s = scene.scale();
        // Taken once the theme is loaded, so the figure holds what the show adds and not what the
        // theme needs.
        const double before = residentMegabytes();
        auto slider = std::make_shared<TemplateSlider>(sliderModel(10, s), 2048, 1536 - scene.navHeight(), s);
        scene.root->addChild(slider);
        slider->draw();
        slider->start();
        scene.settle(2000);
        auto* nav = slider->navigator();
        // start() has already brought up the first slide, so the walk begins at 1. Each slide gets
        // 1200 ms to arrive and load before the next is asked for.
        for (std::size_t i = 1; i < 10; ++i) {
            nav->showSlide(i);
            scene.settle(1200);
        }
        // Counted after the walk and before the dispose, while the show is still alive; the memory
        // below is read at the same point.
        int held = 0;
        for (const auto& slide : nav->slides())
            if (slide->contentContainer()) ++held;
        state.counters["content_pages_held"] = held;
        state.counters["resident_MB_added"] = residentMegabytes() - before;
        slider->dispose();
    }
}

} // namespace

BENCHMARK(BM_SlideTransitionFrame)->Args({1024, 768})->Args({2048, 1536})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GalleryDragFrame)->Args({1024, 768})->Args({2048, 1536})->Unit(benchmark::kMillisecond)->UseRealTime();
// One pass walks through the whole show, and its result is the two counters, which a further pass
// would only overwrite.
BENCHMARK(BM_TenSlidesHd)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is made, so the variable has to be set
    // before that. A value from the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The install directory is the program's folder, where the build drew the pictures.
    platform::DesktopRuntime runtime(platform::DesktopRuntime::Options{});
    // Registered once, before the first Scene creates its theme.
    screen::theme::registerThemeFonts();
    // Comes after QApplication, which takes its own arguments out of argv first; the benchmark
    // library then reads its flags from what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
