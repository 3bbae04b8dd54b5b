/*
 * Boots the whole app against the local catalogue service and follows its start-up sequence from
 * the splash to where it leads: the navigator takes over, the market screen shows, or the error
 * dialog opens. Each test prepares the storage and the service's answers before bootApp, because
 * the sequence works on them as soon as the root runs, and then pumps until the state it waits for
 * is there. Dialogs are looked up in two places: update offers in the root's popup stack, the
 * error dialog on the stage's pop-up layer. Slow deletes and silent replies are played with gates
 * and the manual clock, so no test waits for real time-outs.
 */
#include "app/StartupFixture.h"

#include "application/update/UpdateImplementation.h"
#include "platform/display/MovieClip.h"
#include "platform/ui/Button.h"
#include "model/base/ModelIntent.h"
#include "platform/file/FilePath.h"
#include "screen/Intent.h"
#include "screen/popup/AppErrorPopup.h"
#include "screen/popup/update/UpdatePopup.h"
#include "screen/template/market/TemplateMarket.h"
#include "support/Gate.h"
#include "update/UpdateContainer.h"
#include "update/UpdateService.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace startuptest;
using cataloguetest::CatalogueFault;
using cataloguetest::RequestKind;
using screen::popup::UpdatePopup;
namespace fs = platform::file;

namespace {

class StartupTest : public StartupFixture {
protected:
    // The root has no navigator before the sequence completes, so its presence marks the
    // hand-over. During a reboot root() can be null, which counts as not handed over.
    bool handedOver() const { return root() && root()->screenNavigatior() != nullptr; }
    std::size_t asked(RequestKind kind) const { return service->requestsOf(kind).size(); }

    // A catalogue whose installed hashes the service no longer serves: the
    // catalogue check offers an update.
    void installOutdatedCatalogue()
    {
        // Comes first because it writes a matching manifest itself, which the next write replaces.
        // The catalogue files stay whole, so the catalogue remains valid and only its hash list is
        // out of date.
        installCatalogue();
        const platform::Value json = {{"market", "de"}, {"language", "deu"}, {"packages", {"0ld"}}};
        ASSERT_TRUE(fs::writeText(appBase() + "/build-manifest.json", platform::toJson(json)).ok());
    }
    // The update dialog on top of the root's popup stack, or none.
    UpdatePopup* updateDialog() const
    {
        // The last entry of the stack is the top one. An empty stack and a popup of another class
        // both give null, so a test can wait on this result. The error dialog is never found here,
        // since it opens outside the stack.
        return root() && !root()->popups().empty() ? dynamic_cast<UpdatePopup*>(root()->popups().back().get()) : nullptr;
    }
    // Closes the update dialog on top, as its abort button does.
    void closeTopDialog()
    {
        auto* dialog = updateDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->close();
    }
    // The path is the folder or inside it (the manifest's name begins like
    // the catalogue folder's).
    static bool under(const std::string& path, const std::string& dir)
    {
        // The slash belongs to the compared prefix: with the folder "/x/build", "/x/build/a.xml"
        // matches and "/x/build-manifest.json" does not. Searching from position 0 backwards
        // compares only the start of the path.
        return path == dir || path.rfind(dir + "/", 0) == 0;
    }
    // Counts the app object's "e-l-c"; the app object exists once the root runs.
    void countCleanupNotices()
    {
        ASSERT_NE(app::KolApp::instance(), nullptr);
        // The listener hangs on the present app object and is gone with it, so this has to be
        // called again after each boot. The counter is not reset here.
        app::KolApp::instance()->addEventListener(app::KolApp::EVENT_LOAD_CLEANUP,
                                                  platform::makeListener([this](platform::Event&) { ++notices; }));
    }
    // Tells that the market screen has been made, not that it can be seen: at its first "ready" it
    // exists and is still hidden.
    bool marketShown() const { return startup() && startup()->marketTemplate() != nullptr; }

