/*
 * Gives screen tests a running app they drive by hand. SetUp replaces process-wide state, such as
 * style defaults and the constructors in the template factory, and TearDown puts it back, so tests
 * do not leak into one another. In between, a test calls start() once per SetUp, then moves time
 * with frames() and sends input with tap() or back(). Templates made by the factory are probes
 * that count the calls they receive, and the fixture remembers them without owning them. Helpers
 * that use the root, the stage or the build folder need start() first.
 */
#pragma once

// The app's screen root booted headless: the fake runtime with the theme's
// generated pictures as its install directory, the manual clock, the entry
// object over a headless native stage, the app object over a copy of the
// model's fixture catalogue, and template classes of the tests' own in the
// factory's rows.

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "model/ModelParser.h"
#include "model/base/ThemeScale.h"
#include "model/template/ModelTemplateBase.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/display/TouchProcessor.h"
#include "platform/file/FilePath.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/StyleProvider.h"
#include "screen/Dispatcher.h"
#include "screen/Intent.h"
#include "screen/template/TemplateBase.h"
#include "screen/template/TemplateFactory.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

// A template whose "ready" the test sends.
class ProbeTemplate : public screen::tmpl::TemplateBase {
public:
    ProbeTemplate(std::shared_ptr<model::tmpl::ModelTemplateBase> model, bool announcesReady)
        : TemplateBase(std::move(model))
    {
        // Left alone when false, so the template does not declare a ready state of its own.
        if (announcesReady) setDispatchesReadyState(true);
    }
    void sendReady() { dispatchEventWith(EVENT_READY); }
    void draw() override { ++draws; }
    void start() override
    {
        // Asked before the base class starts, because that call may change the answer. A start on
        // a template that is not startable is passed on but not counted.
        if (_isStartable()) ++starts;
        TemplateBase::start();
    }
    void unloadCondemnableContents() override { ++unloads; }
    void dispose() override
    {
        // Counts calls, not completed disposals, so a second dispose shows up as 2.
        ++disposals;
        TemplateBase::dispose();
    }
    std::string source() const
    {
        // A missing model and a missing source both give an empty text.
        return getModelBase() && getModelBase()->source ? *getModelBase()->source : std::string();
    }

    int draws = 0;
    int starts = 0;
    int unloads = 0;
    int disposals = 0;
};

// Records the outcome events of an intent.
struct Outcome {
    std::vector<std::string> events;
    std::shared_ptr<platform::display::DisplayObject> made;
    // The listeners hold a pointer to this object, so it has to stay in place for as long as the
    // intent can send events. One Outcome can watch several intents; their events land in the same
    // list.
    void watch(screen::Intent& intent)
    {
        for (const char* type : {screen::Intent::EVENT_SUCCESS, screen::Intent::EVENT_ERROR}) {
            intent.addEventListener(type, platform::makeListener([this](platform::Event& e) {
                events.push_back(e.type());
                // Null when the event carries no display object; `made` then keeps its earlier
                // value.
                if (auto* obj = e.dataAs<std::shared_ptr<platform::display::DisplayObject>>()) made = *obj;
            }));
        }
    }
};

// Without a second argument the source is missing, which is not the same as an empty text.
inline std::shared_ptr<model::base::ModelIntent> intentModel(std::string type, std::optional<std::string> source = {})
{
    auto m = std::make_shared<model::base::ModelIntent>();
    m->linkage = "default";
    m->type = std::move(type);
    m->source = std::move(source);
    return m;
}

// Makes the folders on the way and replaces an existing file. Binary mode keeps the bytes as
// given, which the media heads need, and the temporary stream is closed at the end of the
// statement, so the file is complete on return.
inline void writeText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void writePicture(const std::string& path, int width, int height, QRgb color)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    image.save(QString::fromStdString(path), "PNG");
}

class ShellFixture : public ::testing::Test {
protected:
    using Template = std::shared_ptr<ProbeTemplate>;

    testsupport::FakeRuntime runtime;
    platform::ManualClock clock;
    std::shared_ptr<application::core::HeadlessNativeStage> native;
    std::unique_ptr<application::core::Boot> boot;
    std::shared_ptr<app::KolApp> kol;
    // The run configuration's custom settings the next start() boots with.
    platform::Value custom = platform::Value::object();
    // Whether templates made by the factory announce "ready".
    bool templatesAnnounceReady = true;
    // Weak, so that the fixture does not keep a template alive that the screen has dropped.
    std::vector<std::weak_ptr<ProbeTemplate>> made;
    std::vector<screen::tmpl::TemplateFactory::Constructor> savedRows;

