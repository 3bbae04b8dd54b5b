/*
 * Brings the market screen and the catalogue and update dialogs into chosen states and saves a PNG
 * of each at two stage sizes. The fixture boots the app at the size given by the test parameter,
 * each test then steers the state through service faults, installed files or hand-dispatched task
 * events, and write() saves the stage. Pictures are checked for their pixel size, not compared
 * with a reference.
 */
#include "screen/market/MarketFixture.h"

#include "platform/display/Renderer.h"
#include "platform/ui/ToggleButton.h"
#include "screen/component/market/BuildPackageList.h"
#include "screen/component/market/MarketSlider.h"
#include "screen/popup/update/UpdatePopup.h"
#include "screen/template/market/TemplateMarket.h"
#include "task/kol/BuildInstallTask.h"
#include "update/UpdateContainer.h"

#include <QCoreApplication>
#include <QImage>

using namespace markettest;
using screen::tmpl::TemplateMarket;

namespace {

// The suffix keeps the two runs from overwriting each other's pictures and also decides the test's
// name.
struct Size {
    double width;
    double height;
    const char* suffix;
};

class MarketRenderTest : public MarketFixture, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override
    {
        // Has to run before start(), which reads the API address from the service created there.
        MarketFixture::SetUp();
        start(GetParam().width, GetParam().height);
    }
    // Uses the folder from KOL_TEST_PNG_DIR, or the test program's own folder if that is unset or
    // empty. "market-show-all" with the suffix "-hd" becomes "market-show-all-hd.png".
    QString out(const std::string& name) const
    {
        const QByteArray dir = qgetenv("KOL_TEST_PNG_DIR");
        const QString folder = dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir);
        return QDir(folder).filePath(QString::fromStdString(name + GetParam().suffix + ".png"));
    }
    void write(const std::string& name)
    {
        // One more frame lets changes made just before the call reach the stage before it is
        // drawn.
        frame();
        const QString path = out(name);
        ASSERT_TRUE(platform::display::writeStagePng(stage(), path));
        EXPECT_EQ(QImage(path).size(), QSize(int(GetParam().width), int(GetParam().height)));
    }
};

} // namespace

TEST_P(MarketRenderTest, TheMarketScreenAfterTheSlideInAndWithShowAll)
{
    CatalogueFault noDefault;
    noDefault.kind = RequestKind::Markets;
    // Without a default market in the reply and with no build installed, the screen has nothing to
    // preselect, and the slider reports that it slides in.
    noDefault.patch = [](platform::Value& reply) { reply.erase("default-market"); };
    service->addFault(noDefault);
    auto slideIn = readyMarketScreen();
    EXPECT_TRUE(slideIn->slider()->slidesIn());
    write("market-slide-in");
    slideIn->removeFromParent(true);
    // Now a valid build exists, so the next screen starts preselected and has the button that
    // shows all. The hash is a plain placeholder text, as the manifest check in installed()
    // accepts it.
    installed("de", "deu", {"h"});
    auto preselected = readyMarketScreen();
    ASSERT_TRUE(preselected->slider()->showAllButton());
    write("market-preselected");
    tapOn(*preselected->slider()->showAllButton());
    frames(1500);
    write("market-show-all");
}

TEST_P(MarketRenderTest, TheCatalogueDialogs)
{
    auto configurator = std::make_shared<screen::popup::BuildPackagePopup>(std::string("de"), std::string("deu"));
    root().pushPopup(configurator);
    ASSERT_TRUE(drive([&] { return configurator->packageView().has_value(); }));
    frames(500);
    write("dialog-configurator");

    // Holds back the file requests so that the real installation does not move on while the task's
    // events are dispatched by hand below.
    CatalogueFault held;
    held.kind = RequestKind::FileOperations;
    held.transport.held = true;
    service->addFault(held);
    std::vector<std::string> hashes{hashOf("base-installation", "standard")};
    auto install = std::make_shared<screen::popup::BuildInstallPopup>(std::string("de"), std::string("eng"), hashes);
    root().pushPopup(install);
    auto& task = *install->installTask();
    using P = task::kol::BuildInstallTask::Progress;
    // The sizes are multiples of 1048576, which is 1024 * 1024, so the dialog gets fractional
    // amounts to format.
    task.dispatchEventWith("update", false, P{2, 42, 5.2 * 1048576, 12.4 * 1048576});
    frames(500);
    write("dialog-install-progress");
    task.dispatchEventWith("error");
    write("dialog-install-general");
    task.dispatchEventWith(task::kol::BuildInstallTask::EVENT_ERROR_DISKSPACE, false,
                           task::kol::BuildInstallTask::DiskSpace{1.5 * 1048576, 80 * 1048576});
    write("dialog-install-diskspace");
    task.dispatchEventWith(task::kol::BuildInstallTask::EVENT_ERROR_CRITICAL);
    write("dialog-install-critical");
    // The held requests are let go before the install dialog closes, and both dialogs are gone
    // before the removal dialog is pushed.
    service->server().releaseHeld();
    install->close(true);
    configurator->close();
    installed("de", "eng");
    root().pushPopup(std::make_shared<screen::popup::RemoveBuildPopup>());
    write("dialog-removal");
    topPopup<screen::popup::RemoveBuildPopup>()->close();

    // The offer is filled in by hand, so this dialog needs no update reply from the service. Its
    // one intent is stored under the same key as its linkage, "default".
    update::UpdateContainer offer;
    offer.releaseNotes = {{"headline", "New app version"}, {"description", "The new version brings improvements."}};
    offer.context = "Version 2.0.0";
    auto intent = std::make_shared<model::base::ModelIntent>();
    intent->linkage = "default";
    intent->type = "external";
    intent->source = "https://store.example/app";
    offer.intents["default"] = intent;
    root().pushPopup(std::make_shared<screen::popup::UpdatePopup>(offer));
    write("dialog-update");
}

// GoogleTest allows no hyphen in these names, so the suffix is not used directly: an empty one
// starts with the terminating zero and gives "sd", while "-hd" gives "hd".
INSTANTIATE_TEST_SUITE_P(BothSizes, MarketRenderTest,
                         ::testing::Values(Size{1024, 768, ""}, Size{2048, 1536, "-hd"}),
                         [](const auto& info) { return std::string(info.param.suffix[0] ? "hd" : "sd"); });
