/*
 * Follows one catalogue through its whole life: chosen and installed from the market screen,
 * updated to a new revision by the update service, and finally removed. Each stage ends in a
 * restart of the app, which the test counts and then carries out with restarted(). What was
 * installed is judged by the manifest file, so the stages depend on each other and have to run in
 * this order.
 */
#include "screen/market/MarketFixture.h"

#include "application/core/Preferences.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/component/market/BuildPackageList.h"
#include "screen/component/market/MarketSlider.h"
#include "screen/popup/update/UpdatePopup.h"
#include "screen/template/market/TemplateMarket.h"
#include "update/UpdateCheckers.h"
#include "update/UpdateService.h"

#include <QFile>

using namespace markettest;
using screen::tmpl::TemplateMarket;

namespace {

class CatalogueRoadTest : public MarketFixture {
protected:
    // Answers a null value when the file cannot be opened or does not hold valid JSON, so both
    // cases show up as failed comparisons in the test.
    platform::Value manifestJson() const
    {
        QFile f(QString::fromStdString(manifestPath));
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        return platform::parseJson(f.readAll().toStdString()).value_or(platform::Value(nullptr));
    }
    // Kept: the app object goes with every restart.
    std::string manifestPath;
};

} // namespace

TEST_F(CatalogueRoadTest, MarketConfiguratorInstallationUpdateAndRemoval)
{
    start();
    update::UpdateCheckers::install();
    manifestPath = manifest();

    // No catalogue: the market screen, a language, the configurator.
    auto screen = readyMarketScreen();
    const auto& rows = screen->slider()->detailItem()->rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].language->code.value_or(""), "deu");
    tapOn(*rows[0].sprite);
    auto configurator = topPopup<screen::popup::BuildPackagePopup>();
    ASSERT_TRUE(configurator);
    ASSERT_TRUE(drive([&] { return configurator->packageView().has_value(); }));
    // Taken before the download is tapped, to compare its size with the packages in the manifest.
    const auto chosen = configurator->packageView()->list->getSelectedPackages();
    frame();
    tapOn(*configurator->packageView()->download);
    ASSERT_TRUE(topPopup<screen::popup::BuildInstallPopup>());
    ASSERT_TRUE(drive([&] { return restarts == 1; }));
    // Two intents in this order: the language row opens the configurator, and its download button
    // opens the installation.
    EXPECT_EQ(intentTypes(), (Strings{"build-package-configurator", "build-package-installation"}));
    auto json = manifestJson();
    EXPECT_EQ(json["market"], "de");
    EXPECT_EQ(json["language"], "deu");
    EXPECT_EQ(json["packages"].size(), chosen.size());

    // The next revision: the update service finds the offer, its dialog installs it.
    restarted();
    ASSERT_TRUE(app::KolApp::instance()->build()->isValid());
    // The installed build is valid but now behind the service, and that is why validate() answers
    // false below.
    service->setCurrentRevision("2");
    auto updates = std::make_shared<update::UpdateService>();
    EXPECT_FALSE(updates->validate());
    updates->run();
    ASSERT_TRUE(drive([&] { return topPopup<screen::popup::UpdatePopup>() != nullptr; }));
    auto offer = topPopup<screen::popup::UpdatePopup>();
    EXPECT_EQ(offer->type, "build");
    frame();
    tapOn(*offer->updateButton());
    ASSERT_TRUE(topPopup<screen::popup::BuildInstallPopup>());
    ASSERT_TRUE(drive([&] { return restarts == 2; }));
    // The service has done its part once the installation asks for the restart, so it is ended
    // before the app is started again.
    updates->kill();
    EXPECT_EQ(intents.back().type, "build-package-installation");
    EXPECT_EQ(intents.back().values("market"), Strings{"de"});
    json = manifestJson();
    // The order of the packages in the manifest is left open; the base package only has to be
    // among them.
    EXPECT_NE(std::find(json["packages"].begin(), json["packages"].end(), hashOf("base-installation", "standard")),
              json["packages"].end());

    // Removal from the market screen.
    restarted();
    screen = readyMarketScreen();
    // These rows belong to the screen opened after the restart; "rows" above still refers to the
    // first screen.
    const auto& installedRows = screen->slider()->detailItem()->rows;
    ASSERT_TRUE(installedRows[0].installed);
    tapOn(*installedRows[0].removeButton);
    auto removal = topPopup<screen::popup::RemoveBuildPopup>();
    ASSERT_TRUE(removal);
    frame();
    tapOn(*removal->confirmButton());
    ASSERT_TRUE(drive([&] { return restarts == 3; }));
    // Uses the path saved at the start, since the removal has already asked for the next restart.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(manifestPath)));
}