    fs::ScopedFaults faults;
    // Lets a test hold up a delete from inside the fault hook: the hook arrives at the gate, and
    // the delete goes on once the test opens it.
    testsupport::Gate gate;
    int notices = 0;
};

// A checker that offers a record without a "default" intent.
class OfferWithoutDefault final : public application::update::UpdateImplementation {
public:
    // Reports its offer from inside check() with an empty container, so the sequence gets a "has
    // update" event that has nothing to show.
    void check() override { dispatchEventWith(HAS_UPDATE, false, update::UpdateContainer{}); }
};

} // namespace

// The plain path: a valid catalogue and no offers. It also pins the order in which the navigator,
// the splash and the update service come and go.
TEST_F(StartupTest, AValidCatalogueHandsTheNavigatorOverAndTheServiceJoinsAtItsFirstChange)
{
    installCatalogue();
    bootApp();
    // Somebody else's listener on the app object outlives the sequence's own.
    ASSERT_NE(app::KolApp::instance(), nullptr);
    app::KolApp::instance()->addEventListener(app::KolApp::EVENT_ERROR, platform::makeListener([](platform::Event&) {}));
    int firstScreens = 0;
    // Attached directly after the boot, while the splash still covers the root, so that no first
    // screen goes uncounted.
    root()->addEventListener(screen::Dispatcher::EVENT_FIRST_SCREEN,
                             platform::makeListener([&](platform::Event&) { ++firstScreens; }));
    // Starts at -1 so that a "complete" event that never came differs from one that came while no
    // service was there.
    int servicesAtHandOver = -1;
    ASSERT_NE(startup(), nullptr);
    startup()->addEventListener(app::Startup::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) {
                                    // Counted inside the event, because the service joins shortly
                                    // afterwards and a later look could already find it.
                                    servicesAtHandOver = servicesOf<update::UpdateService>();
                                }));
    ASSERT_TRUE(drive([&] { return handedOver(); }));
    EXPECT_EQ(servicesAtHandOver, 0);
    // The sequence has gone; the app object it made stays with the root.
    EXPECT_EQ(root()->startup(), nullptr);
    ASSERT_NE(app::KolApp::instance(), nullptr);
    EXPECT_TRUE(app::KolApp::instance()->build()->isValid());
    // Index 0 puts the navigator beneath the splash, which is still there and goes only later.
    EXPECT_EQ(root()->getChildIndex(root()->screenNavigatior().get()), 0);
    EXPECT_NE(root()->splash(), nullptr);
    // Both checks asked the service, without their reminder gates.
    EXPECT_EQ(asked(RequestKind::AppUpdate), 1u);
    EXPECT_EQ(asked(RequestKind::Packages), 1u);

    ASSERT_TRUE(drive([&] { return servicesOf<update::UpdateService>() > 0; }));
    EXPECT_EQ(servicesOf<update::UpdateService>(), 1);
    ASSERT_TRUE(drive([&] { return root()->splash() == nullptr; }));
    EXPECT_EQ(firstScreens, 1);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_TRUE(app::KolApp::instance()->hasEventListener(app::KolApp::EVENT_ERROR));
    // The test added no listeners for these two events, so their absence shows that the sequence
    // took its own away. The error event above still has the test's listener, which must survive
    // that.
    EXPECT_FALSE(app::KolApp::instance()->hasEventListener(app::KolApp::EVENT_LOAD_BUILD));
    EXPECT_FALSE(app::KolApp::instance()->hasEventListener(app::KolApp::EVENT_LOAD_CLEANUP));
}

// The two checks run one after the other, and an open dialog holds up everything behind it.
TEST_F(StartupTest, AnAppAndACatalogueOfferOpenOneDialogAfterTheOther)
{
    installOutdatedCatalogue();
    service->setAppOffer(true);
    bootApp();
    ASSERT_TRUE(drive([&] { return updateDialog() != nullptr; }));
    EXPECT_EQ(updateDialog()->type, UpdatePopup::TYPE_APP);
    // The catalogue is asked only once the app dialog has closed.
    settle();
    // Settling first gives a catalogue request that comes too early the time to show up.
    EXPECT_EQ(asked(RequestKind::Packages), 0u);
    EXPECT_EQ(root()->popups().size(), 1u);

    closeTopDialog();
    ASSERT_TRUE(drive([&] { return updateDialog() != nullptr; }));
    // The type tells the second dialog from the first, as the wait above only asks for some update
    // dialog on top.
    EXPECT_EQ(updateDialog()->type, UpdatePopup::TYPE_BUILD);
    EXPECT_EQ(asked(RequestKind::Packages), 1u);
    EXPECT_TRUE(app::KolApp::instance()->hasUpdate());
    // An offer that is still open keeps the navigator away, although the installed catalogue is
    // valid.
    EXPECT_FALSE(handedOver());

    closeTopDialog();
    ASSERT_TRUE(drive([&] { return handedOver(); }));
    EXPECT_TRUE(root()->popups().empty());
}

