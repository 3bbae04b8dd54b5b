/*
 * Drives the loyalty template through the screen navigator, from the intent that asks for its file
 * to the login or home screen it ends on. A stored valid token leads through the start-up chain to
 * the home; without one, or after a failure, the login is shown. The programme object, its user
 * and the token file are shared by the templates a test opens, so tests with several openings put
 * this state right in between. Outcomes are read from the shown screen, the buttons in the bar,
 * the user and the file.
 */
#include "screen/template/tolvo/TolvoFlowFixture.h"

#include "platform/display/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "screen/popup/tolvo/DeviceInfoPopup.h"

#include <gtest/gtest.h>

using namespace tolvoscreen;
using screen::popup::tolvo::LoaderPopup;

namespace {

class TemplateTolvoTest : public TolvoFlowFixture {
protected:
    void SetUp() override
    {
        TolvoFlowFixture::SetUp();
        boot();
    }
};

} // namespace

TEST_F(TemplateTolvoTest, AFirstOpeningWithoutTokenIsReadyOnlyOnceTheLoginBackgroundAnswered)
{
    auto t = request();
    ASSERT_NE(t, nullptr);
    int readies = 0;
    // request() hands the template over before it is shown, so this listener is on in time to
    // count READY; after open() it would come too late.
    t->addEventListener(TemplateTolvo::EVENT_READY, platform::makeListener([&](platform::Event&) { ++readies; }));
    // The wait may also let the picture arrive, so the next check applies only while the
    // background is still missing.
    ASSERT_TRUE(runUntil([&] { return login(*t) != nullptr; }));
    // The chain completed at once; the login waits for its picture.
    if (!login(*t)->background()) EXPECT_EQ(readies, 0);
    settle(t);
    EXPECT_EQ(readies, 1);
    ASSERT_NE(login(*t)->background(), nullptr);
    EXPECT_TRUE(root().popups().empty());
    // The programme came from the file: country, language, texts.
    ASSERT_NE(kol->tolvo(), nullptr);
    EXPECT_EQ(kol->tolvo()->country(), "DE");
    EXPECT_EQ(kol->tolvo()->language(), "de");
    EXPECT_EQ(kol->tolvo()->resources()->getTranslation("login-button"), "Anmelden");
    // Below the bar, shortened by its height, which shows at once.
    EXPECT_EQ(t->contextMenuBehaviour, "above");
    EXPECT_EQ(t->y(), nav->contextMenu()->menuHeight());
    EXPECT_EQ(t->screenHeight(), nav->contentHeight() - nav->contextMenu()->menuHeight());
    EXPECT_TRUE(nav->contextMenu()->visible());
    EXPECT_EQ(barKeys(), (std::vector<std::string>{"context-information", "context-agb"}));
}

TEST_F(TemplateTolvoTest, AFileWithoutBackgroundIsReadyAtOnceAndOneWithoutParametersGivesEmptyTexts)
{
    auto t = open({.background = false, .country = false});
    EXPECT_TRUE(t->isReady());
    ASSERT_NE(login(*t), nullptr);
    EXPECT_EQ(kol->tolvo()->country(), "");
    EXPECT_EQ(kol->tolvo()->language(), "");
}

TEST_F(TemplateTolvoTest, AStoredValidTokenGoesStraightToTheHome)
{
    storeDemoTokenFile();
    auto t = open();
    ASSERT_NE(home(*t), nullptr);
    EXPECT_TRUE(t->showsHome());
    ASSERT_NE(kol->tolvo()->user(), nullptr);
    EXPECT_EQ(barKeys(), (std::vector<std::string>{"context-tolvo-logout", "context-tolvo-device-info",
                                                   "context-reward-shop", "context-agb"}));
    // These texts appear when the file is made without the buttonLabels option; with it the second
    // one reads "Gerät  " instead. Two blanks follow the text in both cases.
    EXPECT_EQ(barLabel("context-tolvo-logout"), "Logout  ");
    EXPECT_EQ(barLabel("context-tolvo-device-info"), "Device information  ");
}

