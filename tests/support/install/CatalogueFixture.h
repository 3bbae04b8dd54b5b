#pragma once

// The catalogue tests' world: the sample catalogue served by the local
// catalogue service over TLS on 127.0.0.1, an HTTP client that trusts the
// service's authority, a booted application (run configuration pointing
// at the service) on the manual clock, and the app object over the fake
// runtime's storage.

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "application/task/Task.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"
#include "support/SteppingClock.h"
#include "support/catalogue/CatalogueService.h"
#include "support/catalogue/SampleCatalogue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cataloguetest {

using testsupport::catalogue::CatalogueFault;
using testsupport::catalogue::CatalogueService;
using testsupport::catalogue::RequestKind;
using platform::Value;

// The manual clock, moved on by the tests' driver only while the UI thread
// has nothing to do, one due item at a time.
using QuietClock = testsupport::SteppingClock;

// Every event of a task, in order, with its payload.
struct TaskEvents {
    struct Entry {
        std::string type;
        std::any data;
    };
    std::vector<Entry> entries;
    platform::Listener listener = platform::makeListener([this](platform::Event& e) {
        entries.push_back({e.type(), e.data()});
    });

    void attach(application::task::Task& task, std::initializer_list<const char*> types = {"run", "update", "error",
                                                                                           "stop", "complete"})
    {
        for (const char* t : types) task.addEventListener(t, listener);
    }
    std::vector<std::string> types(bool withUpdates = false) const
    {
        std::vector<std::string> out;
        for (const auto& e : entries) {
            if (withUpdates || e.type != "update") out.push_back(e.type);
        }
        return out;
    }
    bool has(const std::string& type) const
    {
        for (const auto& e : entries) {
            if (e.type == type) return true;
        }
        return false;
    }
    template <class T>
    const T* last(const std::string& type) const
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->type == type) return std::any_cast<T>(&it->data);
        }
        return nullptr;
    }
    // The payload of the last event of the type, or nullptr.
    const std::any* dataOf(const std::string& type) const
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->type == type) return &it->data;
        }
        return nullptr;
    }
    bool ended() const { return has("complete") || has("error"); }
};

// Counts the events the UI thread delivers, but those to the objects named.
class EventCount : public QObject {
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int seen = 0;
    std::vector<const QObject*> ignored;

protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        if (std::find(ignored.begin(), ignored.end(), watched) == ignored.end()) ++seen;
        return false;
    }
};

// Runs the UI thread's event loop for tests on the stepped manual clock.
class LoopDriver {
public:
    explicit LoopDriver(QuietClock& clock) : _clock(clock) {}

    // Runs the event loop until `done`; whenever the UI thread had nothing
    // to do for a few short waits, the clock moves on to the next item due
    // within 2500 ms (the installer's pauses, the downloader's retries, the
    // service provider's polls, display frames), so that transfers in flight
    // never reach their inactivity time-out.
    bool drive(const std::function<bool()>& done, int limitMs = 60000)
    {
        QDeadlineTimer deadline(limitMs);
        int quiet = 0;
        while (!done()) {
            if (deadline.hasExpired()) return done();
            quiet = waitOnce() ? 0 : quiet + 1;
            if (quiet >= 3) {
                _clock.advanceIfDueWithin(2500);
                quiet = 0;
            }
        }
        return true;
    }

    // Runs the loop until nothing has happened for a few short waits,
    // without moving the clock.
    void settle()
    {
        QDeadlineTimer deadline(10000);
        int quiet = 0;
        while (quiet < 4 && !deadline.hasExpired()) quiet = waitOnce() ? 0 : quiet + 1;
    }

    // Lets the event loop run for up to 5 ms; whether anything but the wait
    // itself was delivered.
    bool waitOnce()
    {
        QCoreApplication::sendPostedEvents();
        const int before = _events.seen;
        QEventLoop loop;
        QTimer wake;
        wake.setSingleShot(true);
        QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
        _events.ignored = {&loop, &wake};
        wake.start(5);
        loop.exec();
        _events.ignored.clear();
        QCoreApplication::sendPostedEvents();
        return _events.seen != before;
    }

private:
    QuietClock& _clock;
    EventCount _events;
};