TEST_F(StartupTest, TheCatalogueValidityIsTheOneFoundAtTheEndOfTheLoad)
{
    installCatalogue();
    service->setAppOffer(true);
    bootApp();
    ASSERT_TRUE(drive([&] { return updateDialog() != nullptr; }));
    // The start file goes while the dialog is open.
    ASSERT_TRUE(fs::deleteFile(appBuild() + "/application/data/resources.xml").ok());
    // The app object looks at the storage anew and finds the start file missing, while the
    // sequence keeps the answer it stored when the load ended. The hand-over follows the stored
    // answer, so a file lost while a dialog is open does not lead to the market screen.
    EXPECT_FALSE(app::KolApp::instance()->build()->isValid());
    ASSERT_NE(startup(), nullptr);
    EXPECT_TRUE(startup()->catalogueValid());
    closeTopDialog();
    ASSERT_TRUE(drive([&] { return handedOver(); }));
    EXPECT_EQ(root()->startup(), nullptr);
}

TEST_F(StartupTest, AnOfferWithoutADefaultIntentOpensNoDialog)
{
    installCatalogue();
    // Set before the boot, since the sequence asks for its checkers while it runs. The fixture's
    // destructor takes them out again.
    app::KolApp::setUpdateCheckers([](bool) {
        return std::vector<std::shared_ptr<application::update::UpdateImplementation>>{
            std::make_shared<OfferWithoutDefault>(), std::make_shared<OfferWithoutDefault>()};
    });
    bootApp();
    ASSERT_TRUE(drive([&] { return handedOver(); }));
    EXPECT_TRUE(root()->popups().empty());
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(StartupTest, AFailedCheckCountsAsNoOffer)
{
    // One way for the service to fail. An empty fault function means that no fault is installed,
    // and "stalls" marks the case that ends only when the clock moves.
    struct Case {
        const char* name;
        bool refused;
        std::function<void(CatalogueFault&)> fault;
        bool stalls = false;
    };
    const Case cases[] = {
        {"connection refused", true, {}},
        {"500", false, [](CatalogueFault& f) { f.status = 500; }},
        {"stall", false, [](CatalogueFault& f) { f.transport.stallAfter = 5; }, true},
    };
    // The cases share one service and one storage, so each round installs the catalogue afresh and
    // drops the faults of the round before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's byte count runs on over the cases, so the stall case needs a mark to tell
        // its own reply from earlier ones.
        std::size_t sent = service->server().bodyBytesSent();
        installCatalogue();
        service->clearFaults();
        service->setAppOffer(true);
        // The refused case has no function here, and calling an empty std::function would throw.
        if (c.fault) {
            // A fault applies to one kind of request, so the app check and the catalogue check get
            // one each.
            for (RequestKind kind : {RequestKind::AppUpdate, RequestKind::Packages}) {
                CatalogueFault f;
                f.kind = kind;
                f.times = 0;
                c.fault(f);
                service->addFault(f);
            }
        }
        // Port 1 on the loopback answers nobody.
        bootApp("android", c.refused ? std::optional<std::string>("https://127.0.0.1:1/kolvane/api/") : std::nullopt);
        if (c.stalls) {
            // Each check's request waits for its inactivity time-out.
            for (RequestKind kind : {RequestKind::AppUpdate, RequestKind::Packages}) {
                // Bytes beyond the mark show that the reply has begun. The request count alone is
                // not enough, because the case before may have asked already. The app check comes
                // first, since the catalogue check starts only after it has ended.
                ASSERT_TRUE(drive([&] { return asked(kind) > 0 && service->server().bodyBytesSent() > sent; }, 10000));
                sent = service->server().bodyBytesSent();
                // What has arrived is handled before the clock moves, so the 30000 ms pass as
                // silence after the last bytes.
                testsupport::pumpPending();
                clock.advance(30000);
            }
        }
        ASSERT_TRUE(drive([&] { return handedOver(); }));
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_TRUE(root()->popups().empty());
        // In the refused case the requests go to another port and never reach this service, so
        // there is nothing to count.
        if (!c.refused) EXPECT_GT(asked(RequestKind::AppUpdate), 0u);
    }
}

