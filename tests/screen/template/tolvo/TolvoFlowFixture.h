#pragma once

// The loyalty template opened through the screen navigator on the booted
// screen root, against the local loyalty service.

#include "model/resources/ModelNavigationItem.h"
#include "model/resources/ModelResources.h"
#include "platform/net/HttpTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"
#include "screen/component/navigation/ContextMenuButton.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/ScreenNavigator.h"
#include "screen/popup/tolvo/LoaderPopup.h"
#include "screen/template/tolvo/TemplateTolvo.h"
#include "screen/template/tolvo/TemplateTolvoHome.h"
#include "screen/template/tolvo/TemplateTolvoLogin.h"
#include "screen/template/tolvo/TolvoTemplateFixture.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvoscreen {

class TolvoFlowFixture : public TolvoTemplateFixture {
protected:
    using TemplateTolvo = screen::tmpl::tolvo::TemplateTolvo;
    std::shared_ptr<screen::navigator::ScreenNavigator> nav;

    void SetUp() override
    {
        TolvoTemplateFixture::SetUp();
        screen::tmpl::TemplateFactory::setConstructor(
            "ModelTemplateTolvo", [](const screen::tmpl::TemplateFactory::Model& m) {
                return std::make_shared<TemplateTolvo>(std::dynamic_pointer_cast<model::tmpl::ModelTemplateTolvo>(m));
            });
    }
    void TearDown() override
    {
        nav.reset();
        TolvoTemplateFixture::TearDown();
    }

    // The root with a navigator whose first template is ready.
    void boot(double width = 1024, double height = 768)
    {
        start(width, height);
        auto file = model::ModelParser::parseSource("application/data/resources.xml");
        auto resources = std::dynamic_pointer_cast<model::resources::ModelResources>(file);
        ASSERT_NE(resources, nullptr);
        nav = std::make_shared<screen::navigator::ScreenNavigator>(*resources->navigation);
        root()._onStartup(nav);
        ASSERT_TRUE(testsupport::pumpUntil([this] { return nav->contentHeight() > 0; }));
        if (auto first = lastMade()) first->sendReady();
        frames(600);
    }

    // A token of the demo device in the default token file, as an earlier
    // login left it.
    void storeDemoTokenFile()
    {
        // The programme reads its file once: once it exists, its own token.
        app::tolvo::TolvoToken own;
        app::tolvo::TolvoToken& t = kol->tolvo() ? *kol->tolvo()->token() : own;
        for (const auto& d : service->state().devices) {
            if (d.released) continue;
            t.deviceNumber = d.deviceKey;
            t.personalKey = d.personalKey;
            t.userId = d.userId;
            ASSERT_TRUE(t.store());
            return;
        }
    }
    static bool tokenFileExists() { return QFileInfo::exists(QString::fromStdString(app::tolvo::TolvoToken::defaultFile())); }

    std::shared_ptr<TemplateTolvo> make(const TemplateFileOptions& o = {}, const std::string& name = "loyalty.xml")
    {
        return std::make_shared<TemplateTolvo>(templateModel(o, name));
    }
    // Asks the navigator for the file by a "template" intent, as a link
    // does; answers the template it made (not yet shown).
    std::shared_ptr<TemplateTolvo> request(const TemplateFileOptions& o = {}, const std::string& name = "loyalty.xml")
    {
        templateModel(o, name);
        auto intent = std::make_shared<screen::Intent>(
            shelltest::intentModel("template", buildUrl("application/templates/" + name)));
        shelltest::Outcome outcome;
        outcome.watch(*intent);
        intent->dispatch();
        return std::dynamic_pointer_cast<TemplateTolvo>(outcome.made);
    }
    // The same, run until the template is shown.
    std::shared_ptr<TemplateTolvo> open(const TemplateFileOptions& o = {}, const std::string& name = "loyalty.xml")
    {
        auto t = request(o, name);
        if (t) settle(t);
        return t;
    }
    // Network replies (real time) and the manual clock (50 ms a step) in
    // turn, until done or 400 steps.
    bool runUntil(const std::function<bool()>& done)
    {
        for (int n = 0; n < 400; ++n) {
            if (testsupport::pumpUntil(done, 5)) return true;
            frames(50);
        }
        return done();
    }
    void settle(const std::shared_ptr<TemplateTolvo>& t)
    {
        runUntil([&] { return t->isReady() && !nav->inTransition() && root().popups().empty(); });
    }
    screen::popup::tolvo::LoaderPopup* loader() const
    {
        for (const auto& p : root().popups())
            if (auto* l = dynamic_cast<screen::popup::tolvo::LoaderPopup*>(p.get())) return l;
        return nullptr;
    }
    bool waitForErrorView()
    {
        return runUntil([&] { return loader() && loader()->view() == screen::popup::tolvo::LoaderPopup::VIEW_ERROR; });
    }
    void tapLoaderButton()
    {
        loader()->errorButton()->trigger();
    }
    std::shared_ptr<screen::tmpl::tolvo::TemplateTolvoHome> home(const TemplateTolvo& t) const
    {
        return std::dynamic_pointer_cast<screen::tmpl::tolvo::TemplateTolvoHome>(t.screen());
    }
    std::shared_ptr<screen::tmpl::tolvo::TemplateTolvoLogin> login(const TemplateTolvo& t) const
    {
        return std::dynamic_pointer_cast<screen::tmpl::tolvo::TemplateTolvoLogin>(t.screen());
    }
    // The loyalty buttons in the bar from the right: their keys.
    std::vector<std::string> barKeys() const
    {
        std::vector<std::pair<double, std::string>> placed;
        for (const char* key : {TemplateTolvo::KEY_LOGOUT, TemplateTolvo::KEY_DEVICE_INFO,
                                TemplateTolvo::KEY_REWARD_SHOP, TemplateTolvo::KEY_AGB, TemplateTolvo::KEY_INFORMATION}) {
            if (auto c = nav->contextMenu()->getControl(key)) placed.emplace_back(-c->x(), key);
        }
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> keys;
        for (auto& p : placed) keys.push_back(p.second);
        return keys;
    }
    std::string barLabel(const std::string& key) const
    {
        auto c = std::dynamic_pointer_cast<screen::component::navigation::ContextMenuButton>(
            nav->contextMenu()->getControl(key));
        return c && c->button() ? c->button()->label() : std::string();
    }
    void tapBar(const std::string& key)
    {
        auto c = std::dynamic_pointer_cast<screen::component::navigation::ContextMenuButton>(
            nav->contextMenu()->getControl(key));
        ASSERT_NE(c, nullptr) << key;
        c->button()->trigger();
    }
    // Logs in on the template's login screen with the demo account.
    void logInOn(TemplateTolvo& t)
    {
        auto l = login(t);
        ASSERT_NE(l, nullptr);
        l->inputUser()->setText(service->state().account.user);
        l->inputPassword()->setText(service->state().account.password);
        l->loginButton()->trigger();
        runUntil([&] { return home(t) && root().popups().empty(); });
    }
};

} // namespace tolvoscreen
