/*
 * Drives the market selection screen on the fixture's stage against a catalogue service whose
 * replies a test can fail, hold or patch. Faults are registered before the screen is built,
 * because building and starting it already sends the market request. A loader stands in for the
 * slider while the request runs, and the tests advance frames until the slider has taken over.
 * They then check the slider's state, the dispatched intents and the log of requests. The
 * application's installationContext is shared state: the screen holds it from start() to stop(),
 * also across a reload.
 */
#include "screen/market/MarketFixture.h"

#include "model/build/BuildMarket.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/component/market/MarketLoader.h"
#include "screen/component/market/MarketSlider.h"
#include "screen/popup/ConfirmationPopup.h"
#include "screen/template/TemplateFactory.h"
#include "screen/template/market/TemplateMarket.h"
#include "task/kol/ApiMarketTask.h"

#include <QImage>

using namespace markettest;
using screen::component::market::MarketSlider;
using screen::tmpl::TemplateMarket;

namespace {

// Adds the screen's ready count and its builders to the market fixture. The application is already
// started when a test body begins, so stage(), root() and KolApp::instance() can be used at once.
class MarketScreenTest : public MarketFixture {
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        start();
    }
    // The market screen as the start-up sequence builds it: full stage.
    std::shared_ptr<TemplateMarket> screenOnStage()
    {
        auto t = std::make_shared<TemplateMarket>(stage().stageWidth(), stage().stageHeight());
        // The listener goes on before the screen is added and drawn, because the first ready event
        // is sent during those calls. Attached later, it would miss that event and the counts of 1
        // and 2 below would be off by one.
        t->addEventListener(TemplateMarket::EVENT_READY, platform::makeListener([this](platform::Event&) { ++readies; }));
        root().addChild(t);
        t->draw();
        t->start();
        return t;
    }
    // Changes the market replies before the screen sees them. The default of 100 outlasts the
    // requests of a test, so a reload gets the patched reply too; a test that patches more than
    // once has to clear the faults in between.
    void patchMarkets(std::function<void(platform::Value&)> patch, int times = 100)
    {
        CatalogueFault f;
        f.kind = RequestKind::Markets;
        f.times = times;
        f.patch = std::move(patch);
        service->addFault(f);
    }
    // The first entry is put into a new array before the old one is replaced, since it is read
    // from that old array. The reply must hold at least one market; from the list of "de" and "at"
    // this leaves "de".
    static void onlyFirstMarket(platform::Value& reply)
    {
        platform::Value first = platform::Value::array();
        first.push_back(reply["markets"][0]);
        reply["markets"] = first;
    }
    // Also asks for the loader to be gone, because a slider can already exist while its flag
    // pictures are still loading.
    bool sliderShown(const TemplateMarket& t) const { return t.slider() && t.slider()->visible() && !t.loader(); }
    // Reaches 1 when the loader is up and 2 when the slider is ready. A failed request and its
    // retry add nothing in between.
    int readies = 0;
};

} // namespace

TEST_F(MarketScreenTest, AFailedRequestShowsTheErrorViewAndARetryFadesTheSliderIn)
{
    CatalogueFault failing;
    failing.kind = RequestKind::Markets;
    // Just the first request fails: the retry further down gets a normal reply without the fault
    // being cleared.
    failing.status = 500;
    service->addFault(failing);
    auto t = screenOnStage();
    // The first ready comes with the loader, before there is a reply, so a start-up that waits for
    // the screen does not depend on the service.
    EXPECT_EQ(readies, 1);
    EXPECT_TRUE(app::KolApp::instance()->installationContext);
    // The market reply's translation is not the catalogue's: built-in texts.
    EXPECT_EQ(t->headline()->text(), "Welcome ");
    EXPECT_EQ(t->subline()->text(), "Please select your country and language. ");
    EXPECT_FALSE(t->previewLabel()->visible());
    ASSERT_TRUE(t->loader());
    EXPECT_EQ(t->loader()->y(), std::round(320 * t->scale()));
    ASSERT_TRUE(drive([&] { return t->loader()->showsError(); }));
    EXPECT_TRUE(t->loader()->retryButton()->visible());
    EXPECT_FALSE(t->loader()->animation()->visible());
    // Just the leading space is compared, which leaves the wording of the error open.
    EXPECT_EQ(t->loader()->errorText()->text().substr(0, 1), " ");
    frame();
    tapOn(*t->loader()->retryButton());
    // The error view goes with the tap itself; the new reply is awaited only after this.
    EXPECT_FALSE(t->loader()->showsError());
    ASSERT_TRUE(drive([&] { return t->slider() && !t->loader(); }));
    auto slider = t->slider();
    EXPECT_EQ(readies, 2);
    // The slider is in place but still fading in, and it takes no touches until the fade has
    // ended. The two checks after the wait are the other half of this rule.
    EXPECT_FALSE(slider->touchable());
    EXPECT_LT(slider->alpha(), 1);
    // The slider is centred on the 768 high stage by a height of 230 times the scale. At a scale
    // of 1 that is (768 - 230) * 0.5 = 269.
    EXPECT_EQ(slider->y(), std::round((768 - 230 * t->scale()) * 0.5));
    frames(600);
    EXPECT_EQ(slider->alpha(), 1);
    EXPECT_TRUE(slider->touchable());
    t->stop();
    EXPECT_FALSE(app::KolApp::instance()->installationContext);
}