// Start-up failures: the error view, then the login; the file as the rule says.
TEST_F(TemplateTolvoTest, AStartUpFailureLeadsToTheLoginAndKeepsTheTokenUnlessRefused)
{
    struct Case {
        const char* name;
        std::optional<LoyaltyFault> fault;
        bool stopService;
        bool fileKept;
    };
    // The stopped service has to stay the last case, because the loop does not start the server
    // again.
    const std::vector<Case> cases = {
        {"refused with X", LoyaltyFault::resultCode("200X", std::string("Gerät gesperrt"), "/login/verification/"), false,
         false},
        {"service stopped", std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeDemoTokenFile();
        // The chain refuses while a user is set, so one left by an earlier round is removed.
        // Before the first opening there may be no programme yet, hence the check.
        if (kol->tolvo()) kol->tolvo()->setUser(nullptr);
        if (c.fault) service->scriptFault(*c.fault);
        if (c.stopService) server.close();
        auto t = request({}, std::string("start-") + (c.fault ? "refused" : "stopped") + ".xml");
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(waitForErrorView());
        if (c.fault) {
            EXPECT_EQ(loader()->errorCopy()->text(), " Gerät gesperrt ");
            EXPECT_EQ(loader()->errorButton()->label(),
                      " " + kol->tolvo()->resources()->getTranslation("button-label-proceed").value() + " ");
        }
        tapLoaderButton();
        // Tapped a second time without a frame in between: the popup is still listed, and the
        // extra tap must not upset the way to the login.
        tapLoaderButton();
        settle(t);
        ASSERT_NE(login(*t), nullptr);
        EXPECT_TRUE(t->isReady());
        EXPECT_EQ(tokenFileExists(), c.fileKept);
        service->clearFaults();
    }
}

TEST_F(TemplateTolvoTest, BackOnTheStartUpPopupLeadsToTheLogin)
{
    storeDemoTokenFile();
    // The stalled verification holds the popup in its start state, so back() meets it there and
    // not a chain that has already finished.
    service->scriptFault(LoyaltyFault::stall("/login/verification/"));
    auto t = request();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(runUntil([&] { return loader() && loader()->state() == LoaderPopup::STATE_START; }));
    back();
    settle(t);
    ASSERT_NE(login(*t), nullptr);
    EXPECT_TRUE(t->isReady());
    // Breaking off is no refusal by the server, so the file stays for the next opening.
    EXPECT_TRUE(tokenFileExists());
}

TEST_F(TemplateTolvoTest, ALoginSwapsToTheHomeWithItsButtons)
{
    auto t = open();
    logInOn(*t);
    ASSERT_NE(home(*t), nullptr);
    EXPECT_EQ(barKeys(), (std::vector<std::string>{"context-tolvo-logout", "context-tolvo-device-info",
                                                   "context-reward-shop", "context-agb"}));
    EXPECT_TRUE(tokenFileExists());
}

// Logout outcomes from the home.
TEST_F(TemplateTolvoTest, LogoutEndsTheLoginUnlessItFailedWithoutAnEndingCode)
{
    struct Case {
        const char* name;
        std::optional<LoyaltyFault> fault;
        bool loggedOut;
    };
    // Only an accepted release or a code ending in X or Y ends the login; a 503 or a code ending
    // in A leaves it standing.
    const std::vector<Case> cases = {
        {"accepted", std::nullopt, true},
        {"offline", LoyaltyFault::httpStatus(503, "/release/device/"), false},
        {"refused with X", LoyaltyFault::resultCode("300X", std::string("Unbekannt"), "/release/device/"), true},
        {"refused with Y", LoyaltyFault::resultCode("300Y", std::string("Abgemeldet"), "/release/device/"), true},
        {"refused otherwise", LoyaltyFault::resultCode("300A", std::string("Fehler"), "/release/device/"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted logout can leave the demo device released in the service, and
        // storeDemoTokenFile() skips released devices, so without the reset a later round could
        // find no token to store.
        service->resetState();
        storeDemoTokenFile();
        if (kol->tolvo()) kol->tolvo()->setUser(nullptr);
        // c is a reference into the vector, so the pointer difference is its index and the names
        // run from logout-0.xml to logout-4.xml. With a copy of the case this would not hold.
        auto t = open({}, std::string("logout-") + std::to_string(&c - cases.data()) + ".xml");
        ASSERT_NE(t, nullptr);
        ASSERT_NE(home(*t), nullptr);
        if (c.fault) service->scriptFault(*c.fault);
        tapBar(TemplateTolvo::KEY_LOGOUT);
        frames(300);
        if (c.fault) {
            ASSERT_TRUE(waitForErrorView());
            tapLoaderButton();
        }
        runUntil([&] { return root().popups().empty(); });
        EXPECT_EQ(login(*t) != nullptr, c.loggedOut);
        EXPECT_EQ(tokenFileExists(), !c.loggedOut);
        EXPECT_EQ(kol->tolvo()->user() == nullptr, c.loggedOut);
        EXPECT_EQ(barKeys().front(), c.loggedOut ? "context-information" : "context-tolvo-logout");
        service->clearFaults();
    }
}

TEST_F(TemplateTolvoTest, TheDeviceInformationButtonOpensTheDialog)
{
    storeDemoTokenFile();
    auto t = open({.buttonLabels = true});
    EXPECT_EQ(barLabel(TemplateTolvo::KEY_DEVICE_INFO), "Gerät  ");
    tapBar(TemplateTolvo::KEY_DEVICE_INFO);
    // No frames run before this check or after the tap on the close button, so the dialog must
    // open and go within the call itself.
    ASSERT_EQ(root().popups().size(), 1u);
    auto dialog = std::dynamic_pointer_cast<screen::popup::tolvo::DeviceInfoPopup>(root().popups().back());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->headlineLabel()->text(), "Geräteinformation ");
    EXPECT_EQ(dialog->copyLabel()->text(), "Your Device-ID: ");
    dialog->closeButton()->trigger();
    EXPECT_TRUE(root().popups().empty());
}

TEST_F(TemplateTolvoTest, CoveredAndUncoveredItBuildsItsButtonsAnew)
{
    storeDemoTokenFile();
    auto t = open();
    // Holding the old button keeps it alive, so it can be asked whether it was disposed, and its
    // address cannot be reused by the new one, which the comparison further down relies on.
    auto before = t->contextMenuControls().at(TemplateTolvo::KEY_LOGOUT);
    auto cover = std::make_shared<shelltest::ProbeTemplate>(templateModel({}, "cover.xml"), false);
    nav->addTemplate(cover);
    frames(1200);
    EXPECT_TRUE(t->contextMenuControls().empty());
    EXPECT_TRUE(before->isDisposed());
    nav->popTemplate();
    frames(1200);
    ASSERT_NE(home(*t), nullptr);
    ASSERT_TRUE(t->contextMenuControls().count(TemplateTolvo::KEY_LOGOUT));
    EXPECT_NE(t->contextMenuControls().at(TemplateTolvo::KEY_LOGOUT), before);
    EXPECT_EQ(barKeys().front(), "context-tolvo-logout");
    EXPECT_NE(kol->tolvo()->user(), nullptr);
}

TEST_F(TemplateTolvoTest, DisposedAndOpenedAgainItGoesHomeWithoutLogin)
{
    auto t = open();
    logInOn(*t);
    ASSERT_NE(home(*t), nullptr);
    // setTemplate() replaces the old template where addTemplate() only covers it. The user goes
    // with the disposed template, but the file stays, and its token brings the next opening home.
    nav->setTemplate(std::make_shared<shelltest::ProbeTemplate>(templateModel({}, "other.xml"), false));
    frames(1200);
    EXPECT_TRUE(t->isDisposed());
    EXPECT_EQ(kol->tolvo()->user(), nullptr);
    EXPECT_TRUE(tokenFileExists());
    auto again = open({}, "again.xml");
    EXPECT_NE(home(*again), nullptr);
}

TEST_F(TemplateTolvoTest, ASecondTemplateOverALoggedInOneLeavesTheFirstOnTheLogin)
{
    storeDemoTokenFile();
    auto first = open();
    ASSERT_NE(home(*first), nullptr);
    // request() and not open(): the error popup has to be tapped away first, and open() would wait
    // for an empty popup list until its steps run out.
    auto second = request({}, "second.xml");
    ASSERT_NE(second, nullptr);
    // The chain refuses while a user is set: the error view, then the login.
    ASSERT_TRUE(waitForErrorView());
    tapLoaderButton();
    settle(second);
    ASSERT_NE(login(*second), nullptr);
    EXPECT_EQ(kol->tolvo()->user(), nullptr);
    EXPECT_TRUE(tokenFileExists());
    nav->popTemplate();
    frames(1200);
    // The covered home has lost its account: the login takes its place.
    EXPECT_NE(login(*first), nullptr);
    EXPECT_EQ(barKeys().front(), "context-information");
}

TEST_F(TemplateTolvoTest, TheButtonsFollowTheFilesIntentsAndTranslations)
{
    storeDemoTokenFile();
    struct Case {
        const char* name;
        TemplateFileOptions file;
        std::vector<std::string> home;
    };
    const std::vector<Case> cases = {
        {"all", {}, {"context-tolvo-logout", "context-tolvo-device-info", "context-reward-shop", "context-agb"}},
        {"no shop", {.shopIntent = false}, {"context-tolvo-logout", "context-tolvo-device-info", "context-agb"}},
        {"no agb", {.agb = false}, {"context-tolvo-logout", "context-tolvo-device-info", "context-reward-shop"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second round on, a logged-in template lies below, and its user would stop the
        // new one from going home.
        if (kol->tolvo()) kol->tolvo()->setUser(nullptr);
        auto t = open(c.file, "case" + std::to_string(n++) + ".xml");
        ASSERT_NE(home(*t), nullptr);
        EXPECT_EQ(barKeys(), c.home);
    }
}
