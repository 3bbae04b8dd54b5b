// The catalogue road through the booted app: a fresh storage boots to the
// market screen from the local catalogue service, a language leads to the
// package configurator, its download to the installation with the real
// installer, whose end restarts the app, and the new boot hands a navigator
// over the installed catalogue with both bars built. Renders of the market
// screen and of the navigator go next to the test program (or into
// $KOL_TEST_PNG_DIR).
#include "app/BootRoad.h"

#include <gtest/gtest.h>

using namespace startuptest;

namespace {

using BootRoadTest = BootRoadFixture;

} // namespace

TEST_F(BootRoadTest, AFreshStorageInstallsACatalogueAndRestartsIntoTheNavigator)
{
    std::string market;
    std::string language;
    installThroughTheMarketScreen("boot-market.png", market, language);
    if (HasFatalFailure()) return;

    // The new boot over the installed catalogue: the navigator, with both bars.
    ASSERT_TRUE(drive([&] {
        auto nav = root() ? root()->screenNavigatior() : nullptr;
        return nav && nav->contextMenu() && nav->navigationRow() && !nav->stack().empty() && !nav->inTransition() &&
               root()->splash() == nullptr;
    }));
    ASSERT_NE(app::KolApp::instance(), nullptr);
    EXPECT_TRUE(app::KolApp::instance()->build()->isValid());
    EXPECT_EQ(*app::KolApp::instance()->build()->market, market);
    EXPECT_EQ(*app::KolApp::instance()->build()->language, language);
    EXPECT_EQ(root()->startup(), nullptr);
    EXPECT_TRUE(root()->screenNavigatior()->navigationRow()->stage() != nullptr);
    settle();
    render("boot-navigator.png");
}
