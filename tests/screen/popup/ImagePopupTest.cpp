/*
 * Shows pictures from the temporary directory in an image popup and follows its load state from
 * loading to shown or failed. Tests open the popup through the root's stack, wait for the load
 * with the event pump and then check size, position, loader animation and error text. Another
 * popup on top cancels a running load, and removing it starts the load again. Closing the popup
 * disposes its texture.
 */
#include "screen/ShellFixture.h"

#include "platform/display/MovieClip.h"
#include "platform/display/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/popup/ImagePopup.h"
#include "screen/popup/Popup.h"

#include <gtest/gtest.h>


using namespace shelltest;
using screen::popup::ImagePopup;

namespace {

class ImagePopupTest : public ShellFixture {
protected:
    std::shared_ptr<ImagePopup> open(const std::string& source)
    {
        auto popup = std::make_shared<ImagePopup>(source);
        popup->title = "Produktbild";
        root().pushPopup(popup);
        // Enough for the load to have begun. Callers rely on finding the state at Loading when
        // this returns.
        frames(300);
        return popup;
    }
    void waitForLoad(const std::shared_ptr<ImagePopup>& popup)
    {
        // The comparison relies on the order of the states: Failed must not come before Shown,
        // since the error test waits here too. The assertion leaves only this helper when it
        // fails, so callers check the state again.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return popup->loadState() >= ImagePopup::Shown; }));
        frame();
    }
    std::string picture(const std::string& name, int w, int h)
    {
        const std::string path = kol->directoryTemp() + "/" + name;
        writePicture(path, w, h, 0xFF3377AA);
        return path;
    }
};

} // namespace

TEST_F(ImagePopupTest, TheFitIsCappedByTheDefinitionAndCentred)
{
    struct Case {
        const char* name;
        double stageW, stageH;
        int w, h;
        double shownW, shownH;
    };
    // The fit is the smaller of the two side ratios, capped by the definition. In the first case
    // the area is 768 - 60 = 708 high, 708 / 100 = 7.08 is cut to 2, and 100 becomes 200. On the
    // larger stage 1416 / 100 = 14.16 is cut to 4. The wide picture gets 1024 / 4000 = 0.256, so
    // 1000 becomes 256.
    const Case cases[] = {
        {"sd: 7.08 capped at 2", 1024, 768, 100, 100, 200, 200},
        {"hd: capped at 4", 2048, 1536, 100, 100, 400, 400},
        {"wide: fits the width", 1024, 768, 4000, 1000, 1024, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a shell with its own stage size, so the fixture is rebuilt by hand. The
        // pairs stay balanced: the framework's SetUp is undone here, and its TearDown ends the
        // last case.
        TearDown();
        SetUp();
        start(c.stageW, c.stageH);
        auto popup = open(picture("bild.png", c.w, c.h));
        EXPECT_EQ(popup->loadState(), ImagePopup::Loading);
        ASSERT_NE(popup->loaderAnimation(), nullptr);
        waitForLoad(popup);
        EXPECT_EQ(popup->loadState(), ImagePopup::Shown);
        EXPECT_EQ(popup->loaderAnimation(), nullptr);
        auto image = popup->image();
        ASSERT_NE(image, nullptr);
        const auto& area = popup->contentArea();
        // The part kept free of the picture grows with the stage: 60 at a height of 768, 120 at
        // 1536.
        EXPECT_EQ(area->explicitHeight(), c.stageH - std::round(60 * c.stageH / 768));
        EXPECT_DOUBLE_EQ(image->width(), c.shownW);
        EXPECT_DOUBLE_EQ(image->height(), c.shownH);
        EXPECT_EQ(image->x(), std::round((area->explicitWidth() - c.shownW) / 2));
        EXPECT_EQ(image->y(), std::round((area->explicitHeight() - c.shownH) / 2));
        if (c.stageW == 1024 && c.w == 100) {
            ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("image-popup.png")));
        }
        // Held here, because the popup gives up its image when it closes and the texture has to be
        // checked after that.
        auto texture = image->texture();
        root().popPopup(*popup);
        frames(300);
        EXPECT_TRUE(popup->isDisposed());
        EXPECT_TRUE(texture->isDisposed()) << "the texture goes with the popup";
    }
}

TEST_F(ImagePopupTest, AnUnreadablePictureShowsTheErrorText)
{
    start();
    const std::string corrupt = kol->directoryTemp() + "/kaputt.png";
    writeText(corrupt, "no picture at all");
    // A missing file and a file that is not a picture must end in the same state, with the loader
    // gone and the text in its place.
    for (const std::string& source : {kol->directoryTemp() + "/fehlt.png", corrupt}) {
        SCOPED_TRACE(source);
        auto popup = open(source);
        waitForLoad(popup);
        EXPECT_EQ(popup->loadState(), ImagePopup::Failed);
        EXPECT_EQ(popup->image(), nullptr);
        EXPECT_EQ(popup->loaderAnimation(), nullptr);
        ASSERT_NE(popup->errorLabel(), nullptr);
        // No catalogue text for the key: the key shows; no source without debug.
        EXPECT_EQ(popup->errorLabel()->text(), " imagepopup-error ");
        const auto& area = popup->contentArea();
        EXPECT_EQ(popup->errorLabel()->width(), area->explicitWidth());
        // The text takes the full width of the area and is centred by its own height.
        EXPECT_EQ(popup->errorLabel()->y(),
                  std::round((area->explicitHeight() - popup->errorLabel()->height()) / 2));
        if (source == corrupt) {
            ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("image-popup-error.png")));
        }
        root().popPopup(*popup);
        frames(300);
    }
}

TEST_F(ImagePopupTest, APopupAboveDuringTheLoadCancelsItAndTheLoadBeginsAgain)
{
    start();
    auto popup = open(picture("bild.png", 300, 200));
    ASSERT_EQ(popup->loadState(), ImagePopup::Loading);
    auto above = std::make_shared<ImagePopup>(picture("oben.png", 10, 10));
    root().pushPopup(above);
    // Being covered stops the load at once, without a frame in between, but the loader animation
    // stays for the next attempt.
    EXPECT_EQ(popup->loadState(), ImagePopup::NotLoading);
    EXPECT_NE(popup->loaderAnimation(), nullptr);
    // The cancelled load never arrives.
    testsupport::pumpUntil([] { return false; }, 200);
    // The pump's condition is never true, so it ran for its full time. A result from the cancelled
    // load would have changed the state by now.
    EXPECT_EQ(popup->loadState(), ImagePopup::NotLoading);
    EXPECT_EQ(popup->image(), nullptr);

    root().popPopup(*above);
    frames(300);
    EXPECT_EQ(popup->state(), "start");
    // Back on top, the popup starts the load anew. Nothing is left from the cancelled attempt.
    EXPECT_EQ(popup->loadState(), ImagePopup::Loading);
    waitForLoad(popup);
    EXPECT_EQ(popup->loadState(), ImagePopup::Shown);

    // A popup closed during its load: no callback reaches it.
    auto closing = open(picture("zu.png", 50, 50));
    ASSERT_EQ(closing->loadState(), ImagePopup::Loading);
    root().popPopup(*closing);
    frames(300);
    EXPECT_TRUE(closing->isDisposed());
    // Nothing is checked after this. The pump gives a late callback the time to run into the
    // disposed popup, where it would do its damage inside this test.
    testsupport::pumpUntil([] { return false; }, 200);
}
