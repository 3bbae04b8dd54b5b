// The UI thread's time on the loyalty screens, raster engine, headless, at
// 1024 x 768 and 2048 x 1536:
//
// - BM_KeyboardFirstRaise: the code keyboard's first raise, from none to its
//   first frame drawn (the keyboard made and built, its keys, the input line,
//   the slide-in started, one animation step and the whole stage drawn);
// - BM_KeyboardSlideFrame: one frame during the 0.2 s slide-in: the
//   animation step and the whole stage drawn;
// - BM_HistoryRows: 40 booking-history rows built on the stage and the
//   stage drawn once.
//
// The screen root is booted headless on the manual clock over the theme's
// pictures the build drew next to this program.
#include "bench/harness/ScreenBench.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Image.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "screen/component/keyboard/SoftKeyboard.h"
#include "screen/template/tolvo/home/TolvoHistoryList.h"
#include "screen/template/tolvo/home/TolvoHistoryListItem.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using screen::component::keyboard::SoftKeyboard;

// Over the start-up sequence, as the app boots.
struct Shell : benchharness::HeadlessRoot {
    // Hides the base's open and calls it with a splash picture added. On failure the clock is left
    // alone and the caller must still call close().
    bool open(double width, double height)
    {
        Options options;
        // Handed over as a function, so the texture is made when the root asks for it and not
        // before. The picture is painted here, which saves a file on disk.
        options.splash = [] {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            return std::make_shared<platform::display::Image>(platform::display::Texture::fromImage(image));
        };
        if (!HeadlessRoot::open(width, height, options)) return false;
        // The manual clock moves only when told to, so the time for the start-up sequence has to
        // be given by hand, and only once the root is up.
        benchharness::clock().advance(600);
        return true;
    }
    // Renders the whole stage, not just the part that changed. Handing the pixels to DoNotOptimize
    // keeps the compiler from dropping the result.
    void draw() const
    {
        QImage frame = platform::display::renderStageToImage(stage());
        benchmark::DoNotOptimize(frame.constBits());
    }
    // The keyboards go first, while the stage they were raised on still exists. The macro below
    // also calls this after a failed open, so it has to work on a root that never came up.
    void close()
    {
        SoftKeyboard::disposeAll();
        HeadlessRoot::close();
    }
};

// A macro and not a function, because it declares the shell in the caller's scope and returns from
// the caller on failure. The caller's benchmark state must be named state.
#define KOL_OPEN_SHELL(shell, w, h)                                                                                  \
    Shell shell;                                                                                                     \
    if (!shell.open(w, h)) {                                                                                         \
        state.SkipWithError("the screen root did not come up (build the kol-theme-assets-generated target)");        \
        shell.close();                                                                                               \
        return;                                                                                                      \
    }

// Each iteration begins without a keyboard, so the making and building of it is part of every
// measured raise.
void keyboardFirstRaise(benchmark::State& state, double width, double height)
{
    KOL_OPEN_SHELL(shell, width, height)
    for (auto _ : state) {
        SoftKeyboard::raise("EC-");
        // One frame's time starts the animation's first step; the draw then shows the keyboard on
        // its way in.
        benchharness::clock().advance(platform::Scheduler::FRAME_MS);
        shell.draw();
        state.PauseTiming();
        // Untimed, and longer than the 0.2 s slide, so the slide-in is over before the keyboard is
        // closed.
        benchharness::clock().advance(300);
        SoftKeyboard::close();
        // Closing is followed by disposal so that the next iteration raises a first keyboard again
        // and not one already built.
        SoftKeyboard::disposeAll();
        state.ResumeTiming();
    }
    shell.close();
}

// An iteration here is one frame and not one slide. When a slide has run out, the next is set
// going with the timing paused, so the building of the keyboard stays out of the figure.
void keyboardSlideFrame(benchmark::State& state, double width, double height)
{
    KOL_OPEN_SHELL(shell, width, height)
    int frames = 0;
    for (auto _ : state) {
        // Also true on the first pass, when nothing has been raised yet; that is how the first
        // slide begins.
        if (!SoftKeyboard::inTransition()) {
            state.PauseTiming();
            SoftKeyboard::close();
            SoftKeyboard::raise("EC-");
            // The first frame after the raise is spent untimed, so the measured frames lie within
            // the slide.
            benchharness::clock().advance(platform::Scheduler::FRAME_MS);
            state.ResumeTiming();
        }
        benchharness::clock().advance(platform::Scheduler::FRAME_MS);
        shell.draw();
        ++frames;
    }
    state.counters["frames"] = frames;
    shell.close();
}

void historyRows(benchmark::State& state, double width, double height)
{
    KOL_OPEN_SHELL(shell, width, height)
    const double scale = height / 768;
    // The width left for a row after the margins, which grow with the stage height: at 1024 x 768
    // the scale is 1 and the width 1024 - 320 - 84 = 620; at 2048 x 1536 the scale is 2 and the
    // width 2048 - 640 - 168 = 1240.
    const auto columns = screen::tmpl::tolvo::TolvoHistoryList::columnsFor(std::round((width - 320 * scale) - 84 * scale));
    for (auto _ : state) {
        auto list = std::make_shared<platform::display::Sprite>();
        list->setX(320 * scale);
        double y = 0;
        for (int n = 0; n < 40; ++n) {
            screen::tmpl::tolvo::TolvoHistoryRecord record{"18.12.2026", "09:55", "EC-YXDV-B5VX",
                                                           "Waschtischarmatur Solvik (Aktion)", double(100 + n)};
            // The last argument is true for the first 39 rows and false for the fortieth, which
            // has none after it.
            auto row = std::make_shared<screen::tmpl::tolvo::TolvoHistoryListItem>(record, columns, n < 39);
            row->setY(y);
            list->addChild(row);
            // The list joins the stage with its first row. Every height read below therefore
            // belongs to a row already on the stage, and the next row's position depends on that
            // height.
            if (n == 0) shell.stage().addChild(list);
            y += row->height() + 18 * scale;
        }
        shell.draw();
        state.PauseTiming();
        // Taken off untimed; otherwise the next iteration would draw these 40 rows as well as its
        // own.
        list->removeFromParent(true);
        state.ResumeTiming();
    }
    shell.close();
}

// BENCHMARK takes a function of the state alone and reports it under its name, so each stage size
// gets its own small function.
void BM_KeyboardFirstRaise_1024x768(benchmark::State& s) { keyboardFirstRaise(s, 1024, 768); }
void BM_KeyboardFirstRaise_2048x1536(benchmark::State& s) { keyboardFirstRaise(s, 2048, 1536); }
void BM_KeyboardSlideFrame_1024x768(benchmark::State& s) { keyboardSlideFrame(s, 1024, 768); }
void BM_KeyboardSlideFrame_2048x1536(benchmark::State& s) { keyboardSlideFrame(s, 2048, 1536); }
void BM_HistoryRows_1024x768(benchmark::State& s) { historyRows(s, 1024, 768); }
void BM_HistoryRows_2048x1536(benchmark::State& s) { historyRows(s, 2048, 1536); }

} // namespace

// At least one second of measuring per benchmark decides the number of iterations. Without
// UseRealTime the figure is the CPU time of the benchmark's thread.
BENCHMARK(BM_KeyboardFirstRaise_1024x768)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KeyboardFirstRaise_2048x1536)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KeyboardSlideFrame_1024x768)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KeyboardSlideFrame_2048x1536)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HistoryRows_1024x768)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HistoryRows_2048x1536)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    return benchharness::runScreenBenchmarks(argc, argv);
}
