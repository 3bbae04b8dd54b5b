// How long the app takes to boot to its first screen, the wait every start
// costs (goal: under 500 ms each):
//
// - with an installed catalogue: from the application's start (the screen
//   root added to the stage) to the navigator's hand-over with both of its
//   bars built, split into theme (the root's theme loaded, the root
//   started), load (the start-up sequence to the app object's "e-l-b"),
//   update checks (the app and catalogue checks against the local catalogue
//   service, answering at once) and bars (hand-over to both bars built);
// - on a fresh storage: from the application's start to the market
//   screen's first "ready".
//
// The app boots headless over the theme's pictures the build drew next to
// this program, on the manual clock moved one display frame per turn of
// the event loop (so only real work counts), against the local catalogue
// service on 127.0.0.1. Medians of several boots.
#include "app/KolApp.h"
#include "app/Startup.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Subscriptions.h"
#include "platform/core/Value.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/DesktopRuntime.h"
#include "screen/Dispatcher.h"
#include "screen/navigator/ScreenNavigator.h"
#include "screen/theme/ThemeFonts.h"
#include "support/catalogue/CatalogueService.h"
#include "support/catalogue/SampleCatalogue.h"
#include "update/UpdateCheckers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::catalogue::CatalogueService;

// Points to the clock that lives in main. It must be set before the first pumpUntil, which uses it
// without a check.
platform::ManualClock* clock_ = nullptr;

// The limit is in real milliseconds, while the manual clock moves one frame per turn however long
// the turn took. The condition is tested before the limit, so a condition that already holds
// returns true without a turn, and one met in the last turn still counts.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        // The 1 ms cap stops a steady stream of events from holding up the clock. With nothing
        // pending the call returns at once, so waiting adds no idle time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        clock_->advance(platform::Scheduler::FRAME_MS);
    }
    return true;
}

// Each mark is the time in milliseconds since the boot event, not the length of a stage, and -1
// means not reached. Main subtracts neighbours to get the stages.
struct Marks {
    double theme = -1;
    double load = -1;
    double checks = -1;
    double bars = -1;
    double market = -1;
};

// One boot, timed from the application's start.
class TimedBoot {
public:
    TimedBoot(const std::string& apiUrl) : _apiUrl(apiUrl) {}

    // Listeners are attached in a chain, each inside the handler that first makes its source
    // available: boot, application, then the root's start-up. A link that is missing leaves the
    // later marks unset, the pump runs into its limit and the result is false. Use a new object
    // for each boot, since marks are not reset.
    bool run(bool expectCatalogue)
    {
        auto native = std::make_shared<application::core::HeadlessNativeStage>(1024, 768);
        application::core::Boot boot(native);
        boot.runConfig = platform::Value{
            {"application", {{"background-autoremove-disable", true}}},
            {"configuration", {{"debug", false}, {"custom", {{"app-api-url", _apiUrl}}}}},
            {"device", {{"family", "desktop"}, {"type", "tablet"}}}};
        // The picture is a plain one made in memory, so no picture file has to be read for it.
        boot.ScreenDispatcher = [] {
            return std::make_shared<screen::Dispatcher>([] {
                QImage image(400, 300, QImage::Format_RGB32);
                image.fill(Qt::darkCyan);
                return std::make_shared<platform::display::Image>(platform::display::Texture::fromImage(image));
            });
        };
        platform::Subscriptions subscriptions;
        std::shared_ptr<screen::navigator::ScreenNavigator> navigator;
        subscriptions.listen(boot, application::core::Boot::EVENT_BOOT, [&](platform::Event& e) {
            auto* const* app = e.dataAs<application::core::Application*>();
            if (!app || !*app) return;
            // Zero point of all marks. Building the stage and the Boot object comes earlier and is
            // not counted.
            _timer.start();
            // Copied out because app points into the event's data, which may be gone when the
            // inner handler runs. That handler captures the copy by value.
            application::core::Application* booted = *app;
            subscriptions.listen(*booted, application::core::Application::EVENT_START, [&, booted](platform::Event&) {
                _marks.theme = elapsed();
                // The cast is unchecked and relies on the factory above returning a
                // screen::Dispatcher.
                auto root = std::static_pointer_cast<screen::Dispatcher>(booted->dispatcher());
                if (auto* kol = app::KolApp::instance()) {
                    subscriptions.listen(*kol, app::KolApp::EVENT_LOAD_BUILD,
                                         [this](platform::Event&) { _marks.load = elapsed(); });
                }
                if (!root->startup()) return;
                subscriptions.listen(*root->startup(), app::Startup::EVENT_COMPLETE, [&, root](platform::Event&) {
                    _marks.checks = elapsed();
                    navigator = root->screenNavigatior();
                });
                subscriptions.listen(*root->startup(), app::Startup::EVENT_DISPOSE_SPLASH, [this](platform::Event&) {
                    // Only the first event counts; later ones find the mark already set.
                    if (_marks.market < 0) _marks.market = elapsed();
                });
            });
        });
        native->resize(1024, 768);
        bool ok = false;
        if (expectCatalogue) {
            // No event is awaited for the bars, so they are polled once per turn, and the mark is
            // exact to about one turn. The navigator stays null until the start-up has completed.
            ok = pumpUntil([&] { return navigator && navigator->contextMenu() && navigator->navigationRow(); });
            _marks.bars = elapsed();
        } else {
            ok = pumpUntil([&] { return _marks.market >= 0; });
        }
        // The listeners go first, because they refer to locals of this method and one of them
        // holds the root. The navigator is released before the boot is disposed of, and the last
        // call handles events still queued so that they do not fall into the next boot's time.
        subscriptions.clear();
        navigator.reset();
        boot.dispose();
        QCoreApplication::processEvents();
        return ok;
    }

