/*
 * Tests the login screen by itself: it goes straight on the stage, with no navigator around it,
 * and talks to the local loyalty service. A test opens the screen first, types the two texts or
 * taps a button, then waits for network replies and moves the manual clock on until the loader
 * popup is where it should be. Results are read from the controls, the counted READY and CLOSE
 * events, the token with its file, and the programme's user.
 */
#include "screen/template/tolvo/TolvoTemplateFixture.h"

#include "platform/display/Image.h"
#include "platform/net/HttpTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "screen/popup/tolvo/LoaderPopup.h"
#include "screen/template/tolvo/TemplateTolvoLogin.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cmath>

using namespace tolvoscreen;
using screen::popup::tolvo::LoaderPopup;
using screen::tmpl::TemplateBase;
using screen::tmpl::tolvo::TemplateTolvoLogin;

namespace {

class LoginScreenTest : public TolvoTemplateFixture {
protected:
    std::shared_ptr<TemplateBase> owner;
    std::shared_ptr<TemplateTolvoLogin> login;
    int readies = 0;
    int closes = 0;

    // The listeners go on before addChild, because a screen without a background has already sent
    // READY when open() returns; added later, they would miss it. The screen gets 50 less than the
    // stage height, so 718 at 768.
    void open(const TemplateFileOptions& o = {}, double width = 1024, double height = 768)
    {
        startLoyalty(width, height);
        owner = std::make_shared<TemplateBase>(templateModel(o));
        login = std::make_shared<TemplateTolvoLogin>(owner, width, height - 50);
        login->addEventListener(TemplateTolvoLogin::EVENT_READY,
                                platform::makeListener([this](platform::Event&) { ++readies; }));
        login->addEventListener(TemplateTolvoLogin::EVENT_CLOSE,
                                platform::makeListener([this](platform::Event&) { ++closes; }));
        stage().addChild(login);
    }
    void TearDown() override
    {
        if (login) login->removeFromParent(true);
        login.reset();
        owner.reset();
        TolvoTemplateFixture::TearDown();
    }
    void fill(const std::string& user, const std::string& password)
    {
        login->inputUser()->setText(user);
        login->inputPassword()->setText(password);
    }
    // Answers the first loader popup in the root's list, or null if there is none. The list holds
    // it, so ask again after time has passed instead of keeping the pointer.
    LoaderPopup* popup() const
    {
        for (const auto& p : root().popups())
            if (auto* l = dynamic_cast<LoaderPopup*>(p.get())) return l;
        return nullptr;
    }
    // Taps the login button with the demo account (or the given password)
    // and lets the popup fade in.
    void logIn(const std::string& password = {})
    {
        // An empty argument stands for the right password, so an empty password cannot be tried
        // through here; use fill() for that.
        fill(service->state().account.user, password.empty() ? service->state().account.password : password);
        login->loginButton()->trigger();
        frames(300);
    }
    bool waitForErrorView()
    {
        return testsupport::pumpUntil([&] { return popup() && popup()->view() == LoaderPopup::VIEW_ERROR; });
    }
    void tapErrorButton()
    {
        // Needs an open popup, so call it after waitForErrorView(). The 300 ms let the popup fade
        // out and leave the root's list.
        popup()->errorButton()->trigger();
        frames(300);
    }
    bool tokenFileExists() const { return QFileInfo::exists(QString::fromStdString(token().file())); }
};

} // namespace

