#pragma once

// The app booted as on the device, headless: the app's screen root with its
// splash and its start-up sequence over the catalogue tests' world (the local
// catalogue service on 127.0.0.1, the manual clock), the theme's generated
// pictures, the update checkers of the update folder, and template classes of
// the tests' own in the factory's rows, so that a navigator shows something.

#include "app/KolApp.h"
#include "app/Startup.h"
#include "application/core/Application.h"
#include "application/service/ServiceProvider.h"
#include "model/ModelParser.h"
#include "model/base/ThemeScale.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/file/FaultInjector.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/PopUpManager.h"
#include "platform/ui/StyleProvider.h"
#include "screen/Dispatcher.h"
#include "screen/navigator/ScreenNavigator.h"
#include "screen/template/TemplateBase.h"
#include "screen/template/TemplateFactory.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"
#include "support/install/CatalogueFixture.h"
#include "update/UpdateCheckers.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace startuptest {

// A template the navigator shows at once.
class ShownTemplate final : public screen::tmpl::TemplateBase {
public:
    using TemplateBase::TemplateBase;
};

class StartupFixture : public cataloguetest::CatalogueFixture {
protected:
    StartupFixture() : StartupFixture(std::string()) {}
    // Serves the catalogue folder at `servedRoot` instead of the sample
    // catalogue (an empty one: the sample).
    explicit StartupFixture(const std::string& servedRoot) : CatalogueFixture(servedRoot)
    {
        static const bool fonts = screen::theme::registerThemeFonts();
        EXPECT_TRUE(fonts);
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
        platform::ui::Defaults::setDpi(100);
        runtime.setInstallDirectory(KOL_THEME_INSTALL_DIR);
        // The sequence makes the app object of every boot.
        _base = kolApp->directoryBase();
        kolApp->dispose();
        kolApp.reset();
        update::UpdateCheckers::install();
        for (auto& row : screen::tmpl::TemplateFactory::table()) {
            _savedRows.push_back(row.construct);
            row.construct = [](const auto& m) { return std::make_shared<ShownTemplate>(m); };
        }
    }

    ~StartupFixture() override
    {
        if (boot) boot->dispose();
        boot.reset();
        useAppTemplates();
        app::KolApp::setUpdateCheckers({});
        model::ModelParser::setBase(std::nullopt);
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
    }

    // Every template row makes the app's own class again, as in the app.
    void useAppTemplates()
    {
        auto& rows = screen::tmpl::TemplateFactory::table();
        for (std::size_t n = 0; n < rows.size() && n < _savedRows.size(); ++n) rows[n].construct = _savedRows[n];
    }

    // The catalogue base of the app object (the public folder on Android).
    std::string appBase() const { return _base; }
    std::string appBuild() const { return _base + "/build"; }

    // The model's German fixture catalogue installed with the current
    // revision's hashes, so the catalogue check finds nothing new.
    void installCatalogue()
    {
        namespace stdfs = std::filesystem;
        stdfs::create_directories(appBuild());
        stdfs::copy(std::string(KOL_TEST_DATA_DIR) + "/model/catalogue-deu", appBuild(),
                    stdfs::copy_options::recursive | stdfs::copy_options::overwrite_existing);
        const platform::Value json = {{"market", "de"},
                                      {"language", "deu"},
                                      {"packages",
                                       {hashOf("base-installation", "standard"), hashOf("aquora", "sd"),
                                        hashOf("linea", "standard"), hashOf("documents", "standard")}}};
        ASSERT_TRUE(platform::file::writeText(_base + "/build-manifest.json", platform::toJson(json)).ok());
    }

    // Boots the app's screen root and waits until it runs (its sequence is
    // then on the stage). `apiUrl` replaces the service's address.
    void bootApp(const std::string& family = "android", std::optional<std::string> apiUrl = std::nullopt)
    {
        boot->runConfig =
            platform::Value{{"application", {{"background-autoremove-disable", true}}},
                            {"configuration",
                             {{"debug", false}, {"custom", {{"app-api-url", apiUrl ? *apiUrl : service->apiUrl()}}}}},
                            {"device", {{"family", family}, {"type", "tablet"}}}};
        boot->ScreenDispatcher = [] { return std::make_shared<screen::Dispatcher>(splashPicture()); };
        // The reboot happens in the next turn: until then the old root runs.
        const screen::Dispatcher* before = root();
        boot->reboot();
        ASSERT_TRUE(drive([this, before] { return root() && root() != before && root()->state() == "run"; }));
    }

    static application::core::Boot::PictureFactory splashPicture()
    {
        return [] {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            return std::make_shared<platform::display::Image>(platform::display::Texture::fromImage(image));
        };
    }

    // The running boot's screen root, or none.
    screen::Dispatcher* root() const
    {
        auto* application = application::core::Application::instance();
        if (!application || !application->dispatcher()) return nullptr;
        return dynamic_cast<screen::Dispatcher*>(application->dispatcher().get());
    }
    std::shared_ptr<app::Startup> startup() const
    {
        return root() ? std::dynamic_pointer_cast<app::Startup>(root()->startup()) : nullptr;
    }
    platform::display::Stage& stage() const { return *native->displayStage(); }
    // The dialog on top of the stage's pop-up layer, or none.
    template <class T = platform::display::DisplayObject>
    T* topDialog() const
    {
        return dynamic_cast<T*>(platform::ui::PopUpManager::forStage(stage()).topPopUp());
    }
    // The services the application's provider holds of one class.
    template <class T>
    int servicesOf() const
    {
        auto* application = application::core::Application::instance();
        if (!application || !application->serviceProvider()) return 0;
        int n = 0;
        for (const auto& s : application->serviceProvider()->services()) n += std::dynamic_pointer_cast<T>(s) ? 1 : 0;
        return n;
    }

private:
    std::string _base;
    std::vector<screen::tmpl::TemplateFactory::Constructor> _savedRows;
};

} // namespace startuptest
