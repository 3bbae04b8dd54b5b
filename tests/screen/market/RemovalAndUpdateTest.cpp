/*
 * Checks the removal of an installed catalogue and the search for updates, from single dialogs to
 * a whole run of the update service. Removal starts with an intent, clears the catalogue behind a
 * loader and restarts the application. An update offer becomes a dialog through the offer handler,
 * and the service shows the application's offer before it asks for the catalogue's, waiting for
 * each dialog to close. The installation flag links the two areas: dialogs hold it while open, and
 * the service does not run while it is set.
 */
#include "screen/market/MarketFixture.h"

#include "application/core/Preferences.h"
#include "application/service/ServiceProvider.h"
#include "application/update/Updater.h"
#include "platform/display/MovieClip.h"
#include "platform/file/FaultInjector.h"
#include "platform/ui/Label.h"
#include "screen/popup/update/UpdatePopup.h"
#include "update/UpdateCheckers.h"
#include "update/UpdateContainer.h"
#include "update/UpdateOfferHandler.h"
#include "update/UpdateService.h"
#include "update/VelmoUpdateAppInterface.h"
#include "update/VelmoUpdateBuildInterface.h"

#include <QFileInfo>

#include <stdexcept>

using namespace markettest;
using screen::popup::RemoveBuildPopup;
using screen::popup::UpdatePopup;
using update::UpdateContainer;
using update::UpdateService;

namespace {

// The application runs before each test body. The helpers open the dialogs by the ways the
// application uses, an intent for the removal and the offer handler for an update.
class RemovalAndUpdateTest : public MarketFixture {
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        start();
    }
    bool exists(const std::string& path) const { return QFileInfo::exists(QString::fromStdString(path)); }
    // Goes through the intent and not the constructor, so the routing to the dialog is covered
    // too. The result is what is on top afterwards, so callers check it before use.
    std::shared_ptr<RemoveBuildPopup> removal()
    {
        auto model = std::make_shared<model::base::ModelIntent>();
        model->linkage = "default";
        model->type = "remove-build";
        screen::Intent(model).dispatch();
        return topPopup<RemoveBuildPopup>();
    }
    // Builds an update record. A missing description leaves its key out altogether, which is what
    // brings the fallback text, and an empty headline is stored as it is. The intent must be filed
    // under "default", since a record without that entry opens no dialog.
    static UpdateContainer offer(const std::string& headline, std::optional<std::string> description,
                                 const std::string& type = "external", const std::string& source = "https://store.example/app")
    {
        UpdateContainer c;
        c.releaseNotes["headline"] = headline;
        if (description) c.releaseNotes["description"] = *description;
        auto intent = std::make_shared<model::base::ModelIntent>();
        intent->linkage = "default";
        intent->type = type;
        intent->source = source;
        c.intents["default"] = intent;
        return c;
    }
    // The offer shown as the update chain would show it: through the offer handler.
    std::shared_ptr<UpdatePopup> show(UpdateContainer c, bool build = false, std::function<void()> onClose = {})
    {
        application::update::Updater::Found found;
        // The kind of updater tells the handler whether the offer is for the catalogue or the
        // application, and with it the dialog's type and fallback headline.
        if (build) {
            found.updater = std::make_shared<update::VelmoUpdateBuildInterface>(true);
        } else {
            found.updater = std::make_shared<update::VelmoUpdateAppInterface>(true);
        }
        found.data = std::move(c);
        auto popup = update::handleUpdateOffer(std::any(found), std::move(onClose));
        // The updater is disposed while the dialog is still open, so the dialog has to work from
        // what it was given.
        found.updater->dispose();
        return popup;
    }
};

} // namespace

TEST_F(RemovalAndUpdateTest, AbortingTheRemovalChangesNothing)
{
    installed("de", "eng");
    auto* app = app::KolApp::instance();
    struct Case {
        bool flagHeld;
    } cases[] = {{false}, {true}};
    // The flag must come back as it was: cleared if the dialog took it, still set if someone else
    // held it before.
    for (const auto& c : cases) {
        app->installationContext = c.flagHeld;
        auto dialog = removal();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(app->installationContext);
        EXPECT_EQ(dialog->confirmButton()->label(), " Remove catalogue ");
        EXPECT_EQ(dialog->copyLabel()->text(), "Do you really want to remove the installed catalogue? ");
        frame();
        tapOn(*dialog->abortButton());
        EXPECT_TRUE(root().popups().empty());
        EXPECT_EQ(app->installationContext, c.flagHeld);
        EXPECT_TRUE(exists(manifest()));
    }
    EXPECT_EQ(restarts, 0);
}