TEST_F(LoginScreenTest, LaysOutTheColumnTheWordmarkAndTheLinksAsPairs)
{
    open();
    const double W = 1024;
    // With W = 1024 the column is 286.72, rounded to 287, and its left edge (1024 - 287) / 2 =
    // 368.5, rounded up to 369.
    const double column = std::round(W * 0.28);
    const double x = std::round((W - column) / 2);
    const auto& first = *login->wordmarkFirst();
    const auto& second = *login->wordmarkSecond();
    EXPECT_EQ(first.text(), "VELMO");
    EXPECT_EQ(second.text(), "TOLVO");
    EXPECT_EQ(first.y(), 15);
    EXPECT_EQ(first.textProperties().textFormat.color, 0x002C52u);
    EXPECT_EQ(second.textProperties().textFormat.color, 0xE53120u);
    EXPECT_EQ(first.x(), std::round((W - (18 + first.width() + second.width())) / 2));
    EXPECT_EQ(second.x(), std::round(first.x() + first.width() + 18));
    EXPECT_EQ(login->subline()->text(), " Sammeln Sie Punkte ");
    EXPECT_EQ(login->subline()->x(), 42);
    for (const auto* c : {static_cast<const platform::ui::Control*>(login->description().get()),
                          static_cast<const platform::ui::Control*>(login->inputUser().get()),
                          static_cast<const platform::ui::Control*>(login->inputPassword().get()),
                          static_cast<const platform::ui::Control*>(login->loginButton().get())}) {
        EXPECT_EQ(c->x(), x);
        EXPECT_EQ(c->width(), column);
    }
    EXPECT_EQ(login->inputPassword()->y(), std::round(login->inputUser()->y() + login->inputUser()->height() + 15));
    EXPECT_TRUE(login->inputPassword()->displayAsPassword());
    EXPECT_FALSE(login->inputUser()->displayAsPassword());
    EXPECT_EQ(login->inputUser()->returnKeyLabel(), "done");
    EXPECT_EQ(login->inputPassword()->returnKeyLabel(), "go");
    EXPECT_EQ(login->loginButton()->label(), " Anmelden ");
    EXPECT_FALSE(login->loginButton()->isEnabled());

    auto& reg = *login->registerLink();
    auto& lost = *login->lostPasswordLink();
    EXPECT_EQ(reg.label(), "Registrieren ");
    EXPECT_EQ(reg.y(), lost.y());
    // The places come from the measured text widths, not from width(), because the control is 10
    // wider than its text: with a measured 80 it is 90 wide, and 10 of the gap of 20 remain before
    // the second link.
    const double regWidth = TemplateTolvoLogin::measuredWidth(reg);
    const double lostWidth = TemplateTolvoLogin::measuredWidth(lost);
    EXPECT_EQ(reg.x(), std::round((W - (20 + regWidth + lostWidth)) / 2));
    EXPECT_EQ(lost.x(), std::round(reg.x() + regWidth + 20));
    EXPECT_EQ(reg.width(), std::round(regWidth + 10));

    // Ready once the background has loaded: under everything, bottom on the
    // screen's bottom, as wide as the screen.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return readies > 0; }));
    ASSERT_NE(login->background(), nullptr);
    EXPECT_EQ(login->children().front(), login->background());
    EXPECT_EQ(login->background()->width(), W);
    EXPECT_EQ(login->background()->y() + login->background()->height(), 768 - 50);
    EXPECT_EQ(readies, 1);
}

TEST_F(LoginScreenTest, WithoutABackgroundItIsReadyAtTheEndOfItsBuild)
{
    open({.background = false});
    // No frames or replies are pumped in between, so READY must have come while the screen was
    // being added.
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(login->background(), nullptr);
}

TEST_F(LoginScreenTest, TheLoginButtonIsEnabledOnlyForTwoRealTexts)
{
    open();
    struct Case {
        const char* name;
        std::string user, password;
        bool enabled;
    };
    // A text equal to the field's preset counts as not entered, while a single blank counts as
    // entered, so nothing is trimmed.
    const std::vector<Case> cases = {
        {"both empty", "", "", false},
        {"password empty", "anna", "", false},
        {"user empty", "", "geheim", false},
        {"user is its preset", "Benutzername", "geheim", false},
        {"password is its preset", "anna", "Passwort", false},
        {"blanks count as text", " ", " ", true},
        {"both given", "anna", "geheim", true},
    };
    for (const auto& c : cases) {
        fill(c.user, c.password);
        EXPECT_EQ(login->loginButton()->isEnabled(), c.enabled) << c.name;
        // Neither a tap nor Enter starts a disabled login.
        if (!c.enabled) {
            login->loginButton()->trigger();
            login->inputPassword()->dispatchEventWith(platform::ui::TextInput::EVENT_ENTER);
            // This check does not come too early: the end of the test shows that an enabled login
            // opens its popup within the same call.
            EXPECT_EQ(popup(), nullptr) << c.name;
        }
    }
    // Enter in the password input acts as the button.
    fill("anna", "geheim");
    login->inputPassword()->dispatchEventWith(platform::ui::TextInput::EVENT_ENTER);
    EXPECT_NE(popup(), nullptr);
}

TEST_F(LoginScreenTest, ALoginStoresTheTokenLoadsTheAccountAndCloses)
{
    open();
    logIn();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return closes > 0; }));
    EXPECT_TRUE(token().valid());
    EXPECT_TRUE(tokenFileExists());
    ASSERT_NE(tolvo().user(), nullptr);
    EXPECT_EQ(tolvo().user()->nameLast, service->state().account.lastName);
    // CLOSE may come while the popup is still fading out, so the clock moves on before the popup
    // list is checked.
    frames(300);
    EXPECT_TRUE(root().popups().empty());
    EXPECT_EQ(closes, 1);
}

