// The catalogue installation with the installation dialog shown against
// without it: the installer benchmark's catalogue (20,000 files, installed
// at revision 1) updated to revision 2 (5,000 files downloaded, 1,000
// removed, merged), timed from the start to "complete". Goal: with the
// dialog at most 5 % slower, since the dialog rewrites its labels at every
// download progress event.
//
//   bench_install_dialog [--rounds=N]   (5 rounds by default)
//
// Both sides run on the app's own clock (QtScheduler) in Qt's event loop,
// the screen root booted headless at 1024 x 768 over the theme's pictures
// the build drew next to this program, the stage drawn by the raster engine
// at the display frame after anything on it changed, as the window would
// (60 frames a second at most). On the manual clock a frame per turn of the
// loop would draw far more often than a display does, and would run the
// transfers' inactivity time-outs out while they wait on the network.
//
// - with: the dialog pushed through the root's popup stack, as the catalogue
//   route does; it makes and runs its own installer and, on "complete",
//   restarts the app, which ends the timing;
// - without: the same installer on the same catalogue over the same service,
//   with nothing on the stage; on "complete" the benchmark kills it and
//   restarts the app, as the dialog does, so that every round starts from a
//   fresh boot.
//
// The sides alternate (without, with, without, with, ...). Each time is
// given whole and less the installer's two 1000 ms pauses after the merge
// (the manifest's and the finish's), which the dialog cannot shorten and
// which only dilute the comparison; the goal is checked on the latter's
// medians (exit code 3 when it is missed). Also reported: the frames drawn
// and their drawing time, and each round's pair as a percentage.
// The service runs on a thread of its own over TLS on 127.0.0.1. Files go to
// a temporary folder (KOL_BENCH_DIR to choose where). Built with the tests,
// whose catalogue service and runtime it uses.
#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "bench/harness/LargeCatalogue.h"
#include "bench/harness/Pump.h"
#include "platform/core/QtScheduler.h"
#include "platform/core/Subscriptions.h"
#include "platform/core/Value.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/net/HttpClient.h"
#include "screen/Dispatcher.h"
#include "screen/popup/build/BuildInstallPopup.h"
#include "screen/theme/ThemeFonts.h"
#include "support/FakeRuntime.h"
#include "task/kol/BuildInstallTask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using application::core::Application;
using benchharness::pumpUntil;
using task::kol::BuildInstallTask;

constexpr double WIDTH = 1024;
constexpr double HEIGHT = 768;
// The manifest's pause and the finish's, both after the merge.
constexpr double PAUSES_MS = 2 * BuildInstallTask::PAUSE_MS;

struct Run {
    double totalMs = 0;
    int frames = 0;
    double drawMs = 0;
    bool ok = false;
};

// The screen root on a headless stage, its start-up sequence an empty
// container; the app object made for each round, as the start-up sequence
// makes it.
class Shell {
public:
    Shell(const benchharness::CatalogueServiceThread& service, std::string catalogueRoot)
        : _service(service), _catalogueRoot(std::move(catalogueRoot))
    {
    }

    bool boot()
    {
        _native = std::make_shared<application::core::HeadlessNativeStage>(WIDTH, HEIGHT);
        _boot = std::make_unique<application::core::Boot>(_native);
        _boot->runConfig = platform::Value{
            {"application", {{"background-autoremove-disable", true}}},
            {"configuration", {{"debug", false}, {"custom", {{"app-api-url", _service.apiUrl}}}}},
            {"device", {{"family", "android"}, {"type", "tablet"}}}};
        _boot->ScreenDispatcher = [] {
            return std::make_shared<screen::Dispatcher>(application::core::Boot::PictureFactory{},
                                                        [] { return std::make_shared<platform::display::Sprite>(); });
        };
        // As the window's raster canvas does: the stage drawn over the
        // previous picture (an opaque canvas) at the frame after a change.
        auto& stage = *_native->displayStage();
        _canvas = QImage(int(WIDTH), int(HEIGHT), QImage::Format_ARGB32_Premultiplied);
        _canvas.fill(Qt::black);
        stage.setRedrawRequest([this, &stage] {
            QElapsedTimer t;
            t.start();
            QPainter painter(&_canvas);
            platform::display::paintStage(stage, painter);
            painter.end();
            _drawNs += t.nsecsElapsed();
            ++_frames;
        });
        _native->resize(WIDTH, HEIGHT);
        return pumpUntil([this] { return rootRuns(); });
    }

