/*
 * Puts a logged-in user's home on the stage and gives tests the means to book codes and wait for
 * results. The order is logIn, then build, then an action, then runUntil or historyLoaded, since
 * answers arrive while events are pumped and frames run. TearDown removes the home before the base
 * fixture dismantles the rest.
 */
#pragma once

// The loyalty home of a logged-in demo user, on the stage of the booted
// screen root, over the local loyalty service.

#include "app/tolvo/TolvoUser.h"
#include "platform/ui/Button.h"
#include "screen/component/keyboard/SoftKeyboard.h"
#include "screen/component/keyboard/SoftKeyboardTriggerInput.h"
#include "screen/popup/tolvo/BookingPopup.h"
#include "screen/template/tolvo/TemplateTolvoHome.h"
#include "screen/template/tolvo/TolvoTemplateFixture.h"
#include "screen/template/tolvo/home/TolvoHistoryList.h"
#include "screen/template/tolvo/home/TolvoPointChart.h"

#include <functional>
#include <memory>

namespace tolvoscreen {

class TolvoHomeFixture : public TolvoTemplateFixture {
protected:
    // The template base the home is built on; TearDown lets go of it after the home.
    std::shared_ptr<screen::tmpl::TemplateBase> owner;
    std::shared_ptr<screen::tmpl::tolvo::TemplateTolvoHome> home;
    // Counts the home's close events over the whole test; build does not reset it.
    int closes = 0;

    void TearDown() override
    {
        // A test may already have removed its home, hence the check. The keyboards are disposed
        // after the home, which may have one open, and before the base class tears down.
        if (home) home->removeFromParent(true);
        home.reset();
        owner.reset();
        screen::component::keyboard::SoftKeyboard::disposeAll();
        TolvoTemplateFixture::TearDown();
    }

    // The demo user with this balance (and informations), logged in.
    void logIn(std::int64_t balance = 0, platform::Value information = platform::Value())
    {
        storeDemoToken();
        const auto& a = service->state().account;
        platform::Value account{{"nameFirst", a.firstName}, {"nameLast", a.lastName}, {"company", a.company},
                                {"tolvoBalance", balance}};
        // Without information the key is left out of the account altogether instead of being sent
        // as null.
        if (!information.is_null()) account["tolvoInformation"] = information;
        tolvo().setUser(std::make_shared<app::tolvo::TolvoUser>(account));
    }
    void build(const TemplateFileOptions& o = {}, double width = 1024, double height = 728)
    {
        owner = std::make_shared<screen::tmpl::TemplateBase>(templateModel(o));
        home = std::make_shared<screen::tmpl::tolvo::TemplateTolvoHome>(owner, width, height, NONE_SCALE());
        // Aligns the home with the bottom of a stage 768 high: the default height of 728 leaves 40
        // free at the top.
        home->setY(768 - height);
        home->addEventListener(screen::tmpl::tolvo::TemplateTolvoHome::EVENT_CLOSE,
                               platform::makeListener([this](platform::Event&) { ++closes; }));
        stage().addChild(home);
    }
    static double NONE_SCALE() { return screen::tmpl::TemplateBase::NONE; }

    bool runUntil(const std::function<bool()>& done)
    {
        // Each round pumps events and then runs frames, because some conditions need an answer and
        // others an animation. The rounds are limited, so a condition that never holds returns
        // false instead of hanging the test.
        for (int n = 0; n < 400; ++n) {
            if (testsupport::pumpUntil(done, 5)) return true;
            frames(50);
        }
        return done();
    }
    screen::tmpl::tolvo::TolvoHistoryList& history() const { return *home->historyList(); }
    // True at once when no load is running, so it must follow the step that starts one.
    bool historyLoaded() { return runUntil([&] { return !history().isLoading(); }); }
    std::shared_ptr<screen::popup::tolvo::BookingPopup> booking() const
    {
        for (const auto& p : root().popups())
            if (auto b = std::dynamic_pointer_cast<screen::popup::tolvo::BookingPopup>(p)) return b;
        // Null means no booking popup is open, which tests use to show that nothing was started.
        return nullptr;
    }
    // Types the code into the field (the keyboard's close) and taps add.
    void book(const std::string& code)
    {
        home->codeField()->setText(code);
        home->addButton()->trigger();
    }
    std::string unbookedCode(bool promotion) const
    {
        for (const auto& c : service->state().codes)
            if (!c.booked && c.promotion == promotion) return c.code;
        // Empty when no unbooked code of the wanted kind is left.
        return {};
    }
};

} // namespace tolvoscreen