TEST_F(StartupTest, AFailingDeleteOpensTheErrorDialogWhoseResetRestarts)
{
    // A manifest without its start file: the catalogue is wiped, and that fails.
    installCatalogue();
    // Deleted before the hook below is set, which would refuse this delete too.
    ASSERT_TRUE(fs::deleteFile(appBuild() + "/application/data/resources.xml").ok());
    const std::string build = appBuild();
    // The hook returns the error number an operation shall fail with, and 0 lets it go on. Only
    // deletes in the catalogue folder fail; reads, writes and the manifest beside the folder are
    // left alone.
    fs::FaultInjector::setHook([build](fs::FileOp op, const std::string& path) {
        return op == fs::FileOp::Delete && under(path, build) ? EIO : 0;
    });
    bootApp();
    ASSERT_TRUE(drive([&] { return topDialog<screen::popup::AppErrorPopup>() != nullptr; }));
    // Outside the popup stack, over a blank start-up.
    EXPECT_TRUE(root()->popups().empty());
    EXPECT_FALSE(handedOver());
    ASSERT_NE(startup(), nullptr);
    EXPECT_EQ(startup()->marketTemplate(), nullptr);
    EXPECT_EQ(startup()->loader(), nullptr);

    // What the old boot was.
    std::weak_ptr<application::screen::Dispatcher> oldRoot = application::core::Application::instance()->dispatcher();
    // Weak pointers, so that the test does not keep the old boot alive. Below, the old root and
    // theme may be gone or merely disposed, and both are accepted.
    std::weak_ptr<screen::theme::VelmoTheme> oldTheme = screen::theme::VelmoTheme::current();
    // A mark the next boot's app object does not have.
    app::KolApp::instance()->setHasUpdate(true);
    int restarts = 0;
    // Attached before the button is pressed, so the one restart it causes is counted.
    application::core::Application::instance()->addEventListener(
        application::core::Application::EVENT_RESTART, platform::makeListener([&](platform::Event&) { ++restarts; }));

    // The fault has to go before the reset, which clears the storage: with the hook in place the
    // deletes would fail again.
    fs::FaultInjector::reset();
    auto* dialog = topDialog<screen::popup::AppErrorPopup>();
    dialog->resetButton()->dispatchEventWith(platform::ui::Button::EVENT_TRIGGERED);
    // Waiting for "run" alone would be met by the old root, so the root must also differ from it.
    ASSERT_TRUE(drive([&] { return root() && root() != oldRoot.lock().get() && root()->state() == "run"; }));
    EXPECT_EQ(restarts, 1);
    auto old = oldRoot.lock();
    EXPECT_TRUE(!old || old->isDisposed());
    EXPECT_NE(screen::theme::VelmoTheme::current(), oldTheme.lock());
    EXPECT_TRUE(!oldTheme.lock() || oldTheme.lock()->isDisposed());
    // The new boot runs the sequence again: storage cleared, so no catalogue.
    ASSERT_TRUE(drive([&] { return app::KolApp::instance() != nullptr; }));
    // The mark set on the old app object is missing, so the new boot has made its own.
    EXPECT_FALSE(app::KolApp::instance()->hasUpdate());
    EXPECT_FALSE(fs::exists(appBase() + "/build-manifest.json"));
}

