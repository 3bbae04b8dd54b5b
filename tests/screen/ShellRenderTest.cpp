// Headless pictures of the screen shell, written next to the test program
// to be looked at: the navigator with both bars and a picker's list open in
// both stage sizes, a full-screen popup and the two dialogs.

#include "screen/navigator/NavigatorFixture.h"

#include "platform/display/Quad.h"
#include "platform/display/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Callout.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/component/navigation/ContextMenuButton.h"
#include "screen/component/navigation/NavigationEntryPicker.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/popup/AppErrorPopup.h"
#include "screen/popup/ConfirmationPopup.h"
#include "screen/popup/Popup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

using namespace shelltest;

namespace {

QString out(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QColor colourAt(const QImage& picture, double x, double y)
{
    return picture.pixelColor(int(x), int(y));
}

// A full-screen popup with a picture-like block in its content.
class PicturePopup : public screen::popup::Popup {
protected:
    void _initialize() override
    {
        Popup::_initialize();
        const double s = screen::theme::VelmoTheme::current()->scale();
        auto block = std::make_shared<platform::display::Quad>(std::round(400 * s), std::round(300 * s), 0x4C7A9E);
        block->setPosition(std::round(40 * s), std::round(40 * s));
        _content->addChild(block);
        draw();
    }
};

struct Size {
    double width, height;
    const char* file;
};

class NavigatorRenderTest : public NavigatorFixture, public ::testing::WithParamInterface<Size> {
protected:
    NavigatorRenderTest()
    {
        stageWidth = GetParam().width;
        stageHeight = GetParam().height;
    }
};

using ShellRenderTest = NavigatorFixture;

} // namespace

TEST_P(NavigatorRenderTest, BothBarsAndThePickersCalloutOpen)
{
    const Size size = GetParam();
    templatesAnnounceReady = false;
    auto first = showFirst();
    ASSERT_NE(first, nullptr);
    // A template with two left and two right buttons pushed over the first:
    // the back button and the four buttons in the bar.
    ASSERT_TRUE(request("application/templates/buttons.xml", true)->dispatch());
    auto top = nav->stack().back();
    top->addChild(std::make_shared<platform::display::Quad>(size.width, nav->contentHeight(), 0xE8ECEF));
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        for (const auto& c : nav->contextMenu()->getControls())
            if (auto* b = dynamic_cast<screen::component::navigation::ContextMenuButton*>(c.get()))
                if (b->isLoading("normal") || b->isLoading("hover")) return false;
        return true;
    }));
    frames(700); // the bar has slid in, the splash has gone
    auto* picker = dynamic_cast<screen::component::navigation::NavigationEntryPicker*>(nav->entry("products").get());
    ASSERT_NE(picker, nullptr);
    tapOn(*picker->button());
    frames(400);
    ASSERT_NE(picker->callout(), nullptr);

    const QString path = out(size.file);
    ASSERT_TRUE(platform::display::writeStagePng(stage(), path));
    const QImage picture(path);
    ASSERT_EQ(picture.size(), QSize(int(size.width), int(size.height)));
    // The bar darkens the template's top; the row at the bottom is the
    // brand blue; the template's light face shows between them.
    const double barMiddle = nav->contextMenu()->menuHeight() / 2;
    const double rightGap = size.width / 2; // between the left and right buttons
    EXPECT_LT(colourAt(picture, rightGap, barMiddle).lightness(), 100);
    EXPECT_GT(colourAt(picture, size.width - 4, nav->contentHeight() / 2).lightness(), 200);
    const QColor row = colourAt(picture, size.width / 2, size.height - 2);
    EXPECT_LT(row.red(), 30);
    EXPECT_GT(row.blue(), row.red());
    // The callout sits above the picker's entry.
    EXPECT_LT(picker->callout()->getBounds(nullptr).bottom(), picker->getBounds(nullptr).top() + 1);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, NavigatorRenderTest,
                         ::testing::Values(Size{1024, 768, "shell-navigator.png"},
                                           Size{2048, 1536, "shell-navigator-hd.png"}),
                         [](const auto& info) { return std::to_string(int(info.param.width)); });

TEST_F(ShellRenderTest, AFullScreenPopupAndBothDialogs)
{
    auto popup = std::make_shared<PicturePopup>();
    popup->title = "Produktbild";
    root().pushPopup(popup);
    frames(400);
    ASSERT_TRUE(platform::display::writeStagePng(stage(), out("shell-popup.png")));
    const QImage full(out("shell-popup.png"));
    EXPECT_EQ(full.size(), QSize(1024, 768));
    popup->close(true);
    frames(400);

    auto confirm = std::make_shared<screen::popup::ConfirmationPopup>();
    confirm->tHeadline = "Katalog ersetzen?";
    confirm->tCopy = "Der installierte Katalog wird durch die neue Ausgabe ersetzt.";
    root().pushPopup(confirm);
    frames(400);
    ASSERT_TRUE(platform::display::writeStagePng(stage(), out("shell-dialog-confirmation.png")));
    const QImage dialog(out("shell-dialog-confirmation.png"));
    // The overlay darkens the corners; the dialog's face is lighter.
    EXPECT_LT(dialog.pixelColor(2, 2).lightness(), 80);
    const QRectF box = confirm->getBounds(nullptr);
    EXPECT_GT(colourAt(dialog, box.center().x(), box.top() + 4).lightness(), 150);
    confirm->close();
    frames(400);

    auto error = std::make_shared<screen::popup::AppErrorPopup>();
    error->open(stage());
    frames(400);
    ASSERT_TRUE(platform::display::writeStagePng(stage(), out("shell-dialog-error.png")));
    const QImage errorPicture(out("shell-dialog-error.png"));
    EXPECT_LT(errorPicture.pixelColor(2, 2).lightness(), 80);
    error->close();
    frames(400);
}