TEST_F(MarketScreenTest, ARestrictionChangeRelabelsAndReloads)
{
    auto t = screenOnStage();
    ASSERT_TRUE(drive([&] { return sliderShown(*t); }));
    // Taken after the first load has finished, so the later comparison counts the reload alone.
    const auto before = service->requestsOf(RequestKind::Markets).size();
    app::KolApp::instance()->setContentRestriction(std::string("preview"));
    EXPECT_TRUE(t->previewLabel()->visible());
    EXPECT_EQ(t->previewLabel()->text(), "PREVIEW-MODE \n(1.4.2) ");
    // No frame has passed since the restriction changed: the slider is dropped and the loader put
    // up inside that call. This matters for the waits below, which would otherwise be met at once
    // by the old slider.
    EXPECT_FALSE(t->slider());
    ASSERT_TRUE(t->loader());
    // The reload keeps the installation flag, so nothing that respects the flag can start between
    // the two sliders.
    EXPECT_TRUE(app::KolApp::instance()->installationContext);
    ASSERT_TRUE(drive([&] { return sliderShown(*t); }));
    EXPECT_EQ(service->requestsOf(RequestKind::Markets).size(), before + 1);
    EXPECT_EQ(service->requestsOf(RequestKind::Markets).back().queryValues("restriction"), Strings{"preview"});
    // The preview serves a third market.
    EXPECT_EQ(t->slider()->flagItems().size(), 3u);
    // Lifting the restriction reloads as setting it did, and the list goes back from three markets
    // to two.
    app::KolApp::instance()->setContentRestriction(std::nullopt);
    EXPECT_FALSE(t->previewLabel()->visible());
    ASSERT_TRUE(drive([&] { return sliderShown(*t); }));
    EXPECT_EQ(t->slider()->flagItems().size(), 2u);
}

TEST_F(MarketScreenTest, AStopDuringTheRequestAndAStartRunItAgain)
{
    CatalogueFault held;
    held.kind = RequestKind::Markets;
    // A held request reaches the server but gets no reply until releaseHeld(), which keeps the
    // screen in its loading state for as long as the test needs.
    held.transport.held = true;
    service->addFault(held);
    auto t = screenOnStage();
    // Waits until the server has the request, so that the stop hits one in flight and not one
    // still to be sent.
    ASSERT_TRUE(drive([&] { return service->server().heldCount() == 1; }));
    t->stop();
    EXPECT_FALSE(app::KolApp::instance()->installationContext);
    // The stop ends the task but leaves the loader in place, so the later start can run the
    // request again from the same view.
    EXPECT_EQ(t->loader()->task()->state(), "stop");
    t->start();
    EXPECT_TRUE(app::KolApp::instance()->installationContext);
    // A stopped request does not count as a failed one: after the restart the loading text shows,
    // not the error view.
    EXPECT_FALSE(t->loader()->showsError());
    EXPECT_TRUE(t->loader()->loadingText()->visible());
    ASSERT_TRUE(drive([&] { return sliderShown(*t); }));
    // One is the held request, the other its repetition. The held one is released only after this,
    // so the slider must have come from the second.
    EXPECT_EQ(service->requestsOf(RequestKind::Markets).size(), 2u);
    service->server().releaseHeld();
}