    void SetUp() override
    {
        // Static, so the fonts are registered once per process and not again for each test.
        static const bool fonts = screen::theme::registerThemeFonts();
        ASSERT_TRUE(fonts);
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
        platform::ui::Defaults::setDpi(100);
        runtime.setInstallDirectory(KOL_THEME_INSTALL_DIR);
        for (auto& row : screen::tmpl::TemplateFactory::table()) {
            // Saved for each row, also for those skipped below, because TearDown matches saved
            // constructors to rows by index.
            savedRows.push_back(row.construct);
            // These three rows keep their own constructors, so their templates are not probes and
            // do not appear in `made`.
            const bool placeholder = row.name == "ModelTemplateOrderTracking" ||
                                     row.name == "ModelTemplateAvailabilityCheck" || row.name == "ModelTemplateNotepad";
            if (placeholder) continue;
            // Reads templatesAnnounceReady when a template is made, so a test can change it
            // between two templates. The function captures the fixture, which is why the table
            // must be restored before the fixture goes.
            row.construct = [this](const screen::tmpl::TemplateFactory::Model& m) {
                auto t = std::make_shared<ProbeTemplate>(m, templatesAnnounceReady);
                made.push_back(t);
                return t;
            };
        }
    }

    void TearDown() override
    {
        // The boot object goes first, while the app object and the theme still exist. What it
        // leaves behind is then looked up through the instances and disposed.
        if (boot) boot->dispose();
        boot.reset();
        kol.reset();
        if (auto* k = app::KolApp::instance()) k->dispose();
        if (auto theme = screen::theme::VelmoTheme::current()) theme->dispose();
        auto& rows = screen::tmpl::TemplateFactory::table();
        // Takes the saved rows from the front. If a test calls SetUp again, more rows are
        // appended, but the first ones are still the original constructors.
        for (std::size_t n = 0; n < rows.size() && n < savedRows.size(); ++n) rows[n].construct = savedRows[n];
        model::ModelParser::setBase(std::nullopt);
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
    }

    // Boots the app's screen root on a stage of that size and waits until it
    // runs; with `catalogue`, the app object over the fixture catalogue.
    void start(double width = 1024, double height = 768, const char* family = "desktop", bool catalogue = true)
    {
        native = std::make_shared<application::core::HeadlessNativeStage>(width, height);
        runtime.setResolution(int(width), int(height));
        boot = std::make_unique<application::core::Boot>(native);
        // The settings are read from `custom` here, so a test has to fill it before start().
        boot->runConfig = platform::Value{{"application", {{"background-autoremove-disable", true}}},
                                          {"configuration", {{"debug", false}, {"custom", custom}}},
                                          {"device", {{"family", family}, {"type", "tablet"}}}};
        boot->ScreenDispatcher = [] { return std::make_shared<screen::Dispatcher>(splashPicture()); };
        // Sent after the configuration and the root's factory are in place, so that whatever the
        // boot does on a resize finds both.
        native->resize(width, height);
        // A failed assertion leaves start() but not the calling test, which goes on.
        ASSERT_TRUE(testsupport::pumpUntil([this] { return root().state() == "run"; }));
        // Without the catalogue, `kol` stays null, and buildPath and buildUrl must not be used.
        if (catalogue) {
            kol = std::make_shared<app::KolApp>();
            copyCatalogue();
        }
    }

    static application::core::Boot::PictureFactory splashPicture()
    {
        return [] {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            return std::make_shared<platform::display::Image>(platform::display::Texture::fromImage(image));
        };
    }

    // The model's fixture catalogue, copied into the app object's build folder.
    void copyCatalogue()
    {
        const QString from = QString(KOL_TEST_DATA_DIR) + "/model/catalogue-deu";
        const QString to = QString::fromStdString(kol->directoryBuild());
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The part after `from` keeps its leading slash: a file at from/application/a.xml goes
            // to to/application/a.xml.
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
        // Parsing now resolves against the copied build folder; TearDown clears this base again.
        model::ModelParser::setBase(kol->directoryBuild());
    }

    std::string buildPath(const std::string& relative) const
    {
        return platform::file::resolve(kol->directoryBuild(), relative);
    }
    std::string buildUrl(const std::string& relative) const { return platform::file::toUrl(buildPath(relative)); }

    screen::Dispatcher& root() const
    {
        // The cast is unchecked and relies on start() having installed a screen::Dispatcher as the
        // root.
        return *std::static_pointer_cast<screen::Dispatcher>(application::core::Application::instance()->dispatcher());
    }
    platform::display::Stage& stage() const { return *native->displayStage(); }

    void frames(double ms) { clock.advance(ms); }
    void frame() { clock.advance(platform::Scheduler::FRAME_MS); }

    void tap(QPointF at, int id = 1)
    {
        // Press and release share the id, so they count as one finger, with 50 ms between them.
        // The frame at the end lets the app act on the release before the test looks at the
        // result.
        boot->touchProcessor()->touchBegan(id, at);
        clock.advance(50);
        boot->touchProcessor()->touchEnded(id, at);
        frame();
    }
    void tapOn(const platform::display::DisplayObject& object)
    {
        const QRectF r = object.getBounds(nullptr);
        tap(r.center());
    }
    // The device's Back key; answers whether its default action ran.
    bool back()
    {
        platform::KeyEvent key(platform::Key::Back);
        return runtime.dispatchKeyDown(key);
    }

    std::shared_ptr<ProbeTemplate> lastMade() const
    {
        // Null when no probe was made, and also when the last one has already been destroyed.
        return made.empty() ? nullptr : made.back().lock();
    }
};

} // namespace shelltest