TEST_F(StartupTest, WithoutACatalogueTheMarketScreenShowsAtEachReady)
{
    // The market list waits, so its second "ready" comes when the test says.
    CatalogueFault held;
    held.kind = RequestKind::Markets;
    // The service keeps the reply back until releaseHeld, which parts the screen's first "ready"
    // from its second.
    held.transport.held = true;
    service->addFault(held);
    bootApp();
    int splashNotices = 0;
    int firstScreens = 0;
    std::vector<bool> visibleAtNotice;
    startup()->addEventListener(app::Startup::EVENT_DISPOSE_SPLASH, platform::makeListener([&](platform::Event&) {
                                    ++splashNotices;
                                    // Read inside the event, because the screen is made visible
                                    // right after it and a later look would miss the difference.
                                    visibleAtNotice.push_back(startup()->marketTemplate()->visible());
                                }));
    root()->addEventListener(screen::Dispatcher::EVENT_FIRST_SCREEN,
                             platform::makeListener([&](platform::Event&) { ++firstScreens; }));
    ASSERT_TRUE(drive([&] { return marketShown() && splashNotices > 0; }));
    // Held by the test, to compare it with the screen at the second "ready" and to ask it for its
    // state after the sequence has gone.
    auto market = startup()->marketTemplate();
    EXPECT_EQ(market->parent(), startup().get());
    EXPECT_EQ(market->width(), 1024);
    EXPECT_EQ(market->height(), 768);
    EXPECT_TRUE(market->visible());
    // Hidden until it was ready.
    EXPECT_EQ(visibleAtNotice, std::vector<bool>{false});
    EXPECT_FALSE(handedOver());
    ASSERT_TRUE(drive([&] { return root()->splash() == nullptr; }));
    EXPECT_EQ(firstScreens, 1);
    // No update service without a catalogue; the app check alone asked.
    EXPECT_EQ(servicesOf<update::UpdateService>(), 0);
    EXPECT_EQ(asked(RequestKind::Packages), 0u);

    service->server().releaseHeld();
    ASSERT_TRUE(drive([&] { return splashNotices == 2; }));
    // The second "ready" finds the same screen, visible by now, and gives the splash notice again
    // but no second first-screen event.
    EXPECT_EQ(visibleAtNotice, (std::vector<bool>{false, true}));
    EXPECT_EQ(startup()->marketTemplate(), market);
    EXPECT_EQ(firstScreens, 1);

    // No navigator: the navigator's intents do nothing.
    for (const char* type : {"template", "market-selection"}) {
        auto m = std::make_shared<model::base::ModelIntent>();
        m->type = std::string(type);
        m->source = platform::file::toUrl(appBuild() + "/application/templates/home.xml");
        screen::Intent intent(m);
        // Without a navigator dispatch() returns false, and the checks after the loop show that
        // neither a navigator nor another market screen came of it.
        EXPECT_FALSE(intent.dispatch()) << type;
    }
    EXPECT_EQ(root()->screenNavigatior(), nullptr);
    EXPECT_EQ(startup()->marketTemplate(), market);

    // Stopping the root disposes the sequence with its market screen; the
    // app object stays with the root.
    std::weak_ptr<app::Startup> sequence = startup();
    root()->stop();
    EXPECT_EQ(root()->startup(), nullptr);
    EXPECT_TRUE(sequence.expired() || sequence.lock()->isDisposed());
    EXPECT_TRUE(market->isDisposed());
    ASSERT_NE(app::KolApp::instance(), nullptr);
    // A mark on the app object that outlived the stop; the restarted sequence must replace that
    // object, so the mark is gone at the end.
    app::KolApp::instance()->setHasUpdate(true);
    // Started again: a new sequence with an app object of its own.
    root()->start();
    ASSERT_NE(startup(), nullptr);
    EXPECT_NE(startup(), sequence.lock());
    ASSERT_TRUE(drive([&] { return marketShown(); }));
    ASSERT_NE(app::KolApp::instance(), nullptr);
    EXPECT_FALSE(app::KolApp::instance()->hasUpdate());
}

