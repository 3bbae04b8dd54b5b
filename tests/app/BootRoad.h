#pragma once

// The catalogue road a user takes on a fresh storage, by the stage's touch
// input: the market screen from the local catalogue service, the first
// language of the market shown, the package configurator for it, its
// download to the installation with the real installer, and the restart its
// end makes. Renders go next to the test program (or into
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

#include <string>

namespace startuptest {

class BootRoadFixture : public StartupFixture {
protected:
    using StartupFixture::StartupFixture;

    static QString pngPath(const QString& name)
    {
        const QByteArray dir = qgetenv("KOL_TEST_PNG_DIR");
        return QDir(dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir))
            .filePath(name);
    }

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

    // Boots a fresh storage to the market screen (rendered to `marketPng`),
    // taps the first language of the market shown and the configurator's
    // download, and waits until the installation's restart runs a new
    // screen root. `market` and `language` receive the configurator's.
    // Callers check HasFatalFailure() after it.
    void installThroughTheMarketScreen(const QString& marketPng, std::string& market, std::string& language)
    {
        bootApp();
        // The market screen from the service, its slider built and its language list shown.
        ASSERT_TRUE(drive([&] {
            auto s = startup();
            auto page = s ? s->marketTemplate() : nullptr;
            return page && page->slider() && page->slider()->isReadySent() && root()->splash() == nullptr &&
                   page->slider()->detailState() == screen::component::market::MarketSlider::DetailState::Shown;
        }));
        EXPECT_EQ(root()->screenNavigatior(), nullptr);
        auto slider = startup()->marketTemplate()->slider();
        ASSERT_TRUE(slider->detailItem());
        ASSERT_FALSE(slider->detailItem()->rows.empty());
        settle();
        render(marketPng);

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
        market = configurator->market();
        language = configurator->language();

        // Download: the installation with the real installer, then the restart.
        const screen::Dispatcher* firstRoot = root();
        tapOn(*configurator->packageView()->download);
        ASSERT_TRUE(
            drive([&] { return topPopup<screen::popup::BuildInstallPopup>() != nullptr || root() != firstRoot; }));
        ASSERT_TRUE(drive([&] { return root() && root() != firstRoot && root()->state() == "run"; }, 120000));
    }
};

} // namespace startuptest
