// The package view of the configurator for a large offer: 150 packages of
// three variants each (a radio group per package), built on the stage, and
// one display frame while the list scrolls, drawn by the raster engine at
// 1024 x 768. Goals: built in under 150 ms, a scrolling frame under 8 ms.
#include "model/build/BuildPackage.h"
#include "model/build/BuildPackageFlag.h"
#include "platform/core/QtScheduler.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/runtime/DesktopRuntime.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/component/market/BuildPackageList.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using screen::component::market::BuildPackageList;

// The data is the same at each call, so both benchmarks show an identical offer. Package 0 has a
// code of its own; the others run from package-1 to package-149.
BuildPackageList::Packages offer()
{
    BuildPackageList::Packages packages;
    for (int n = 0; n < 150; ++n) {
        auto p = std::make_shared<model::build::BuildPackage>();
        p->code = n == 0 ? std::string("base-installation") : "package-" + std::to_string(n);
        p->name = "Product line " + std::to_string(n) + " with pictures and documents";
        p->state = "anchored";
        // The flags are optional: the empty list has to be created before the loop below can
        // append to it.
        p->flags.emplace();
        for (int v = 0; v < 3; ++v) {
            auto flag = std::make_shared<model::build::BuildPackageFlag>();
            flag->code = "variant-" + std::to_string(v);
            flag->name = v == 0 ? "Standard pictures" : v == 1 ? "High resolution pictures" : "All pictures and videos";
            // Grows with the package and the variant, so all three sizes in a package differ: from
            // 1048576 for the first variant of package 0 to 1048576 * 3 * 150 = 471859200 for the
            // last of package 149.
            flag->size = 1048576.0 * (v + 1) * (n + 1);
            // Exactly one variant per package is selected, as a radio group expects.
            flag->selected = v == 0;
            flag->addHash("hash-" + std::to_string(n) + "-" + std::to_string(v));
            p->flags->push_back(flag);
        }
        packages.push_back(p);
    }
    return packages;
}

struct World {
    // Declared before the theme, because the theme's initialiser takes the stage.
    platform::display::Stage stage{1024, 768};
    std::shared_ptr<screen::theme::VelmoTheme> theme = screen::theme::VelmoTheme::create(stage);
    // The theme becomes ready through the event loop, so the constructor keeps the loop turning
    // until it reports so. A list built earlier would be made without a finished theme.
    World()
    {
        while (!theme->isInitialized()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Runs before the members are destroyed, so the stage is still there when the theme is
    // disposed of.
    ~World() { theme->dispose(); }
    // Leaves the list on the stage; the caller has to take it off again.
    std::shared_ptr<BuildPackageList> build(const BuildPackageList::Packages& packages)
    {
        auto list = std::make_shared<BuildPackageList>(std::string("de"), std::string("deu"), packages, 462, 600,
                                                       theme->scale());
        stage.addChild(list);
        return list;
    }
};

// The offer is made once outside the loop, and the removal is untimed, so the figure covers
// building the list and adding it to the stage.
void BM_PackageViewBuilt(benchmark::State& state)
{
    World world;
    const auto packages = offer();
    for (auto _ : state) {
        auto list = world.build(packages);
        benchmark::DoNotOptimize(list->rows().size());
        state.PauseTiming();
        list->removeFromParent(true);
        state.ResumeTiming();
    }
}

void BM_PackageViewScrollFrame(benchmark::State& state)
{
    World world;
    auto list = world.build(offer());
    auto& area = *list->scrollArea();
    // Does the first layout before the loop, so that the first iteration measures scrolling like
    // the others.
    area.validate();
    double position = 0;
    for (auto _ : state) {
        position += 37;
        // Past the end the list jumps back to the top. With a maximum of 100 the positions would
        // be 37, 74, 0, 37 and so on.
        if (position > area.maxVerticalScrollPosition()) position = 0;
        area.setVerticalScrollPosition(position);
        // Applies the new position before the drawing, so its cost falls in the same frame.
        area.validate();
        auto image = platform::display::renderStageToImage(world.stage);
        benchmark::DoNotOptimize(image.constBits());
    }
    list->removeFromParent(true);
}

} // namespace

BENCHMARK(BM_PackageViewBuilt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackageViewScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // An empty value counts as unset here. This has to precede the QApplication, which picks its
    // platform when constructed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Scheduler and runtime are locals after the application object, so they are destroyed before
    // it, and they exist before a benchmark creates its stage and theme.
    platform::QtScheduler scheduler;
    platform::DesktopRuntime runtime(platform::DesktopRuntime::Options{});
    screen::theme::registerThemeFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
