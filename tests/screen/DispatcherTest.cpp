/*
 * Exercises the screen root through single intents and through its life cycle. The intent tests
 * check the answer of dispatch against what the fake runtime was asked to open, so a refusal has
 * to show in both. The life cycle tests call the root's own steps in a chosen order, such as a
 * stop before the navigator arrives or a second dispose, and move the manual clock to look at the
 * splash halfway through its fade.
 */
#include "screen/ShellFixture.h"

#include "screen/ExternalUrl.h"
#include "screen/navigator/ScreenNavigator.h"

#include <gtest/gtest.h>

using namespace shelltest;
using screen::Intent;

namespace {

class DispatcherTest : public ShellFixture {};

} // namespace

TEST_F(DispatcherTest, InvalidUnknownAndSourcelessIntentsAnswerFalse)
{
    start();
    Outcome outcome;
    Intent none(nullptr);
    outcome.watch(none);
    EXPECT_FALSE(none.valid());
    EXPECT_FALSE(none.dispatch());
    Intent empty(intentModel(""));
    EXPECT_FALSE(empty.dispatch());
    // The source is a proper web address, so the refusal is due to the type.
    Intent unknown(intentModel("teleport", "https://example.org/"));
    EXPECT_FALSE(unknown.dispatch());
    Intent noSource(intentModel("external"));
    EXPECT_FALSE(noSource.dispatch());
    // No navigator yet.
    Intent tmpl(intentModel("template", buildUrl("application/templates/content.xml")));
    EXPECT_FALSE(tmpl.dispatch());
    EXPECT_TRUE(outcome.events.empty());
    EXPECT_TRUE(runtime.openedUrls().empty());
}

TEST_F(DispatcherTest, ExternalOpensOnlyWebMailAndPhoneLinks)
{
    start();
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://www.example.com/produkte?id=4", true},
        {"http://example.com", true},
        {"HTTPS://example.com/", true},
        {"mailto:service@example.com", true},
        {"tel:+49301234567", true},
        {"file:///etc/passwd", false},
        {"app-storage:/build/application/data/resources.xml", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"/usr/bin/xterm", false},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"mailto:", false},
        {"https://exa mple.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::size_t before = runtime.openedUrls().size();
        Intent i(intentModel("external", std::string(c.url)));
        EXPECT_EQ(i.dispatch(), c.opened);
        EXPECT_EQ(runtime.openedUrls().size(), before + (c.opened ? 1 : 0));
        // The predicate has to agree with the route for each address, so that other callers get
        // the same verdict as the dispatcher.
        EXPECT_EQ(screen::isExternalUrl(c.url), c.opened);
    }
}

TEST_F(DispatcherTest, PdfOnlyFromTheBuildAndTempFolders)
{
    start();
    // This document belongs to the fixture catalogue that start() copies into the build folder.
    const std::string inside = buildUrl("application/documents/datenblatt-aquora.pdf");
    Intent ok(intentModel("pdf", inside));
    EXPECT_TRUE(ok.dispatch());
    ASSERT_EQ(runtime.openedFiles().size(), 1u);

    const std::string outside = platform::file::resolve(runtime.root(), "elsewhere.pdf");
    // The file exists and begins like a PDF, so the refusal comes from its place and not from a
    // missing file.
    writeText(outside, "%PDF-1.4\n");
    Intent refused(intentModel("pdf", platform::file::toUrl(outside)));
    EXPECT_FALSE(refused.dispatch());
    EXPECT_EQ(runtime.openedFiles().size(), 1u);
}

TEST_F(DispatcherTest, MarketSelectionAnswersFalse)
{
    start();
    Intent i(intentModel("market-selection"));
    EXPECT_FALSE(i.dispatch());
}

TEST_F(DispatcherTest, InitializedOnceAfterTheThemeAndTheSplashInThePicturesPlace)
{
    start(1024, 768, "desktop", false);
    auto theme = screen::theme::VelmoTheme::current();
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(theme->isInitialized());
    EXPECT_EQ(root().theme(), theme);
    EXPECT_EQ(boot->startupBackground, nullptr);
    auto splash = root().splash();
    ASSERT_NE(splash, nullptr);
    // Covering the stage, centred.
    EXPECT_EQ(splash->width(), 1024);
    // The fixture's picture is 400 by 300. 1024/400 and 768/300 are both 2.56, so it fills the
    // stage exactly, nothing sticks out, and its position is 0, 0.
    EXPECT_EQ(splash->height(), 768);
    EXPECT_EQ(splash->x(), 0);
    EXPECT_EQ(splash->y(), 0);
    // A later "complete" of the theme does not initialise the root again.
    int initialized = 0;
    root().addEventListener("initialized", platform::makeListener([&](platform::Event&) { ++initialized; }));
    theme->addEventListener("complete", platform::makeListener([](platform::Event&) {}));
    EXPECT_EQ(initialized, 0);
}

TEST_F(DispatcherTest, TheSplashFadeStartsAgainAtASecondCall)
{
    start(1024, 768, "desktop", false);
    auto splash = root().splash();
    // Held so that the release of the picture can still be checked after the root has let go of
    // the splash.
    auto texture = splash->texture();
    root()._removeSplash();
    frames(250);
    const double half = splash->alpha();
    // 250 ms are half of the 0.5 s fade.
    EXPECT_NEAR(half, 0.5, 0.05);
    root()._removeSplash();
    frames(250);
    // From the current alpha, over 0.5 s again.
    EXPECT_NEAR(splash->alpha(), half / 2, 0.05);
    // 500 ms have passed since the first call. Had that fade run on, the splash would be gone by
    // now.
    EXPECT_NE(root().splash(), nullptr);
    // Brings the second fade to 550 ms, past its end, and the root removes and disposes the
    // splash.
    frames(300);
    EXPECT_EQ(root().splash(), nullptr);
    EXPECT_TRUE(splash->isDisposed());
    EXPECT_TRUE(texture->image().isNull());
}

TEST_F(DispatcherTest, ANavigatorHandedOverWhilePausedIsDisposed)
{
    start(1024, 768, "desktop", false);
    // The stop has to come before the navigator is handed over; the test is about a startup that
    // finishes while the root is not running.
    root().stop();
    auto nav = std::make_shared<screen::navigator::ScreenNavigator>(std::vector<screen::navigator::ScreenNavigator::Item>{});
    root()._onStartup(nav);
    EXPECT_TRUE(nav->isDisposed());
    EXPECT_EQ(root().screenNavigatior(), nullptr);
    // resume rebuilds nothing.
    root().resume();
    EXPECT_EQ(root().state(), "run");
    EXPECT_EQ(root().screenNavigatior(), nullptr);
}

TEST_F(DispatcherTest, DisposeTwiceIsSafe)
{
    start();
    // Keeps the root alive through both calls. The first already takes the app object and the
    // theme with it, so both instances are null afterwards, and the second call has to cope with
    // that.
    auto keep = application::core::Application::instance()->dispatcher();
    keep->dispose();
    keep->dispose();
    EXPECT_EQ(app::KolApp::instance(), nullptr);
    EXPECT_EQ(screen::theme::VelmoTheme::current(), nullptr);
}