    const Marks& marks() const { return _marks; }

private:
    double elapsed() const { return _timer.nsecsElapsed() / 1e6; }

    std::string _apiUrl;
    QElapsedTimer _timer;
    Marks _marks;
};

// With an even number of values this takes the upper of the two middle ones: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The model's German fixture catalogue as an installation of the revision
// served leaves it.
bool installCatalogue(const std::string& storage, const CatalogueService& service)
{
    namespace stdfs = std::filesystem;
    const std::string build = storage + "/build";
    // Clears out what an earlier boot left in the folder. The error code is set anew by the copy,
    // so the check after it sees the copy's outcome alone.
    std::error_code ec;
    stdfs::remove_all(build, ec);
    stdfs::create_directories(build);
    stdfs::copy(std::string(KOL_TEST_DATA_DIR) + "/model/catalogue-deu", build, stdfs::copy_options::recursive, ec);
    if (ec) return false;
    const auto& source = service.source();
    const auto* offer = source.revision(source.current)->offer("de", "deu");
    platform::Value hashes = platform::Value::array();
    // The files come from the fixture but the hashes come from the revision the service currently
    // offers, so the manifest agrees with what the update checks are told. A package that is
    // missing or has no variants makes the installation fail.
    for (const char* package : {"base-installation", "aquora", "linea", "documents"}) {
        const auto* p = offer->package(package);
        if (!p || p->variants.empty()) return false;
        hashes.push_back(p->variants.front().hash);
    }
    const platform::Value manifest = {{"market", "de"}, {"language", "deu"}, {"packages", hashes}};
    return platform::file::writeText(storage + "/build-manifest.json", platform::toJson(manifest)).ok();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed. A
    // value set by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qtApp(argc, argv);
    // Text that is not a number counts as 0 and is raised to 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    platform::ManualClock clock;
    clock_ = &clock;
    QTemporaryDir dir;
    const std::string storage = dir.filePath("storage").toStdString();
    const std::string catalogueRoot = dir.filePath("catalogue").toStdString();
    platform::DesktopRuntime::Options options;
    options.storageDirectory = storage;
    options.installDirectory = QCoreApplication::applicationDirPath().toStdString();
    platform::DesktopRuntime runtime(options);
    screen::theme::registerThemeFonts();
    update::UpdateCheckers::install();

    testsupport::catalogue::writeSampleCatalogue(catalogueRoot, std::string(KOL_TEST_DATA_DIR) + "/model");
    CatalogueService service(catalogueRoot);
    service.listen();
    platform::net::HttpClient::Options httpOptions;
    // The client is given the local service's own certificate authority, which the system's list
    // would not contain.
    httpOptions.extraCaCertificatesPem = {service.authorityPem()};
    platform::net::HttpClient http(httpOptions);

    std::vector<double> theme, load, checks, bars, total, market;
    for (int n = 0; n < runs; ++n) {
        // Done before every boot and outside the timed span, so each boot starts from the same
        // files.
        if (!installCatalogue(storage, service)) {
            std::fprintf(stderr, "the catalogue could not be installed\n");
            return 1;
        }
        TimedBoot timed(service.apiUrl());
        if (!timed.run(true)) {
            std::fprintf(stderr, "the boot with a catalogue did not reach the navigator\n");
            return 1;
        }
        const Marks& m = timed.marks();
        theme.push_back(m.theme);
        // Turns marks into stage lengths: marks of 30, 80, 95 and 130 ms give 30, 50, 15 and 35
        // ms, which add up to the total of 130.
        load.push_back(m.load - m.theme);
        checks.push_back(m.checks - m.load);
        bars.push_back(m.bars - m.checks);
        total.push_back(m.bars);
    }
    for (int n = 0; n < runs; ++n) {
        std::error_code ec;
        // The first pass removes the catalogue installed by the loop above, later passes whatever
        // the previous boot stored.
        std::filesystem::remove_all(storage, ec);
        TimedBoot timed(service.apiUrl());
        if (!timed.run(false)) {
            std::fprintf(stderr, "the boot on a fresh storage did not reach the market screen\n");
            return 1;
        }
        market.push_back(timed.marks().market);
    }
    std::printf("boot to the navigator with its bars (median of %d): %.1f ms\n", runs, median(total));
    // Each median is taken on its own and may come from a different run, so the four stages need
    // not add up to the total printed above.
    std::printf("  theme %.1f ms, load %.1f ms, update checks %.1f ms, bars %.1f ms\n", median(theme), median(load),
                median(checks), median(bars));
    std::printf("boot to the market screen's first \"ready\" on a fresh storage (median of %d): %.1f ms\n", runs,
                median(market));
    return 0;
}