TEST_F(MarketScreenTest, OnlyADoubleTapOnTheCornerTogglesThePreview)
{
    auto t = screenOnStage();
    const QPointF corner = t->previewCorner()->getBounds(nullptr).center();
    EXPECT_EQ(t->previewCorner()->width(), std::round(50 * t->scale()));
    // The corner is a square at the right edge of the 1024 wide stage. At a scale of 1 it is 50
    // wide and starts at 1024 - 50 = 974.
    EXPECT_EQ(t->previewCorner()->x(), 1024 - std::round(50 * t->scale()));
    tap(corner);
    // The long pause keeps the first tap from pairing with the next one. The following two taps
    // are just 100 apart and count as a double tap, so three taps in all give exactly one intent.
    frames(1000);
    EXPECT_EQ(intentTypes(), Strings{});
    tap(corner);
    frames(100);
    tap(corner);
    frame();
    EXPECT_EQ(intentTypes(), Strings{"mode-toggle-preview"});
}

TEST_F(MarketScreenTest, DisposedDuringTheFadeNothingReachesTheSlider)
{
    auto t = screenOnStage();
    ASSERT_TRUE(drive([&] { return t->slider() && !t->loader(); }));
    // A weak pointer, because a strong one would keep the slider alive and hide whether the screen
    // let go of it.
    std::weak_ptr<MarketSlider> slider = t->slider();
    // The fade is still running at this point; another test finds it finished after 600. The 1000
    // after the disposal then runs past the end of the fade, so an animation left behind would
    // show itself.
    frames(100);
    t->removeFromParent(true);
    frames(1000);
    // Either outcome is right: the slider may be freed, or still be held by the screen, which this
    // test keeps alive, as long as it is disposed.
    EXPECT_TRUE(slider.expired() || slider.lock()->isDisposed());
}

TEST_F(MarketScreenTest, MarketsWithoutFlagPicturesAreReadyAtOnce)
{
    patchMarkets([](platform::Value& reply) {
        for (auto& m : reply["markets"]) m.erase("images");
    });
    auto t = screenOnStage();
    // Waits for the slider alone, so that the absence of the loader is checked at the very moment
    // the slider appears.
    ASSERT_TRUE(drive([&] { return t->slider() != nullptr; }));
    // The slider was ready while the loader sent its "complete": the loader
    // went inside its own event.
    EXPECT_FALSE(t->loader());
    EXPECT_TRUE(t->slider()->isReadySent());
    // The slider reports ready once, even though it had nothing to wait for.
    EXPECT_EQ(readies, 2);
    for (const auto& item : t->slider()->flagItems()) EXPECT_TRUE(item.fallback);
}

TEST_F(MarketScreenTest, FailingFlagPicturesFallBackAndTheSliderIsReady)
{
    CatalogueFault missing;
    missing.kind = RequestKind::Image;
    missing.times = 100;
    missing.status = 404;
    service->addFault(missing);
    auto t = screenOnStage();
    ASSERT_TRUE(drive([&] { return t->slider() && t->slider()->isReadySent(); }));
    for (const auto& item : t->slider()->flagItems()) EXPECT_TRUE(item.fallback);
    // No load is left open: a failed picture has to leave the count as a loaded one does. While
    // pictures are outstanding the count is above zero, as the test with held pictures shows.
    EXPECT_EQ(t->slider()->loadCount(), 0);
}

