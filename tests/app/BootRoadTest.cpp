// The catalogue road through the booted app: a fresh storage boots to the
// market screen from the local catalogue service, a language leads to the
// package configurator, its download to the installation with the real
// installer, whose end restarts the app, and the new boot hands a navigator
// over the installed catalogue with both bars built. Renders of the market
// screen and of the navigator go next to the test program (or into
// $KOL_TEST_PNG_DIR).
#include "app/StartupFixture.h"

#include "platform/display/Renderer.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/Button.h"
#include "screen/component/market/MarketSlider.h"
#include "screen/popup/build/BuildInstallPopup.h"
#include "screen/popup/build/BuildPackagePopup.h"
#include "screen/template/market/TemplateMarket.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace startuptest;

namespace {

QString pngPath(const QString& name)
{
    const QByteArray dir = qgetenv("KOL_TEST_PNG_DIR");
    return QDir(dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir)).filePath(name);
}

class BootRoadTest : public StartupFixture {
protected:
    void tapOn(const platform::display::DisplayObject& object)
    {
        const QPointF at = object.getBounds(nullptr).center();
        boot->touchProcessor()->touchBegan(1, at);
        clock.advance(50);
        boot->touchProcessor()->touchEnded(1, at);
        clock.advance(platform::Scheduler::FRAME_MS);
    }
    template <class T>
    std::shared_ptr<T> topPopup() const
    {
        return root() && !root()->popups().empty() ? std::dynamic_pointer_cast<T>(root()->popups().back()) : nullptr;
    }
    void render(const QString& name)
    {
        const QImage picture = platform::display::renderStageToImage(stage());
        EXPECT_EQ(picture.size(), QSize(1024, 768));
        EXPECT_TRUE(picture.save(pngPath(name), "PNG"));
    }
};

} // namespace

TEST_F(BootRoadTest, AFreshStorageInstallsACatalogueAndRestartsIntoTheNavigator)
{
    bootApp();
    // The market screen from the service, its slider built and its language list shown.
    ASSERT_TRUE(drive([&] {
        auto s = startup();
        auto market = s ? s->marketTemplate() : nullptr;
        return market && market->slider() && market->slider()->isReadySent() && root()->splash() == nullptr &&
               market->slider()->detailState() == screen::component::market::MarketSlider::DetailState::Shown;
    }));
    EXPECT_EQ(root()->screenNavigatior(), nullptr);
    auto slider = startup()->marketTemplate()->slider();
    ASSERT_TRUE(slider->detailItem());
    ASSERT_FALSE(slider->detailItem()->rows.empty());
    settle();
    render("boot-market.png");

    // A language: the package configurator for that market and language.
    const auto row = slider->detailItem()->rows.front();
    tapOn(*row.sprite);
    ASSERT_TRUE(drive([&] {
        auto dialog = topPopup<screen::popup::BuildPackagePopup>();
        return dialog && dialog->packageView() && dialog->packageView()->download &&
               dialog->packageView()->download->isEnabled();
    }));
    auto* configurator = topPopup<screen::popup::BuildPackagePopup>().get();
    EXPECT_EQ(configurator->market(), *slider->detailItem()->market->code);
    EXPECT_EQ(configurator->language(), *row.language->code);
    const std::string market = configurator->market();
    const std::string language = configurator->language();

    // Download: the installation with the real installer, then the restart.
    const screen::Dispatcher* firstRoot = root();
    tapOn(*configurator->packageView()->download);
    ASSERT_TRUE(drive([&] { return topPopup<screen::popup::BuildInstallPopup>() != nullptr || root() != firstRoot; }));
    ASSERT_TRUE(drive([&] { return root() && root() != firstRoot && root()->state() == "run"; }, 120000));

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