    void close()
    {
        _subscriptions.clear();
        if (_native) _native->displayStage()->setRedrawRequest({});
        if (_boot) _boot->dispose();
        _boot.reset();
        _kol.reset();
        if (auto* k = app::KolApp::instance()) k->dispose();
        QCoreApplication::processEvents();
    }

    // One installation of revision 2 over the installed revision 1, from a
    // freshly booted root, ending in the app's restart.
    Run install(bool withDialog)
    {
        Run run;
        if (!prepare()) return run;
        // Shared with the listeners, which may outlive the round (a task
        // left on an error pane).
        struct Outcome {
            bool ended = false;
            bool failed = false;
        };
        auto outcome = std::make_shared<Outcome>();
        const char* side = withDialog ? "with the dialog" : "without";
        auto fail = [outcome, side](const char* what) {
            std::fprintf(stderr, "bench_install_dialog: %s (%s)\n", what, side);
            outcome->failed = outcome->ended = true;
        };
        auto watch = [&fail](BuildInstallTask& task) {
            for (const char* type : {BuildInstallTask::EVENT_ERROR, BuildInstallTask::EVENT_ERROR_CRITICAL,
                                     BuildInstallTask::EVENT_ERROR_DISKSPACE})
                task.addEventListener(type, platform::makeListener([fail, type](platform::Event&) { fail(type); }));
        };
        const std::vector<std::string> packages{_service.hashes[1]};
        std::shared_ptr<BuildInstallTask> task;
        _subscriptions.listen(*Application::instance(), Application::EVENT_RESTART,
                              [outcome](platform::Event&) { outcome->ended = true; });
        _frames = 0;
        _drawNs = 0;
        QElapsedTimer clock;
        clock.start();
        if (withDialog) {
            auto dialog = std::make_shared<screen::popup::BuildInstallPopup>(std::string("de"), std::string("deu"),
                                                                            packages);
            root().pushPopup(dialog);
            if (!dialog->installTask()) fail("the dialog runs no installer");
            else watch(*dialog->installTask());
        } else {
            task = application::task::Task::create<BuildInstallTask>("de", "deu", packages);
            watch(*task);
            std::weak_ptr<BuildInstallTask> weak = task;
            task->addEventListener(BuildInstallTask::EVENT_COMPLETE, platform::makeListener([weak](platform::Event&) {
                                       // As the dialog does on success.
                                       if (auto done = weak.lock()) done->kill();
                                       Application::instance()->restart();
                                   }));
            task->run();
        }
        if (!pumpUntil([&] { return outcome->ended; }, 600000)) fail("no end within 10 minutes");
        run.totalMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        run.frames = _frames;
        run.drawMs = static_cast<double>(_drawNs) / 1e6;
        run.ok = !outcome->failed;
        _subscriptions.clear();
        if (task) task->kill();
        return run;
    }

private:
    bool rootRuns() const
    {
        auto* application = Application::instance();
        return application && application->dispatcher() && application->dispatcher()->state() == "run";
    }
    screen::Dispatcher& root() const
    {
        return *std::static_pointer_cast<screen::Dispatcher>(Application::instance()->dispatcher());
    }

