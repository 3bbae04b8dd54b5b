// The image popup and the horizontal navigator on the "hd" stage (2048 x
// 1536), raster engine:
//
// - BM_ImagePopupToShown: from the popup's start to its picture on the stage
//   (the file read and decoded on a worker, the texture made, the picture
//   fitted and one frame drawn), for a 4000 x 3000 JPEG and a 2048 x 1536 PNG;
// - BM_HorizontalSlideFrame: one display frame while the navigator slides
//   between two sub-screens of 300 display objects each: the tween step and
//   the whole stage drawn.
//
// The screen root is booted headless on the manual clock over the theme's
// pictures the build drew next to this program.
#include "bench/harness/Pump.h"
#include "bench/harness/ScreenBench.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "screen/Dispatcher.h"
#include "screen/navigator/HorizontalScreenNavigator.h"
#include "screen/popup/ImagePopup.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using benchharness::pumpUntil;

QImage gradient(int w, int h, QColor a, QColor b)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    for (int n = 0; n < 60; ++n) p.fillRect((n * 97) % w, (n * 61) % h, w / 20, h / 20, QColor::fromHsv(n * 6, 120, 200));
    return image;
}

// No start-up sequence: the popups stand over the benchmark's own app
// object, not over a catalogue fetched at boot.
const benchharness::HeadlessRoot::Options withoutSequence{{}, false};

void imageToShown(benchmark::State& state, int w, int h, const char* format)
{
    benchharness::HeadlessRoot r;
    if (!r.open(2048, 1536, withoutSequence)) {
        state.SkipWithError("the screen root did not come up (build the kol-theme-assets-generated target)");
        r.close();
        return;
    }
    const std::string file = benchharness::storage() + "/picture." + format;
    gradient(w, h, QColor(0xE8ECEF), QColor(0x2D5E86)).save(QString::fromStdString(file), format, 90);
    for (auto _ : state) {
        state.PauseTiming();
        auto popup = std::make_shared<screen::popup::ImagePopup>(file);
        popup->title = "Bild";
        r.root().addChild(popup);
        state.ResumeTiming();
        popup->start();
        if (!pumpUntil([&] { return popup->loadState() >= screen::popup::ImagePopup::Shown; })) {
            state.SkipWithError("the picture did not load");
            break;
        }
        QImage frame = platform::display::renderStageToImage(r.stage());
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        if (popup->loadState() != screen::popup::ImagePopup::Shown) state.SkipWithError("the picture failed");
        popup->removeFromParent(true);
        state.ResumeTiming();
    }
    r.close();
}

void BM_ImagePopupToShown_Jpeg4000x3000(benchmark::State& state)
{
    imageToShown(state, 4000, 3000, "jpg");
}
void BM_ImagePopupToShown_Png2048x1536(benchmark::State& state)
{
    imageToShown(state, 2048, 1536, "png");
}

// A sub-screen of 300 objects: a picture, tiles with pictures and bars.
std::shared_ptr<platform::display::Sprite> subScreen(double w, double h,
                                                     const std::shared_ptr<platform::display::Texture>& face)
{
    auto s = std::make_shared<platform::display::Sprite>();
    auto background = std::make_shared<platform::display::Image>(face);
    background->setWidth(w);
    background->setHeight(h);
    s->addChild(background);
    const double tile = w / 10;
    for (int n = 0; n < 100; ++n) {
        const double x = (n % 10) * tile;
        const double y = (n / 10) * (h / 10);
        auto q = std::make_shared<platform::display::Quad>(tile - 12, h / 10 - 12, 0x2D5E86 + n * 0x010203);
        q->setPosition(x + 6, y + 6);
        s->addChild(q);
        auto pic = std::make_shared<platform::display::Image>(face);
        pic->setWidth(tile / 2);
        pic->setHeight(h / 30);
        pic->setPosition(x + 12, y + 12);
        s->addChild(pic);
        if (n < 99) {
            auto bar = std::make_shared<platform::display::Quad>(tile / 2, 6, 0xFFFFFF);
            bar->setPosition(x + 12, y + h / 15);
            s->addChild(bar);
        }
    }
    return s;
}

void BM_HorizontalSlideFrame_2048x1536(benchmark::State& state)
{
    benchharness::HeadlessRoot r;
    if (!r.open(2048, 1536, withoutSequence)) {
        state.SkipWithError("the screen root did not come up");
        r.close();
        return;
    }
    auto face = platform::display::Texture::fromImage(gradient(512, 384, QColor(0xE8ECEF), QColor(0x9FB4C4)));
    auto nav = std::make_shared<screen::navigator::HorizontalScreenNavigator>(2048, 1416);
    nav->setY(120);
    r.root().addChild(nav);
    nav->addScreenAt(subScreen(2048, 1416, face), 0);
    nav->addScreenAt(subScreen(2048, 1416, face), 1);
    nav->showScreenAt(0);
    double next = 1;
    int frames = 0;
    for (auto _ : state) {
        if (!nav->inTransition()) {
            state.PauseTiming();
            nav->showScreenAt(next);
            next = 1 - next;
            state.ResumeTiming();
        }
        benchharness::clock().advance(platform::Scheduler::FRAME_MS);
        QImage frame = platform::display::renderStageToImage(r.stage());
        benchmark::DoNotOptimize(frame.constBits());
        ++frames;
    }
    state.counters["frames"] = frames;
    nav->removeFromParent(true);
    face->dispose();
    r.close();
}

} // namespace

BENCHMARK(BM_ImagePopupToShown_Jpeg4000x3000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ImagePopupToShown_Png2048x1536)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HorizontalSlideFrame_2048x1536)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return benchharness::runScreenBenchmarks(argc, argv);
}
