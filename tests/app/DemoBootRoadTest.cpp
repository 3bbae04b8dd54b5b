// The catalogue road through the booted app over the built demo catalogue,
// served by the local catalogue service on 127.0.0.1, with every template
// as the app builds it: a fresh storage boots to the market screen, a
// language leads to the package configurator, its download to the real
// installer and the restart, and the new boot's navigator fades in the
// demo's start page; at the navigator's first "change" the splash starts
// to fade, and once it has gone the start page stands alone. Renders of the
// market screen and of the start page go next to the test program (or into
// $KOL_TEST_PNG_DIR).
#include "app/BootRoad.h"

#include "model/template/content/ModelTemplateContent.h"
#include "platform/anim/Juggler.h"
#include "platform/display/Image.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/content/TemplateContent.h"
#include "screen/template/content/block/TemplateBlockHomeVariant2.h"
#include "support/screen/ShownTexts.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

// Built with the demo only (KOL_BUILD_DEMO).
#ifdef KOL_DEMO_DIR
namespace {

using namespace startuptest;
using screen::tmpl::content::TemplateContent;

class DemoBootRoadTest : public BootRoadFixture {
protected:
    DemoBootRoadTest() : BootRoadFixture(KOL_DEMO_DIR "/catalogue") { useAppTemplates(); }
};

// What the navigator's first "change" found, when it came.
struct FirstChange {
    double at = -1;
    bool splashShown = false;
    bool splashFading = false;
    double splashAlpha = -1;
    std::shared_ptr<screen::tmpl::TemplateBase> current;
    bool currentReady = false;
    bool currentVisible = false;
};

TEST_F(DemoBootRoadTest, AFreshStorageInstallsTheDemoAndTheSplashFadesOverItsStartPage)
{
    std::string market;
    std::string language;
    installThroughTheMarketScreen("boot-demo-market.png", market, language);
    if (HasFatalFailure()) return;
    EXPECT_EQ(market, "de");
    EXPECT_EQ(language, "deu");

    // The new boot's navigator: its first "change", the start page's
    // building (its first stage add) and its "ready", on the manual clock.
    FirstChange change;
    double builtAt = -1;
    double readyAt = -1;
    double firstScreenAt = -1;
    std::shared_ptr<screen::navigator::ScreenNavigator> nav;
    std::shared_ptr<TemplateContent> page;
    platform::Subscriptions subscriptions;
    ASSERT_TRUE(drive([&] {
        if (!nav && root() && root()->screenNavigatior()) {
            nav = root()->screenNavigatior();
            // The root listens first (from the hand-over), so the fade has begun.
            subscriptions.listenOnce(*nav, screen::navigator::ScreenNavigator::EVENT_CHANGE,
                                     [&](platform::Event&) {
                                         change.at = clock.now();
                                         const auto& splash = root()->splash();
                                         change.splashShown = splash && splash->parent() != nullptr;
                                         change.splashFading =
                                             splash && platform::anim::Juggler::main().containsTweens(splash.get());
                                         change.splashAlpha = splash ? splash->alpha() : -1;
                                         change.current = nav->stack().empty() ? nullptr : nav->stack().back();
                                         change.currentReady = change.current && change.current->isReady();
                                         change.currentVisible = change.current && change.current->visible();
                                     });
            subscriptions.listenOnce(*root(), screen::Dispatcher::EVENT_FIRST_SCREEN,
                                     [&](platform::Event&) { firstScreenAt = clock.now(); });
        }
        if (nav && !page && !nav->stack().empty()) {
            page = std::dynamic_pointer_cast<TemplateContent>(nav->stack().front());
            if (!page) return true;
            subscriptions.listenOnce(*page, TemplateContent::EVENT_READY,
                                     [&](platform::Event&) { readyAt = clock.now(); });
        }
        if (page && builtAt < 0 && page->stage()) builtAt = clock.now();
        return firstScreenAt >= 0;
    }));
    ASSERT_TRUE(page) << "the start page is no content page";
    ASSERT_EQ(nav, root()->screenNavigatior());
    EXPECT_EQ(root()->startup(), nullptr);
    ASSERT_NE(app::KolApp::instance(), nullptr);
    EXPECT_EQ(*app::KolApp::instance()->build()->market, market);
    EXPECT_EQ(*app::KolApp::instance()->build()->language, language);

    // The first "change" came over the start page, shown and ready, while
    // the splash still stood over it and had begun its fade.
    ASSERT_GE(change.at, 0);
    EXPECT_EQ(change.current, page);
    EXPECT_TRUE(change.currentReady);
    EXPECT_TRUE(change.currentVisible);
    EXPECT_TRUE(change.splashShown);
    EXPECT_TRUE(change.splashFading);
    EXPECT_GT(change.splashAlpha, 0);
    EXPECT_GE(readyAt, builtAt);
    EXPECT_LE(readyAt, change.at);
    // The fade takes its half second (its first step may fall in the frame
    // of the "change" itself), and then the splash has gone.
    EXPECT_GE(firstScreenAt - change.at, screen::Dispatcher::SPLASH_FADE * 1000 - platform::Scheduler::FRAME_MS - 1);
    EXPECT_LE(firstScreenAt - change.at, screen::Dispatcher::SPLASH_FADE * 1000 + 3 * platform::Scheduler::FRAME_MS);
    EXPECT_EQ(root()->splash(), nullptr);

    // The navigator's current screen is the start page of the demo's
    // navigation, with its content built: the home block of the second
    // variant (the app is newer than 1.0.0) with its headline.
    ASSERT_FALSE(nav->stack().empty());
    EXPECT_EQ(nav->stack().back(), page);
    EXPECT_FALSE(nav->inTransition());
    ASSERT_TRUE(page->model());
    ASSERT_TRUE(page->model()->source);
    EXPECT_TRUE(page->model()->source->ends_with("/home.xml")) << *page->model()->source;
    ASSERT_FALSE(page->contents().empty());
    int homes = 0;
    for (const auto& container : page->contents()) {
        ASSERT_TRUE(container->getBlockLayout());
        for (const auto& block : container->blocks())
            homes += std::dynamic_pointer_cast<screen::tmpl::content::TemplateBlockHomeVariant2>(block) ? 1 : 0;
    }
    EXPECT_EQ(homes, 1);
    EXPECT_GT(page->contentHeight(), 0);
    EXPECT_TRUE(page->visible());
    EXPECT_EQ(page->alpha(), 1);
    EXPECT_TRUE(testsupport::screen::shows(*page, "Willkommen bei Kolvane"));
    // Each column links to its section, and its picture stays inside the stage.
    for (const char* link : {"Sortiment", "Medien", "Inspiration"})
        EXPECT_TRUE(testsupport::screen::shows(*page, link)) << link;
    for (const auto& picture : testsupport::screen::findViews<platform::display::Image>(*page))
        EXPECT_LE(picture->getBounds(nullptr).right(), stage().stageWidth());

    // For the record: how long the start page took from its building to its "ready".
    std::cout << "[ figures  ] start page built at " << builtAt << " ms, ready at " << readyAt << " ms ("
              << readyAt - builtAt << " ms after building), first change at " << change.at
              << " ms, splash gone at " << firstScreenAt << " ms (manual clock)" << std::endl;

    settle();
    render("boot-demo-start.png");
    // The page's dark texts stand on a white stage where no block draws.
    const QImage shown = platform::display::renderStageToImage(stage());
    EXPECT_EQ(shown.pixelColor(512, 600), QColor(Qt::white));
}

} // namespace
#endif
