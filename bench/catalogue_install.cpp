// The catalogue installer updating a large catalogue from the local
// catalogue service: 20,000 files in 2,000 folders installed (revision 1),
// then the update to revision 2, which changes 5,000 files and deletes
// 1,000. Reports each step's time (the installer's 1000 ms pauses left
// out) and the longest stall of the UI thread, against the goals: removals
// and merge under 3 s together, no stall over 100 ms.
//
//   bench_catalogue_install [--rounds=N]   (3 rounds by default)
//
// The service runs on a thread of its own over TLS on 127.0.0.1, so that
// its work does not count as the app's; the app (application object, app
// object, installer) runs on this thread on Qt's event loop. A stall is the
// longest time a 1 ms timer on the UI thread could not run. Files go to a
// temporary folder (KOL_BENCH_DIR to choose where); KOL_BENCH_TRACE=1 prints
// every progress report with its time and when the longest stall ended.
// Built with the tests, whose catalogue service it uses.
#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "bench/harness/LargeCatalogue.h"
#include "platform/core/QtScheduler.h"
#include "platform/net/HttpClient.h"
#include "support/FakeRuntime.h"
#include "task/kol/BuildInstallTask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchharness::CatalogueServiceThread;
using task::kol::BuildInstallTask;

// The longest time a 1 ms timer on this thread could not run.
class StallMeter {
public:
    StallMeter()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const double now = static_cast<double>(_clock.nsecsElapsed()) / 1e6;
            if (_last >= 0 && now - _last > longest) {
                longest = now - _last;
                longestAt = now;
            }
            _last = now;
        });
    }
    void start()
    {
        longest = 0;
        _last = -1;
        _clock.start();
        _timer.start(1);
    }
    void stop() { _timer.stop(); }
    double longest = 0;
    // When the longest stall ended, in ms since start().
    double longestAt = 0;

private:
    QTimer _timer;
    QElapsedTimer _clock;
    double _last = -1;
};

struct Round {
    std::map<unsigned, double> stepMs;
    double stallMs = 0;
    bool ok = false;
};

Round runOnce(const CatalogueServiceThread& service, const std::string& catalogueRoot, const std::string& base)
{
    Round round;
    if (!benchharness::installRevisionOne(service, catalogueRoot, base)) return round;

    auto kol = std::make_shared<app::KolApp>();
    auto installer = application::task::Task::create<BuildInstallTask>("de", "deu", std::vector<std::string>{service.hashes[1]});
    QElapsedTimer clock;
    std::map<unsigned, std::pair<double, double>> spans;
    bool ended = false;
    // Each step runs from its first report to the first report of the next
    // one; the manifest step (reported as step 4 at 99 %) ends when the UI
    // thread is back in the event loop, before the pause that follows it.
    auto note = [&](unsigned step, double percent) {
        const double t = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const unsigned s = step == 4 && percent >= 99 ? 5 : step;
        if (s == 5 && percent >= 100) return;
        auto [it, fresh] = spans.try_emplace(s, t, t);
        if (!fresh) it->second.second = t;
        if (s > 1 && s < 5 && spans.count(s - 1)) spans[s - 1].second = std::max(spans[s - 1].second, it->second.first);
        if (s == 5 && percent < 100) {
            if (spans.count(4)) spans[4].second = std::max(spans[4].second, t);
            QTimer::singleShot(0, [&spans, &clock] {
                spans[5].second = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            });
        }
    };
    installer->addEventListener("update", platform::makeListener([&](platform::Event& e) {
                                    const auto* p = e.dataAs<BuildInstallTask::Progress>();
                                    if (p) note(p->step, p->percent);
                                    if (p && std::getenv("KOL_BENCH_TRACE"))
                                        std::printf("  %u %.2f at %.0f\n", p->step, p->percent, static_cast<double>(clock.nsecsElapsed()) / 1e6);
                                }));
    for (const char* type : {"complete", "error", BuildInstallTask::EVENT_ERROR_CRITICAL, BuildInstallTask::EVENT_ERROR_DISKSPACE}) {
        installer->addEventListener(type, platform::makeListener([&, type](platform::Event&) {
                                        round.ok = std::strcmp(type, "complete") == 0;
                                        if (!round.ok) std::fprintf(stderr, "bench_catalogue_install: %s\n", type);
                                        ended = true;
                                    }));
    }
    StallMeter stalls;
    stalls.start();
    clock.start();
    installer->run();
    while (!ended) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    stalls.stop();
    installer->kill();
    kol->dispose();
    for (const auto& [step, span] : spans) round.stepMs[step] = span.second - span.first;
    round.stallMs = stalls.longest;
    if (std::getenv("KOL_BENCH_TRACE")) std::printf("  longest stall ended at %.0f\n", stalls.longestAt);
    return round;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    const int rounds = benchharness::roundsArgument(argc, argv, 3);
    const benchharness::LargeCatalogueFolder catalogue("bench_catalogue_install", "catalogue");
    if (!catalogue.isValid()) return 1;
    const std::string& catalogueRoot = catalogue.root();
    CatalogueServiceThread service(catalogueRoot);

    platform::QtScheduler scheduler;
    testsupport::FakeRuntime runtime;
    platform::net::HttpClient::Options options;
    options.extraCaCertificatesPem = {service.authorityPem};
    platform::net::HttpClient http(options);
    application::core::Boot boot(std::make_shared<application::core::HeadlessNativeStage>(1024, 768));
    boot.runConfig = platform::Value{{"application", platform::Value::object()},
                                     {"configuration", {{"debug", false}, {"custom", {{"app-api-url", service.apiUrl}}}}},
                                     {"device", {{"family", "android"}, {"type", "tablet"}}}};
    QElapsedTimer waitBoot;
    waitBoot.start();
    while (!application::core::Application::instance() && waitBoot.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (!application::core::Application::instance()) {
        std::fprintf(stderr, "bench_catalogue_install: the application did not boot\n");
        return 1;
    }
    // The app object's base folder: the public one on Android.
    const auto& device = *application::core::Application::instance()->device();
    const std::string base = device.isAndroid() ? device.publicDirectory : device.storageDirectory;

    const char* names[] = {"", "request", "download", "removals", "merge", "manifest"};
    std::vector<Round> results;
    for (int r = 0; r < rounds; ++r) {
        Round round = runOnce(service, catalogueRoot, base);
        if (!round.ok) {
            std::fprintf(stderr, "bench_catalogue_install: the update failed in round %d\n", r + 1);
            return 1;
        }
        std::printf("round %d:", r + 1);
        for (unsigned s = 1; s <= 5; ++s) std::printf("  %s %.0f ms", names[s], round.stepMs[s]);
        std::printf("  | longest stall %.1f ms\n", round.stallMs);
        std::fflush(stdout);
        results.push_back(std::move(round));
    }
    auto median = [&](auto get) {
        std::vector<double> v;
        for (const auto& r : results) v.push_back(get(r));
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double removalsAndMerge = median([](const Round& r) { return r.stepMs.at(3) + r.stepMs.at(4); });
    const double stall = median([](const Round& r) { return r.stallMs; });
    std::printf("median of %d rounds: removals and merge %.0f ms (goal: under 3000), longest stall %.1f ms (goal: at most 100)\n",
                rounds, removalsAndMerge, stall);
    boot.dispose();
    return removalsAndMerge < 3000 && stall <= 100 ? 0 : 3;
}