TEST_F(MarketScreenTest, TheFactoryMakesTheMarketTemplateAndIgnoresAnInitText)
{
    for (bool withInit : {false, true}) {
        auto model = std::make_shared<model::base::ModelIntent>();
        model->linkage = "default";
        model->type = "market-selection";
        model->parameters = std::make_shared<model::base::ModelParameterCollection>();
        if (withInit) model->parameters->addParam(std::make_shared<model::base::ModelParameter>("init", std::string("x")));
        screen::Intent intent(model);
        auto made = std::dynamic_pointer_cast<TemplateMarket>(screen::tmpl::TemplateFactory::getByIntent(intent));
        ASSERT_TRUE(made);
        // Compares the pointers: the template keeps the intent's own parameter collection, not a
        // copy.
        EXPECT_EQ(made->parameters, model->parameters);
        EXPECT_TRUE(made->dispatchesReadyState());
        EXPECT_FALSE(made->isReady());
        // The size has to be set before the template is added, because the addition already builds
        // the loader and makes the template ready.
        made->setScreenSize(800, 600);
        root().addChild(made);
        EXPECT_TRUE(made->isReady());
        EXPECT_TRUE(made->loader());
        made->start();
        ASSERT_TRUE(drive([&] { return made->slider() && !made->loader(); }));
        made->removeFromParent(true);
    }
    // One request for each of the two passes, so the "init" parameter causes no extra load.
    EXPECT_EQ(service->requestsOf(RequestKind::Markets).size(), 2u);
}

TEST_F(MarketScreenTest, ThePreselectionDecidesTheOpening)
{
    // One opening of the screen. The inputs are the market of the catalogue on disk (nullopt for
    // none), a patch for the reply's default market, and whether the list is cut to one market.
    // The rest is expected: sliding in, a show-all button, the code of the framed market and the
    // number of hidden flags.
    struct Case {
        const char* what;
        std::optional<std::string> installedMarket;
        std::function<void(platform::Value&)> defaults;
        bool one;
        bool slideIn;
        bool showAll;
        std::string framed;
        std::size_t hidden;
    };
    auto none = [](platform::Value& r) { r.erase("default-market"); };
    auto unlisted = [](platform::Value& r) { r["default-market"] = "zz"; };
    auto keep = [](platform::Value&) {};
    auto atDefault = [](platform::Value& r) { r["default-market"] = "at"; };
    // The market of an installed catalogue decides, and without a catalogue the reply's default
    // does. If that market is listed beside others, it is framed and the others are hidden: with
    // "at" chosen from "de" and "at", one flag is hidden. If it is not listed or there is none,
    // the flags slide in and the first market is framed. A single market needs neither the slide
    // nor the button.
    std::vector<Case> cases = {
        {"catalogue listed", "at", keep, false, false, true, "at", 1},
        {"catalogue not listed", "xx", keep, false, true, false, "de", 0},
        {"default listed", std::nullopt, atDefault, false, false, true, "at", 1},
        {"default unlisted", std::nullopt, unlisted, false, true, false, "de", 0},
        {"no default", std::nullopt, none, false, true, false, "de", 0},
        {"one market, catalogue", "de", keep, true, false, false, "de", 0},
        {"one market, no default", std::nullopt, none, true, false, false, "de", 0},
    };
    for (const auto& c : cases) {
        // The patch of the case before would still apply, as it is set for 100 requests.
        service->clearFaults();
        // The patch is kept by the service beyond this pass, so it captures copies and not the
        // loop's reference.
        const bool one = c.one;
        auto defaults = c.defaults;
        patchMarkets([one, defaults](platform::Value& r) {
            defaults(r);
            if (one) onlyFirstMarket(r);
        });
        if (c.installedMarket) {
            installed(*c.installedMarket, "deu", {"h"});
        } else {
            // An earlier case may have left a catalogue. Its manifest is deleted and the build
            // loaded again, so that the application also forgets the market it has in memory.
            // Removing a file that does not exist is no error here.
            std::filesystem::remove(manifest());
            app::KolApp::instance()->build()->load();
        }
        auto t = screenOnStage();
        ASSERT_TRUE(drive([&] { return t->slider() && t->slider()->isReadySent() && !t->loader(); })) << c.what;
        const auto& s = *t->slider();
        EXPECT_EQ(s.slidesIn(), c.slideIn) << c.what;
        EXPECT_EQ(s.showAllButton() != nullptr, c.showAll) << c.what;
        ASSERT_TRUE(s.detailItem()) << c.what;
        EXPECT_EQ(s.detailItem()->market->code.value_or(""), c.framed) << c.what;
        std::size_t hidden = 0;
        for (const auto& item : s.flagItems()) hidden += item.sprite->visible() ? 0 : 1;
        EXPECT_EQ(hidden, c.hidden) << c.what;
        // A framed market is not always a selected one. A single market counts as selected with a
        // catalogue, !(true && false), but not without one, !(true && true), and after a slide-in
        // nothing is selected although "de" is framed.
        EXPECT_EQ(s.hasSelectedMarket(), !c.slideIn && !(c.one && !c.installedMarket)) << c.what;
        if (c.slideIn) {
            EXPECT_FALSE(s.touchable()) << c.what;
            // The slide ends within 800 and touches are allowed from then on, while the detail may
            // still be fading in; the further 600 cover that fade.
            frames(800);
            EXPECT_TRUE(s.touchable()) << c.what;
            frames(600);
            EXPECT_EQ(s.detailItem()->sprite->alpha(), 1) << c.what;
        }
        t->removeFromParent(true);
    }
}

