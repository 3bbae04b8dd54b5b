/*
 * Boots the app's screen root for a test, records the intents it dispatches and offers helpers
 * that install a build, touch the stage and find popups. A derived test calls start() after
 * SetUp(), because start() puts the address of the service made there into the run configuration
 * and then creates the app object that the path and build helpers read. Time moves through one
 * shared stepping clock, which drive() and settle() use through the loop driver and the frame and
 * touch helpers advance directly. TearDown() unhooks the intent observer first and then takes the
 * objects apart.
 */
#pragma once

// The catalogue screens' world: the app's screen root booted headless over
// the theme's generated pictures, on the stepped manual clock, against the
// local catalogue service over TLS (the sample catalogue), with the app
// object. Every intent dispatched is recorded; the fixture stands in for the
// screen root's catalogue routes (the three dialogs pushed for their
// intents) and lets every other intent through to the root.

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelParameter.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/StyleProvider.h"
#include "platform/display/Sprite.h"
#include "screen/Dispatcher.h"
#include "screen/Intent.h"
#include "screen/popup/build/BuildInstallPopup.h"
#include "screen/popup/build/BuildPackagePopup.h"
#include "screen/popup/build/RemoveBuildPopup.h"
#include "screen/component/market/MarketSlider.h"
#include "screen/template/market/TemplateMarket.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"
#include "support/SteppingClock.h"
#include "support/catalogue/CatalogueService.h"
#include "support/catalogue/SampleCatalogue.h"
#include "support/install/CatalogueFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace markettest {

using testsupport::catalogue::CatalogueFault;
using testsupport::catalogue::CatalogueService;
using testsupport::catalogue::RequestKind;
using Strings = std::vector<std::string>;

// One dispatched intent: its type and its parameters as texts ("name=value",
// a list joined by commas).
struct RecordedIntent {
    std::string type;
    std::optional<std::string> source;
    Strings parameters;
    // Returns the text of the first parameter with that name, or nothing. The "=" is part of the
    // match, so "market" does not match "market-x=1". A list stays one joined text:
    // "packages-selected=a,b" gives the single entry "a,b".
    std::vector<std::string> values(const std::string& name) const
    {
        for (const auto& p : parameters) {
            if (p.rfind(name + "=", 0) == 0) return {p.substr(name.size() + 1)};
        }
        return {};
    }
};

// Turns a text or a list of texts into one string, so {"a", "b"} becomes "a,b". A parameter
// holding some other kind of value gives an empty string, and observe() then records it as
// "name=".
inline std::string text(const model::base::ModelParameter& p)
{
    if (const auto* s = std::get_if<std::string>(&p.value)) return *s;
    if (const auto* list = std::get_if<std::vector<std::string>>(&p.value)) {
        std::string joined;
        for (const auto& v : *list) joined += (joined.empty() ? "" : ",") + v;
        return joined;
    }
    return {};
}

// Reads the first parameter of that name as text. A missing model, missing parameters, an unknown
// name and a value that is not text all give nullopt, so callers need just one check.
inline std::optional<std::string> param(const screen::Intent& i, const std::string& name)
{
    const auto& m = i.model();
    if (!m || !m->parameters) return std::nullopt;
    auto found = m->parameters->getParam(name);
    if (found.empty()) return std::nullopt;
    if (const auto* s = found.front()->text()) return *s;
    return std::nullopt;
}

// The list counterpart of param(): a plain text under that name is not taken as a list of one item
// but gives nullopt.
inline std::optional<std::vector<std::string>> listParam(const screen::Intent& i, const std::string& name)
{
    const auto& m = i.model();
    if (!m || !m->parameters) return std::nullopt;
    auto found = m->parameters->getParam(name);
    if (found.empty()) return std::nullopt;
    if (const auto* list = std::get_if<std::vector<std::string>>(&found.front()->value)) return *list;
    return std::nullopt;
}