class CatalogueFixture : public testing::Test {
protected:
    CatalogueFixture() : CatalogueFixture(std::string()) {}
    // Serves the catalogue folder at `servedRoot` (left as it is) instead of
    // the sample catalogue.
    explicit CatalogueFixture(const std::string& servedRoot)
    {
        clock.setRendering(false);
        runtime.setResolution(1024, 768);
        runtime.setApplication("app.kol.test", "1.4.2");
        runtime.setSystemLanguage("de");
        runtime.setCapabilities("DP=264");
        catalogueRoot = servedRoot;
        if (catalogueRoot.empty()) {
            catalogueRoot = tmp.filePath("catalogue").toStdString();
            testsupport::catalogue::writeSampleCatalogue(catalogueRoot,
                                                         testsupport::catalogue::testDataDirectory() + "/model");
        }
        service = std::make_unique<CatalogueService>(catalogueRoot);
        service->listen();
        platform::net::HttpClient::Options options;
        options.extraCaCertificatesPem = {service->authorityPem()};
        client = std::make_unique<platform::net::HttpClient>(options);

        boot = std::make_unique<application::core::Boot>(native);
        boot->runConfig = Value{{"application", Value::object()},
                                {"configuration", {{"debug", false}, {"custom", {{"app-api-url", service->apiUrl()}}}}},
                                {"device", {{"family", "android"}, {"type", "tablet"}}}};
        clock.advance(1000);
        makeKolApp();
    }

    ~CatalogueFixture() override
    {
        if (kolApp) kolApp->dispose();
        kolApp.reset();
        if (boot) boot->dispose();
        boot.reset();
        testsupport::pumpPending();
    }

    // A new app object on the same storage, as after a restart.
    void makeKolApp()
    {
        if (kolApp) kolApp->dispose();
        kolApp = std::make_shared<app::KolApp>();
    }

    app::KolApp& kol() const { return *kolApp; }
    application::core::Application& application() const { return *application::core::Application::instance(); }

    std::string base() const { return kolApp->directoryBase(); }
    std::string buildDir() const { return base() + "/build"; }
    std::string tempDir() const { return base() + "/temp"; }
    std::string manifest() const { return base() + "/build-manifest.json"; }

    bool drive(const std::function<bool()>& done, int limitMs = 60000) { return _loop.drive(done, limitMs); }
    void settle() { _loop.settle(); }
    bool waitOnce() { return _loop.waitOnce(); }

    // The hashes of the variants of the current revision, by
    // "<package>/<variant>".
    std::string hashOf(const std::string& package, const std::string& variant, const std::string& market = "de",
                       const std::string& language = "deu", std::string revision = {}) const
    {
        const auto& source = service->source();
        if (revision.empty()) revision = source.current;
        const auto* offer = source.revision(revision)->offer(market, language);
        for (const auto& v : offer->package(package)->variants) {
            if (v.code == variant) return v.hash;
        }
        return {};
    }

    // A catalogue on disk and in the manifest as an installation would leave it.
    void writeManifest(const std::string& market, const std::string& language, const std::vector<std::string>& hashes)
    {
        Value json = {{"market", market}, {"language", language}, {"packages", hashes}};
        ASSERT_TRUE(platform::file::writeText(manifest(), platform::toJson(json)).ok());
        kol().build()->load();
    }
    void writeStartFile()
    {
        std::filesystem::create_directories(buildDir() + "/application/data");
        ASSERT_TRUE(platform::file::writeText(buildDir() + "/application/data/resources.xml", "<application/>").ok());
    }

    QuietClock clock;
    testsupport::FakeRuntime runtime;
    QTemporaryDir tmp;
    std::string catalogueRoot;
    std::unique_ptr<CatalogueService> service;
    std::unique_ptr<platform::net::HttpClient> client;
    std::shared_ptr<application::core::HeadlessNativeStage> native =
        std::make_shared<application::core::HeadlessNativeStage>(1024, 768);
    std::unique_ptr<application::core::Boot> boot;
    std::shared_ptr<app::KolApp> kolApp;

private:
    LoopDriver _loop{clock};
};

} // namespace cataloguetest