TEST_F(LoginScreenTest, AWrongPasswordEmptiesAndFocusesThePassword)
{
    open();
    logIn("falsch");
    ASSERT_TRUE(waitForErrorView());
    tapErrorButton();
    EXPECT_TRUE(root().popups().empty());
    EXPECT_EQ(login->inputUser()->text(), service->state().account.user);
    EXPECT_EQ(login->inputPassword()->text(), "");
    EXPECT_TRUE(login->inputPassword()->hasFocus());
    EXPECT_FALSE(login->loginButton()->isEnabled());
    EXPECT_FALSE(token().valid());
    EXPECT_EQ(tolvo().user(), nullptr);
    EXPECT_EQ(closes, 0);
}

// What becomes of the freshly stored token when the account request fails.
TEST_F(LoginScreenTest, AFailedAccountRequestDeletesTheTokenOnlyWhenTheServerRefusedIt)
{
    open();
    struct Case {
        const char* name;
        LoyaltyFault fault;
        bool kept;
    };
    // The faults are bound to the account request, so the login before it succeeds and stores a
    // token. Only the refusal costs that token; the other three say nothing about its validity,
    // and it stays.
    const std::vector<Case> cases = {
        {"refused with a reset code", LoyaltyFault::resultCode("100X", std::string("Gerät unbekannt"),
                                                               "/account/information/"),
         false},
        {"unavailable", LoyaltyFault::httpStatus(503, "/account/information/"), true},
        {"unreadable", LoyaltyFault::notEnvelope("/account/information/"), true},
        {"timed out", LoyaltyFault::stall("/account/information/"), true},
    };
    for (const auto& c : cases) {
        service->clearFaults();
        service->scriptFault(c.fault);
        logIn();
        if (c.fault.kind == LoyaltyFault::Kind::Stall) {
            // The account request must be on its way before the clock jumps, or its timeout would
            // not be running yet. It is the second request after the login, a count that holds
            // only because the request list is emptied after each round.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return server.requests().size() >= 2 && token().valid(); }));
            testsupport::pumpPending();
            frames(platform::net::Request().inactivityTimeoutMs + 1);
        }
        ASSERT_TRUE(waitForErrorView()) << c.name;
        tapErrorButton();
        EXPECT_EQ(token().valid(), c.kept) << c.name;
        EXPECT_EQ(tokenFileExists(), c.kept) << c.name;
        EXPECT_EQ(tolvo().user(), nullptr) << c.name;
        EXPECT_EQ(closes, 0) << c.name;
        // A kept token would carry over into the next round and already satisfy its wait for a
        // valid token.
        token().destroy();
        server.clearRequests();
    }
}

TEST_F(LoginScreenTest, ATokenThatCannotBeStoredEndsLikeAFailedRequest)
{
    open();
    // Without network interfaces the token cannot be stored, yet the login request still gets its
    // answer: the text checked below is about storing, not about a connection.
    runtime.setNetworkInterfaces({});
    logIn();
    ASSERT_TRUE(waitForErrorView());
    EXPECT_EQ(popup()->errorCopy()->text(), " " + tolvo().resources()->getTranslation("application-error-token-store").value() + " ");
    EXPECT_EQ(popup()->errorButton()->label(), " OK ");
    tapErrorButton();
    EXPECT_FALSE(token().valid());
    EXPECT_EQ(tolvo().user(), nullptr);
    EXPECT_EQ(login->inputPassword()->text(), "");
}

TEST_F(LoginScreenTest, BackOnTheLoaderPopupLeavesTheScreenAsItWas)
{
    open();
    service->scriptFault(LoyaltyFault::stall("/account/information/"));
    logIn();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return token().valid(); }));
    back();
    frames(300);
    EXPECT_TRUE(root().popups().empty());
    EXPECT_TRUE(token().valid());
    // The password is kept, unlike after an error, so the button is still enabled and the second
    // attempt needs no typing.
    EXPECT_EQ(login->inputPassword()->text(), service->state().account.password);
    // A new attempt opens a new popup.
    login->loginButton()->trigger();
    EXPECT_NE(popup(), nullptr);
}

TEST_F(LoginScreenTest, TheLinksDispatchTheirIntents)
{
    open();
    login->registerLink()->trigger();
    login->lostPasswordLink()->trigger();
    // The whole list is compared, so a swapped order or an extra opening fails as well.
    EXPECT_EQ(runtime.openedUrls(),
              (std::vector<std::string>{"https://tolvo.example/register", "https://tolvo.example/lost"}));
}