// Every descendant of a type, in tree order.
template <class T>
std::vector<std::shared_ptr<T>> findAll(const platform::display::DisplayObjectContainer& root)
{
    std::vector<std::shared_ptr<T>> out;
    // Goes depth first, with a parent listed ahead of its own descendants. A match that is itself
    // a container is still searched, so nested matches are found too; the root passed in is not
    // tested. The std::function is there so that the lambda can call itself by name.
    std::function<void(const platform::display::DisplayObjectContainer&)> walk = [&](const auto& c) {
        for (const auto& child : c.children()) {
            if (auto t = std::dynamic_pointer_cast<T>(child)) out.push_back(t);
            if (auto* sub = dynamic_cast<platform::display::DisplayObjectContainer*>(child.get())) walk(*sub);
        }
    };
    walk(root);
    return out;
}

class MarketFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static runs the registration once per process and keeps its result, so a failure
        // there fails the set-up of every later test in the same run as well.
        static const bool fonts = screen::theme::registerThemeFonts();
        ASSERT_TRUE(fonts);
        // Styles and UI defaults are process-wide, so they are reset here and again in TearDown()
        // to keep one test's settings out of the next.
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
        platform::ui::Defaults::setDpi(100);
        runtime.setInstallDirectory(KOL_THEME_INSTALL_DIR);
        runtime.setApplication("app.kol.test", "1.4.2");
        runtime.setSystemLanguage("en");
        catalogueRoot = tmp.filePath("catalogue").toStdString();
        testsupport::catalogue::writeSampleCatalogue(catalogueRoot,
                                                     testsupport::catalogue::testDataDirectory() + "/model");
        service = std::make_unique<CatalogueService>(catalogueRoot);
        service->listen();
        platform::net::HttpClient::Options options;
        // The client is given the certificate of the service's own authority, so the service has
        // to exist before the options are filled.
        options.extraCaCertificatesPem = {service->authorityPem()};
        client = std::make_unique<platform::net::HttpClient>(options);
        // The observer captures this fixture, so the one it replaces is kept and put back in
        // TearDown() before the fixture goes away.
        previousObserver = screen::Intent::setDispatchObserver([this](screen::Intent& i) { return observe(i); });
    }

    void TearDown() override
    {
        // Comes first so that intents dispatched while the objects below are disposed no longer
        // reach observe(), which could otherwise push popups onto a root that is being taken down.
        screen::Intent::setDispatchObserver(previousObserver);
        // A test that never called start() has no boot, app object or theme to dispose, hence the
        // checks.
        if (boot) boot->dispose();
        boot.reset();
        if (auto* k = app::KolApp::instance()) k->dispose();
        kol.reset();
        if (auto theme = screen::theme::VelmoTheme::current()) theme->dispose();
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
        testsupport::pumpPending();
    }

    // Boots the screen root on a stage of that size and makes the app object.
    void start(double width = 1024, double height = 768)
    {
        native = std::make_shared<application::core::HeadlessNativeStage>(width, height);
        runtime.setResolution(int(width), int(height));
        boot = std::make_unique<application::core::Boot>(native);
        // Run configuration and dispatcher factory are both in place before the resize and the
        // wait below. The API address leads to the local service, which SetUp() has already set
        // listening.
        boot->runConfig = platform::Value{
            {"application", {{"background-autoremove-disable", true}}},
            {"configuration", {{"debug", false}, {"custom", {{"app-api-url", service->apiUrl()}}}}},
            {"device", {{"family", "android"}, {"type", "tablet"}}}};
        // The fixture makes its own app object: the start-up sequence stands
        // in as an empty container.
        boot->ScreenDispatcher = [] {
            return std::make_shared<screen::Dispatcher>(application::core::Boot::PictureFactory{},
                                                        [] { return std::make_shared<platform::display::Sprite>(); });
        };
        native->resize(width, height);
        ASSERT_TRUE(drive([this] { return rootRuns(); }));
        makeApp();
    }

    // After a restart: the booted root again and a new app object, loaded,
    // as the start-up sequence makes it.
    void restarted()
    {
        // Waits for both conditions: the root alone could still be the one from before the
        // restart, and makeApp() must not create a second app object while the old one is
        // registered as the instance.
        ASSERT_TRUE(drive([this] { return rootRuns() && !app::KolApp::instance(); }));
        settle();
        makeApp();
    }

    void makeApp()
    {
        auto* application = application::core::Application::instance();
        application->addEventListener(application::core::Application::EVENT_RESTART,
                                      platform::makeListener([this](platform::Event&) { ++restarts; }));
        kol = std::make_shared<app::KolApp>();
        bool loaded = false;
        platform::Subscriptions loading;
        // The listener is attached before load() so that the event is caught even if it is
        // dispatched during the call. As with the other void helpers, a failed ASSERT leaves just
        // this function, and the caller goes on.
        loading.listen(*kol, app::KolApp::EVENT_LOAD_BUILD, [&](platform::Event&) { loaded = true; });
        kol->load();
        ASSERT_TRUE(drive([&] { return loaded; }));
    }

    // Safe to poll from the first moment of booting, since a missing application or dispatcher
    // simply counts as not running yet.
    bool rootRuns() const
    {
        auto* application = application::core::Application::instance();
        return application && application->dispatcher() && application->dispatcher()->state() == "run";
    }
    // The cast is unchecked and relies on the factory in start(), which makes a
    // screen::Dispatcher. Call it only once the root is running.
    screen::Dispatcher& root() const
    {
        return *std::static_pointer_cast<screen::Dispatcher>(application::core::Application::instance()->dispatcher());
    }
    platform::display::Stage& stage() const { return *native->displayStage(); }

    std::string base() const { return app::KolApp::instance()->directoryBase(); }
    std::string manifest() const { return base() + "/build-manifest.json"; }
    std::string buildDir() const { return base() + "/build"; }

    // A valid installed catalogue of that market and language, as an
    // installation leaves it (start file and manifest).
    void installed(const std::string& market = "de", const std::string& language = "deu", Strings hashes = {})
    {
        std::filesystem::create_directories(buildDir() + "/application/data");
        ASSERT_TRUE(platform::file::writeText(buildDir() + "/application/data/resources.xml", "<application/>").ok());
        // With no hashes given, the standard variant of the base installation for this market and
        // language is looked up in the served catalogue. Hashes passed by the caller are written
        // to the manifest unchanged.
        if (hashes.empty()) hashes = {hashOf("base-installation", "standard", market, language)};
        platform::Value json = {{"market", market}, {"language", language}, {"packages", hashes}};
        ASSERT_TRUE(platform::file::writeText(manifest(), platform::toJson(json)).ok());
        // The app object may already have read its build, so it loads again once both files are on
        // disk; the check below then confirms that this state is accepted as valid.
        app::KolApp::instance()->build()->load();
        ASSERT_TRUE(app::KolApp::instance()->build()->isValid());
    }

    // Looks in the service's current revision for the package's variant with that code. An empty
    // string means that the market and language, the package or the variant is not offered.
    std::string hashOf(const std::string& package, const std::string& variant, const std::string& market = "de",
                       const std::string& language = "deu") const
    {
        const auto& source = service->source();
        const auto* offer = source.revision(source.current)->offer(market, language);
        if (!offer || !offer->package(package)) return {};
        for (const auto& v : offer->package(package)->variants) {
            if (v.code == variant) return v.hash;
        }
        return {};
    }

    // The intents seen, and what the stand-in routes pushed.
    std::optional<bool> observe(screen::Intent& i)
    {
        RecordedIntent r;
        r.type = *i.model()->type;
        r.source = i.model()->source;
        if (i.model()->parameters) {
            for (const auto& p : i.model()->parameters->getParams())
                r.parameters.push_back(p->type.value_or("") + "=" + text(*p));
        }
        intents.push_back(r);
        if (!standInRoutes) return std::nullopt;
        if (r.type == "build-package-configurator") {
            auto market = param(i, "market");
            auto language = param(i, "language");
            auto* k = app::KolApp::instance();
            // Market and language are replaced as a pair: if the intent lacks either one, both
            // come from the valid installed build. Without such a build the intent is answered
            // with false and no popup appears.
            if ((!market || !language) && k && k->build() && k->build()->isValid()) {
                market = k->build()->market;
                language = k->build()->language;
            }
            if (!market || !language) return false;
            root().pushPopup(std::make_shared<screen::popup::BuildPackagePopup>(market, language));
            return true;
        }
        if (r.type == "build-package-installation") {
            auto market = param(i, "market");
            auto language = param(i, "language");
            auto hashes = listParam(i, "packages-selected");
            // An installation needs market, language and at least one hash; an empty list is
            // refused just like a missing one.
            if (!market || !language || !hashes || hashes->empty()) return false;
            root().pushPopup(std::make_shared<screen::popup::BuildInstallPopup>(market, language, hashes));
            return true;
        }
        if (r.type == "remove-build") {
            root().pushPopup(std::make_shared<screen::popup::RemoveBuildPopup>());
            return false;
        }
        if (r.type == "mode-toggle-preview") return false;
        return std::nullopt;
    }
    Strings intentTypes() const
    {
        Strings out;
        for (const auto& i : intents) out.push_back(i.type);
        return out;
    }

    // The market screen as the start-up sequence builds it (full stage),
    // once its slider is ready and every fade has ended.
    std::shared_ptr<screen::tmpl::TemplateMarket> readyMarketScreen()
    {
        auto t = std::make_shared<screen::tmpl::TemplateMarket>(stage().stageWidth(), stage().stageHeight());
        root().addChild(t);
        t->draw();
        t->start();
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. On a timeout
        // the screen is returned anyway, so a test should check slider() before relying on it.
        EXPECT_TRUE(drive([&] { return t->slider() && t->slider()->isReadySent() && !t->loader(); }));
        clock.advance(2000);
        return t;
    }

    // Gives null both when no popup is open and when the top one is of another type; popups
    // further down are not searched.
    template <class T>
    std::shared_ptr<T> topPopup() const
    {
        const auto& popups = root().popups();
        return popups.empty() ? nullptr : std::dynamic_pointer_cast<T>(popups.back());
    }

    bool drive(const std::function<bool()>& done, int limitMs = 60000) { return _loop.drive(done, limitMs); }
    void settle() { _loop.settle(); }

    void frames(double ms) { clock.advance(ms); }
    void frame() { clock.advance(platform::Scheduler::FRAME_MS); }

    // Holds the touch for 50 ms between begin and end, then runs one frame so that the effects are
    // in place when the call returns.
    void tap(QPointF at, int id = 1)
    {
        boot->touchProcessor()->touchBegan(id, at);
        clock.advance(50);
        boot->touchProcessor()->touchEnded(id, at);
        frame();
    }
    void tapOn(const platform::display::DisplayObject& object) { tap(object.getBounds(nullptr).center()); }
    // The device's Back key; answers whether its default action ran.
    bool back()
    {
        platform::KeyEvent key(platform::Key::Back);
        return runtime.dispatchKeyDown(key);
    }
    void drag(QPointF from, QPointF to, int steps = 8, int id = 3)
    {
        boot->touchProcessor()->touchBegan(id, from);
        for (int n = 1; n <= steps; ++n) {
            frame();
            // Each move is computed from the start point, so rounding does not add up and the last
            // one lands on the target. From x = 0 to x = 80 in 8 steps the moves go to 10, 20 and
            // so on up to 80, one frame apart.
            boot->touchProcessor()->touchMoved(id, from + (to - from) * (double(n) / steps));
        }
        frame();
        boot->touchProcessor()->touchEnded(id, to);
        frame();
    }

    // Members are destroyed in reverse order, so the clock outlives everything below it, including
    // the loop driver that was given a reference to it.
    testsupport::SteppingClock clock;
    testsupport::FakeRuntime runtime;
    QTemporaryDir tmp;
    std::string catalogueRoot;
    std::unique_ptr<CatalogueService> service;
    std::unique_ptr<platform::net::HttpClient> client;
    std::shared_ptr<application::core::HeadlessNativeStage> native;
    std::unique_ptr<application::core::Boot> boot;
    std::shared_ptr<app::KolApp> kol;
    screen::Intent::DispatchObserver previousObserver;
    // Grows for the whole test and is not cleared by the fixture, so it also holds the intents
    // dispatched during start().
    std::vector<RecordedIntent> intents;
    bool standInRoutes = true;
    int restarts = 0;

private:
    cataloguetest::LoopDriver _loop{clock};
};

} // namespace markettest