TEST_F(RemovalAndUpdateTest, ConfirmingClearsTheCatalogueKeepsThePreferencesAndRestarts)
{
    struct Case {
        bool catalogue;
        bool failing;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    // Three removals in a row: with a catalogue, with nothing to remove, and with a manifest that
    // cannot be deleted. The restart has to follow in all of them, so the user is not left in
    // front of a loader.
    for (const auto& c : cases) {
        if (c.catalogue) installed();
        auto* prefs = application::core::Application::instance()->preferences();
        prefs->set("restriction-kept", "yes");
        // Lives for one pass of the loop, so the failing delete does not reach the restart of
        // another case.
        platform::file::ScopedFaults faults;
        if (c.failing) {
            const std::string target = manifest();
            // Returns the error code for an operation, with 0 letting it through. Just the
            // deletion of the manifest fails, with EIO; other files and operations are untouched.
            // The path is captured by value because the hook is called later.
            platform::file::FaultInjector::setHook([target](platform::file::FileOp op, const std::string& path) {
                return op == platform::file::FileOp::Delete && path == target ? EIO : 0;
            });
        }
        const int before = restarts;
        auto dialog = removal();
        ASSERT_TRUE(dialog);
        // The button's own event: the restart would follow within the next frame.
        dialog->confirmButton()->dispatchEventWith(platform::ui::Button::EVENT_TRIGGERED);
        EXPECT_TRUE(dialog->loader()->visible());
        EXPECT_FALSE(dialog->copyLabel()->visible());
        EXPECT_FALSE(dialog->confirmButton()->visible());
        EXPECT_FALSE(dialog->abortButton()->visible());
        // Once the texts and buttons are hidden the popup shrinks to the loader: its lower edge
        // plus the padding above and below, rounded up.
        EXPECT_EQ(dialog->popupHeight, std::ceil(dialog->paddingTop + dialog->loader()->y() + dialog->loader()->height() +
                                                 dialog->paddingBottom));
        ASSERT_TRUE(drive([&] { return restarts > before; }));
        EXPECT_EQ(restarts, before + 1);
        // With the failing delete the manifest may still be there, so its absence is asked for in
        // the other cases alone.
        if (!c.failing) EXPECT_FALSE(exists(manifest()));
        EXPECT_EQ(prefs->get("restriction-kept").value_or(""), "yes");
        // The restart boots again; the next case starts over on it.
        ASSERT_TRUE(drive([&] { return rootRuns() && root().popups().empty(); }));
        settle();
        if (!app::KolApp::instance()) kol = std::make_shared<app::KolApp>();
        // The restart ends the old application, and the listener that counted there goes with it.
        // Without a new one the next case would wait in vain for its restart.
        application::core::Application::instance()->addEventListener(
            application::core::Application::EVENT_RESTART, platform::makeListener([this](platform::Event&) { ++restarts; }));
    }
}

TEST_F(RemovalAndUpdateTest, TheRemovalDialogNeedsTheAppObject)
{
    app::KolApp::instance()->dispose();
    // The disposal above removes the application object the dialog relies on. The constructor
    // reports this as a logic error.
    EXPECT_THROW(RemoveBuildPopup(), std::logic_error);
}

TEST_F(RemovalAndUpdateTest, TheUpdateDialogShowsTheOfferAndItsFallbacks)
{
    struct Case {
        const char* what;
        UpdateContainer record;
        bool build;
        std::string headline;
        std::string description;
    } cases[] = {
        {"full", offer("New version", "Better"), false, "New version ", "Better "},
        {"empty headline, app", offer("", "Better"), false, "dialogue-update-app-headline ", "Better "},
        {"empty headline, catalogue", offer("", "Better"), true, "dialogue-update-catalogue-headline ", "Better "},
        {"no description", offer("H", std::nullopt), false, "H ", "description "},
    };
    for (auto& c : cases) {
        auto dialog = show(c.record, c.build);
        ASSERT_TRUE(dialog) << c.what;
        EXPECT_EQ(dialog->type, c.build ? "build" : "app") << c.what;
        EXPECT_EQ(dialog->popupWidth, std::round(1024 * 0.37)) << c.what;
        EXPECT_EQ(dialog->headlineLabel()->text(), c.headline) << c.what;
        ASSERT_TRUE(dialog->descriptionLabel()) << c.what;
        EXPECT_EQ(dialog->descriptionLabel()->text(), c.description) << c.what;
        EXPECT_EQ(dialog->updateButton()->label(), " Update ") << c.what;
        // The popup ends below the abort button, so that button has to be the lowest element.
        EXPECT_EQ(dialog->popupHeight, std::ceil(dialog->paddingTop + dialog->abortButton()->y() +
                                                 dialog->abortButton()->height() + dialog->paddingBottom));
        // The back key does not close it.
        back();
        EXPECT_EQ(root().popups().size(), 1u) << c.what;
        dialog->close();
    }
    auto withContext = offer("H", "D");
    withContext.context = "Version 2.0.0";
    auto dialog = show(withContext);
    ASSERT_TRUE(dialog->contextLabel());
    EXPECT_EQ(dialog->contextLabel()->text(), "Version 2.0.0 ");
    dialog->close();
    // A record without a "default" intent opens nothing and goes on at once.
    UpdateContainer none;
    int closed = 0;
    EXPECT_FALSE(show(none, false, [&] { ++closed; }));
    // The callback runs even though no dialog opened. A chain that waits for the dialog to close
    // would otherwise stop here.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(root().popups().empty());
}

TEST_F(RemovalAndUpdateTest, UpdateOpensTheStoreLinkEachTimeAndOnlyForWebLinks)
{
    auto dialog = show(offer("H", "D"));
    frame();
    tapOn(*dialog->updateButton());
    // The first tap leaves the dialog open and the button usable, so a second tap opens the link
    // again.
    tapOn(*dialog->updateButton());
    EXPECT_EQ(runtime.openedUrls(), (Strings{"https://store.example/app", "https://store.example/app"}));
    EXPECT_EQ(root().popups().size(), 1u);
    dialog->close();
    auto local = show(offer("H", "D", "external", "file:///etc/passwd"));
    frame();
    tapOn(*local->updateButton());
    // The count stays at the two links opened before: a source that is not a web link is not
    // passed to the system.
    EXPECT_EQ(runtime.openedUrls().size(), 2u);
    // The flag was free: the dialog took it and gives it back.
    EXPECT_TRUE(app::KolApp::instance()->installationContext);
    local->close();
    EXPECT_FALSE(app::KolApp::instance()->installationContext);
}

TEST_F(RemovalAndUpdateTest, TheServiceIsDueStrictlyAfterAnHourWithoutTheInstallationFlag)
{
    UpdateService service;
    auto* app = app::KolApp::instance();
    // The first validation finds no earlier check. It is not due but sets the time from which the
    // hour is counted, and so lastCheck() can be read on the next line.
    EXPECT_FALSE(service.validate());
    const double started = *service.lastCheck();
    clock.setRendering(false);
    clock.advance(UpdateService::INTERVAL);
    // Exactly one interval is not enough; the service is due from one unit later.
    EXPECT_FALSE(service.validate());
    clock.advance(1);
    app->installationContext = true;
    EXPECT_FALSE(service.validate());
    app->installationContext = false;
    EXPECT_TRUE(service.validate());
    // Validating does not move the time, neither when the flag blocks the run nor when the service
    // is due. The interval starts anew only when a run is over.
    EXPECT_EQ(*service.lastCheck(), started);
    clock.setRendering(true);
}

TEST_F(RemovalAndUpdateTest, ARunShowsTheAppOfferThenTheCatalogueOfferAndWaitsForEachDialog)
{
    update::UpdateCheckers::install();
    // The installed hashes give the catalogue check something to compare, and the raised revision
    // on the service makes it find an update.
    installed("de", "deu", {hashOf("base-installation", "standard"), hashOf("aquora", "sd")});
    service->setCurrentRevision("2");
    service->setAppOffer(true);
    CatalogueFault link;
    link.kind = RequestKind::AppUpdate;
    link.times = 100;
    // The offer's source is replaced by a web link, as the update button opens no other kind.
    link.patch = [](platform::Value& reply) { reply["update"]["source"] = "https://store.example/app"; };
    service->addFault(link);

    auto updates = std::make_shared<UpdateService>();
    auto provider = application::core::Application::instance()->serviceProvider();
    ASSERT_TRUE(provider);
    int completes = 0;
    double completedAt = -1;
    updates->addEventListener(UpdateService::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) {
        ++completes;
        // Notes the clock at the event itself, to be compared with the time the service stores.
        completedAt = clock.now();
    }));
    provider->add(updates);
    // The market screen holds the flag for three hours: no run.
    app::KolApp::instance()->installationContext = true;
    clock.setRendering(false);
    // The service has been due for a long time, but the flag holds it back without a request being
    // sent. Once the flag is free, a further 1000 is enough for the run to begin.
    clock.advance(3 * UpdateService::INTERVAL + 5000);
    EXPECT_TRUE(service->requestsOf(RequestKind::AppUpdate).empty());
    app::KolApp::instance()->installationContext = false;
    clock.advance(1000);
    clock.setRendering(true);
    ASSERT_TRUE(drive([&] { return topPopup<UpdatePopup>() != nullptr; }));
    auto appDialog = topPopup<UpdatePopup>();
    EXPECT_EQ(appDialog->type, "app");
    settle();
    // The catalogue is not asked for while the application's dialog is open, even after everything
    // pending has settled. Otherwise two dialogs could stack up.
    EXPECT_TRUE(service->requestsOf(RequestKind::Packages).empty());
    frame();
    tapOn(*appDialog->updateButton());
    tapOn(*appDialog->updateButton());
    EXPECT_EQ(runtime.openedUrls(), (Strings{"https://store.example/app", "https://store.example/app"}));
    tapOn(*appDialog->abortButton());
    ASSERT_TRUE(drive([&] {
        auto top = topPopup<UpdatePopup>();
        // The second dialog has the same type as the first, so the wait has to tell them apart by
        // their pointers.
        return top && top != appDialog;
    }));
    auto buildDialog = topPopup<UpdatePopup>();
    EXPECT_EQ(buildDialog->type, "build");
    EXPECT_EQ(buildDialog->headlineLabel()->text(), "Katalog-Aktualisierung ");
    EXPECT_EQ(service->requestsOf(RequestKind::Packages).size(), 1u);
    EXPECT_TRUE(app::KolApp::instance()->hasUpdate());
    frame();
    tapOn(*buildDialog->abortButton());
    ASSERT_TRUE(drive([&] { return completes == 1; }));
    // The interval counts from the end of the run and not from its start, so time spent in the
    // dialogs does not bring the next check closer.
    EXPECT_EQ(*updates->lastCheck(), completedAt);
    provider->remove(updates);
}

TEST_F(RemovalAndUpdateTest, AKilledServiceOnlySetsItsTimeWhenTheDialogCloses)
{
    update::UpdateCheckers::install();
    service->setAppOffer(true);
    auto updates = std::make_shared<UpdateService>();
    // Gives the service its first check time before the run is started by hand.
    EXPECT_FALSE(updates->validate());
    updates->run();
    ASSERT_TRUE(drive([&] { return topPopup<UpdatePopup>() != nullptr; }));
    auto dialog = topPopup<UpdatePopup>();
    // Kills the service while its dialog is open. The updater is released at once, but the dialog
    // stays and still reports its closing to the service.
    updates->kill();
    EXPECT_FALSE(updates->updater());
    // Moves the clock on after the kill, so the stored time can be told apart from the time of the
    // kill.
    frames(500);
    const double closedAt = clock.now();
    dialog->close();
    // Closing sets the check time and does nothing else: no further dialog opens and no package
    // request goes out.
    EXPECT_EQ(*updates->lastCheck(), closedAt);
    settle();
    EXPECT_TRUE(root().popups().empty());
    EXPECT_EQ(service->requestsOf(RequestKind::Packages).size(), 0u);
}