    // After the previous round's restart: the root booted again; the app
    // object made over revision 1 as an installation leaves it.
    bool prepare()
    {
        if (!pumpUntil([this] { return rootRuns() && !app::KolApp::instance(); })) return false;
        _kol.reset();
        _kol = std::make_shared<app::KolApp>();
        if (!benchharness::installRevisionOne(_service, _catalogueRoot, _kol->directoryBase())) return false;
        _kol->build()->load();
        return _kol->build()->isValid();
    }

    const benchharness::CatalogueServiceThread& _service;
    std::string _catalogueRoot;
    std::shared_ptr<application::core::HeadlessNativeStage> _native;
    std::unique_ptr<application::core::Boot> _boot;
    std::shared_ptr<app::KolApp> _kol;
    platform::Subscriptions _subscriptions;
    QImage _canvas;
    int _frames = 0;
    qint64 _drawNs = 0;
};

struct Figures {
    double median = 0;
    double min = 0;
    double max = 0;
};

Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qt(argc, argv);
    const int rounds = benchharness::roundsArgument(argc, argv, 5);
    const benchharness::LargeCatalogueFolder catalogue("bench_install_dialog", "install-dialog");
    if (!catalogue.isValid()) return 1;
    const std::string& catalogueRoot = catalogue.root();
    benchharness::CatalogueServiceThread service(catalogueRoot);

    platform::QtScheduler scheduler;
    testsupport::FakeRuntime runtime;
    runtime.setInstallDirectory(QCoreApplication::applicationDirPath().toStdString());
    runtime.setResolution(int(WIDTH), int(HEIGHT));
    screen::theme::registerThemeFonts();
    platform::net::HttpClient::Options options;
    options.extraCaCertificatesPem = {service.authorityPem};
    platform::net::HttpClient http(options);

    Shell shell(service, catalogueRoot);
    if (!shell.boot()) {
        std::fprintf(stderr, "bench_install_dialog: the screen root did not come up (build the "
                             "kol-theme-assets-generated target)\n");
        shell.close();
        return 1;
    }
    std::vector<double> without, with, drawing, frames, paired;
    for (int r = 0; r < rounds; ++r) {
        double alone = 0;
        for (bool dialog : {false, true}) {
            const Run run = shell.install(dialog);
            if (!run.ok) {
                std::fprintf(stderr, "bench_install_dialog: the installation failed in round %d\n", r + 1);
                shell.close();
                return 1;
            }
            std::printf("round %d %-14s %7.0f ms (%6.0f ms less the pauses), %4d frames drawn in %5.0f ms\n", r + 1,
                        dialog ? "with dialog:" : "without:", run.totalMs, run.totalMs - PAUSES_MS, run.frames,
                        run.drawMs);
            std::fflush(stdout);
            const double work = run.totalMs - PAUSES_MS;
            if (!dialog) {
                alone = work;
                without.push_back(work);
                continue;
            }
            with.push_back(work);
            drawing.push_back(run.drawMs);
            frames.push_back(run.frames);
            paired.push_back((work / alone - 1) * 100);
        }
    }
    shell.close();
    const Figures a = figures(without);
    const Figures b = figures(with);
    const Figures d = figures(drawing);
    const Figures f = figures(frames);
    const Figures p = figures(paired);
    const double slower = (b.median / a.median - 1) * 100;
    std::printf("less the pauses, %d rounds: without the dialog median %.0f ms (min %.0f, max %.0f); with the "
                "dialog median %.0f ms (min %.0f, max %.0f)\n",
                rounds, a.median, a.min, a.max, b.median, b.min, b.max);
    std::printf("with the dialog: %.0f frames drawn in %.0f ms (medians; draw min %.0f, max %.0f); each round's "
                "pair %+.1f %% (median; min %+.1f, max %+.1f)\n",
                f.median, d.median, d.min, d.max, p.median, p.min, p.max);
    std::printf("with the dialog %+.1f %% (goal: at most +5 %%)\n", slower);
    return slower <= 5 ? 0 : 3;
}