TEST_F(MarketScreenTest, ShowAllThenANeighbourTapMovesTheFrame)
{
    installed("de", "deu", {"h"});
    auto t = screenOnStage();
    ASSERT_TRUE(drive([&] { return t->slider() && t->slider()->isReadySent() && !t->loader(); }));
    frames(1200);
    auto s = t->slider();
    ASSERT_TRUE(s->showAllButton());
    tapOn(*s->showAllButton());
    EXPECT_FALSE(s->showAllButton());
    const auto& neighbour = s->flagItems()[1];
    // The neighbour is made visible by the tap itself and then fades in, so visibility and full
    // alpha are checked at different times.
    EXPECT_TRUE(neighbour.sprite->visible());
    frames(1100);
    EXPECT_EQ(neighbour.sprite->alpha(), 1);
    s->tapFlag(1);
    // The old detail has to fade out before the new market gets its own.
    EXPECT_EQ(s->detailState(), MarketSlider::DetailState::Removing);
    // Well beyond the 1150 after which the next test finds the new detail fading in, so the change
    // is over when the index and the market are read.
    frames(1600);
    settle();
    frames(700);
    EXPECT_EQ(s->currentIndex(), 1);
    ASSERT_TRUE(s->detailItem());
    EXPECT_EQ(s->detailItem()->market->code.value_or(""), "at");
}

TEST_F(MarketScreenTest, ADragDuringTheFadeInRemovesTheDetailWhenTheFadeEnds)
{
    // The installed catalogue makes the screen open with a preselected market, which is what
    // brings the show-all button tapped below.
    installed("de", "deu", {"h"});
    auto t = screenOnStage();
    ASSERT_TRUE(drive([&] { return t->slider() && t->slider()->isReadySent() && !t->loader(); }));
    frames(1200);
    auto s = t->slider();
    tapOn(*s->showAllButton());
    frames(1100);
    s->tapFlag(1);
    // This wait has to end inside the new detail's fade-in, after the old detail is gone. It
    // depends on the slider's durations, and the assertion below stops the test if they no longer
    // match.
    frames(1150);
    // The new detail is fading in; a drag begins meanwhile.
    ASSERT_EQ(s->detailState(), MarketSlider::DetailState::Adding);
    // The scroller's events are sent by hand in place of a real drag. While a detail is being
    // added, the start of the drag only notes that it must be removed, and the end of the scroll
    // only notes that a new one must be created. Both wait their turn, so two fades do not run at
    // once.
    s->scroller()->dispatchEventWith(platform::ui::Scroller::EVENT_BEGIN_INTERACTION);
    EXPECT_TRUE(s->hasPendingRemoval());
    s->scroller()->dispatchEventWith(platform::ui::Scroller::EVENT_SCROLL_COMPLETE);
    EXPECT_TRUE(s->hasPendingCreate());
    frames(600);
    EXPECT_EQ(s->detailState(), MarketSlider::DetailState::Removing);
    frames(600);
    // The create that waited runs after the fade-out, for the market framed then.
    EXPECT_EQ(s->detailState(), MarketSlider::DetailState::Adding);
    EXPECT_FALSE(s->hasPendingCreate());
}