TEST_F(StartupTest, ABrokenCatalogueShowsTheLoaderOnlyWhenItsWipeTakesOver2000Ms)
{
    // Both rounds wipe the same broken catalogue; they differ only in whether the clock moves
    // while the wipe runs.
    for (const bool slow : {true, false}) {
        SCOPED_TRACE(slow ? "slow" : "quick");
        // A manifest without its start file.
        installCatalogue();
        ASSERT_TRUE(fs::deleteFile(appBuild() + "/application/data/resources.xml").ok());
        // Declared outside the branch, because the hook keeps a reference to it until the reset at
        // the end of the round.
        testsupport::Gate wipe;
        const std::string build = appBuild();
        if (slow) {
            // Returns 0 after the gate opens, so the delete is late but succeeds.
            fs::FaultInjector::setHook([build, &wipe](fs::FileOp op, const std::string& path) {
                if (op == fs::FileOp::Delete && under(path, build)) wipe.arrive();
                return 0;
            });
        }
        notices = 0;
        bootApp();
        // Only after the boot, because the sequence makes a new app object each time.
        countCleanupNotices();
        // The clock moves only where the test moves it: the wipe takes as
        // long as the test says.
        if (slow) {
            ASSERT_TRUE(testsupport::pumpUntil([&] { return wipe.arrived(); }));
            // The limit is met exactly: nothing shows at 1999 ms, and one more millisecond makes
            // 2000 and brings both the notice and the loader.
            clock.advance(1999);
            EXPECT_EQ(startup()->loader(), nullptr);
            clock.advance(1);
            EXPECT_EQ(notices, 1);
            auto loader = startup()->loader();
            ASSERT_NE(loader, nullptr);
            EXPECT_EQ(loader->parent(), startup().get());
            EXPECT_DOUBLE_EQ(loader->scaleX(), 0.25);
            EXPECT_DOUBLE_EQ(loader->scaleY(), 0.25);
            EXPECT_DOUBLE_EQ(loader->x(), 2 * loader->width());
            EXPECT_DOUBLE_EQ(loader->y(), 2 * loader->height());
            wipe.open();
            ASSERT_TRUE(drive([&] { return marketShown(); }));
            // The test's own pointer keeps the loader readable after the sequence has let go of
            // it.
            EXPECT_EQ(loader->parent(), nullptr);
            EXPECT_TRUE(loader->isDisposed());
        } else {
            // No time is advanced in this branch, so the 2000 ms never pass and no notice comes.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return marketShown(); }));
            EXPECT_EQ(notices, 0);
        }
        EXPECT_EQ(startup()->loader(), nullptr);
        EXPECT_FALSE(fs::exists(appBase() + "/build-manifest.json"));
        fs::FaultInjector::reset();
    }
}

TEST_F(StartupTest, AWipeThatFailsAfterTheLoaderShowedTakesTheLoaderAway)
{
    installCatalogue();
    ASSERT_TRUE(fs::deleteFile(appBuild() + "/application/data/resources.xml").ok());
    const std::string build = appBuild();
    // Delays and fails the same delete: the worker waits at the gate while the clock passes 2000
    // ms, then gets the error.
    fs::FaultInjector::setHook([this, build](fs::FileOp op, const std::string& path) {
        if (op != fs::FileOp::Delete || !under(path, build)) return 0;
        gate.arrive();
        return EIO;
    });
    bootApp();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return gate.arrived(); }));
    clock.advance(2000);
    auto loader = startup()->loader();
    ASSERT_NE(loader, nullptr);
    gate.open();
    ASSERT_TRUE(drive([&] { return topDialog<screen::popup::AppErrorPopup>() != nullptr; }));
    EXPECT_EQ(startup()->loader(), nullptr);
    EXPECT_EQ(loader->parent(), nullptr);
    // A failed wipe ends in the error dialog and does not go on to the market screen, unlike one
    // that succeeds.
    EXPECT_FALSE(marketShown());
}

TEST_F(StartupTest, WithoutACatalogueAnAppOfferComesBeforeTheMarketScreen)
{
    service->setAppOffer(true);
    bootApp();
    ASSERT_TRUE(drive([&] { return updateDialog() != nullptr; }));
    EXPECT_EQ(updateDialog()->type, UpdatePopup::TYPE_APP);
    // Over the splash, with no market screen yet.
    settle();
    // The splash stays up behind the dialog, as the step that would remove it, the market screen's
    // "ready", has not been reached.
    EXPECT_NE(root()->splash(), nullptr);
    EXPECT_FALSE(marketShown());
    closeTopDialog();
    ASSERT_TRUE(drive([&] { return marketShown(); }));
    EXPECT_TRUE(root()->popups().empty());
}
