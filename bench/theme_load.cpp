// Time from the theme's creation to its "complete" over the folders the
// build drew next to this program, for the "sd" stage (1024 x 768) and the
// "hd" stage (2048 x 1536): every start of the app waits for it. The folders
// are listed and the pictures decoded on the worker pools; the textures are
// made and prepared on this (the UI) thread.
#include "platform/core/QtScheduler.h"
#include "platform/display/Stage.h"
#include "platform/runtime/DesktopRuntime.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void loadTheme(benchmark::State& state, double width, double height)
{
    platform::display::Stage stage(width, height);
    int textures = 0;
    for (auto _ : state) {
        auto theme = screen::theme::VelmoTheme::create(stage);
        while (!theme->isInitialized()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.PauseTiming();
        textures = theme->getTexture("button-blue") ? 1 : 0;
        theme->dispose();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (!textures) state.SkipWithError("no pictures next to the program (build the kol-theme-assets-generated target)");
}

void BM_ThemeLoadSd(benchmark::State& state)
{
    loadTheme(state, 1024, 768);
}

void BM_ThemeLoadHd(benchmark::State& state)
{
    loadTheme(state, 2048, 1536);
}

} // namespace

BENCHMARK(BM_ThemeLoadSd)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ThemeLoadHd)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::QtScheduler scheduler;
    // The install directory is the program's folder, where the build drew the pictures.
    platform::DesktopRuntime runtime(platform::DesktopRuntime::Options{});
    screen::theme::registerThemeFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