TEST_F(MarketScreenTest, LanguageRowsOfferRemovalOrTheConfigurator)
{
    installed("de", "eng", {"h"});
    auto t = screenOnStage();
    ASSERT_TRUE(drive([&] { return t->slider() && t->slider()->isReadySent() && !t->loader(); }));
    frames(1200);
    auto s = t->slider();
    const auto& rows = s->detailItem()->rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].installed);
    EXPECT_TRUE(rows[1].installed);
    ASSERT_TRUE(rows[1].removeButton);
    EXPECT_EQ(rows[1].removeButton->label(), " Delete data ");
    // Short name: button beside the label, at the column's right edge.
    EXPECT_EQ(rows[1].removeButton->x() + rows[1].removeButton->width(), std::round(330 * s->scale));
    // The top of the button lies above the lower edge of the label, so both share a line. A long
    // name gives the other layout, with the button starting at the label's height.
    EXPECT_LT(rows[1].removeButton->y(), rows[1].label->height());
    tapOn(*rows[1].removeButton);
    EXPECT_EQ(intentTypes(), Strings{"remove-build"});
    ASSERT_TRUE(topPopup<screen::popup::RemoveBuildPopup>());
    topPopup<screen::popup::RemoveBuildPopup>()->close();
    // Another language asks first, then opens the configurator.
    tapOn(*rows[0].sprite);
    auto confirm = topPopup<screen::popup::ConfirmationPopup>();
    ASSERT_TRUE(confirm);
    // Still just the removal intent: the question itself dispatches nothing until it is answered.
    EXPECT_EQ(intents.size(), 1u);
    auto buttons = findAll<platform::ui::Button>(*confirm);
    ASSERT_EQ(buttons.size(), 2u);
    frame();
    // The first button in the popup is the one that confirms.
    tapOn(*buttons[0]);
    ASSERT_EQ(intents.size(), 2u);
    EXPECT_EQ(intents[1].type, "build-package-configurator");
    EXPECT_EQ(intents[1].parameters, (Strings{"market=de", "language=deu"}));
    EXPECT_TRUE(topPopup<screen::popup::BuildPackagePopup>());
}

TEST_F(MarketScreenTest, WithoutACatalogueALanguageOpensTheConfiguratorAtOnce)
{
    auto t = screenOnStage();
    ASSERT_TRUE(drive([&] { return t->slider() && t->slider()->isReadySent() && !t->loader(); }));
    frames(1200);
    const auto& rows = t->slider()->detailItem()->rows;
    for (const auto& r : rows) EXPECT_FALSE(r.installed);
    // With no catalogue to replace there is no question, so the first intent is already the
    // configurator's. The row is the second language, "eng".
    tapOn(*rows[1].sprite);
    ASSERT_EQ(intents.size(), 1u);
    EXPECT_EQ(intents[0].parameters, (Strings{"market=de", "language=eng"}));
    EXPECT_TRUE(topPopup<screen::popup::BuildPackagePopup>());
}

TEST_F(MarketScreenTest, ALongInstalledNameWrapsTheButtonBelow)
{
    patchMarkets([](platform::Value& r) {
        // The name of the first language is replaced because "deu" is the one installed below, and
        // the remove button belongs to the installed row.
        r["markets"][0]["languages"][0]["name"] =
            "Deutsch mit einem sehr langen Namen, der die ganze Spalte füllt und noch weiter geht";
    });
    installed("de", "deu", {"h"});
    auto t = screenOnStage();
    ASSERT_TRUE(drive([&] { return t->slider() && t->slider()->isReadySent() && !t->loader(); }));
    const auto& row = t->slider()->detailItem()->rows[0];
    ASSERT_TRUE(row.installed);
    EXPECT_EQ(row.removeButton->y(), std::round(row.label->height()));
}

TEST_F(MarketScreenTest, DisposedDuringTheSlideInOrWhileFlagsLoad)
{
    CatalogueFault flags;
    flags.kind = RequestKind::Image;
    flags.times = 100;
    flags.transport.held = true;
    service->addFault(flags);
    auto t = screenOnStage();
    // Waits until pictures are really outstanding, so that the disposal meets open loads.
    ASSERT_TRUE(drive([&] { return t->slider() != nullptr && service->server().heldCount() > 0; }));
    // Held strongly on purpose: the replies released after the disposal must find a disposed
    // slider, and its state is read at the end.
    auto slider = t->slider();
    EXPECT_GT(slider->loadCount(), 0);
    t->removeFromParent(true);
    service->server().releaseHeld();
    settle();
    frames(1000);
    EXPECT_TRUE(slider->isDisposed());
}
