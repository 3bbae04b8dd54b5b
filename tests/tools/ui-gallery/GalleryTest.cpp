#include "support/ui/UiFixture.h"

#include "platform/display/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Callout.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItemRenderer.h"
#include "platform/ui/PickerList.h"
#include "platform/ui/PopUpManager.h"
#include "ui-gallery/ComponentGallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

using namespace platform;
using namespace platform::ui;
using uigallery::ComponentGallery;

namespace {

class GalleryTest : public uitest::UiFixture {
protected:
    // Pictures go next to the test program, inside the build folder.
    QString out(const char* name) const { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }
};

} // namespace

TEST_F(GalleryTest, RendersEveryControlHeadlessToPng)
{
    auto parts = ComponentGallery::build(stage);
    frames(2);
    // Hold one button down to show the pressed state.
    const QPointF press = parts.pressable->localToGlobal({20, 10});
    touches.touchBegan(7, press);
    frames(2);
    EXPECT_EQ(parts.pressable->currentState(), ButtonState::Down);

    const QString path = out("ui-gallery.png");
    ASSERT_TRUE(display::writeStagePng(stage, path));
    const QImage picture(path);
    ASSERT_EQ(picture.size(), QSize(1024, 768));
    // The selected list row is drawn in the selected colour.
    auto* selectedRow = parts.list->rendererFor(1);
    ASSERT_NE(selectedRow, nullptr);
    const QPoint inRow = selectedRow->localToGlobal({4, 4}).toPoint();
    EXPECT_EQ(picture.pixelColor(inRow).rgb() & 0xFFFFFF, 0x2D6FB5u);
    EXPECT_TRUE(parts.callout && parts.callout->isOpen());
    touches.touchEnded(7, press);

    // The picker's list open: the modal overlay darkens the gallery.
    parts.picker->openList();
    frames(2);
    ASSERT_TRUE(display::writeStagePng(stage, out("ui-gallery-picker.png")));
    const QImage open(out("ui-gallery-picker.png"));
    const QColor corner = open.pixelColor(2, 2);
    EXPECT_LT(corner.lightness(), picture.pixelColor(2, 2).lightness() / 2);
    parts.picker->closeList();

    ComponentGallery::openDialog(stage);
    frames(2);
    EXPECT_TRUE(display::writeStagePng(stage, out("ui-gallery-dialog.png")));
    PopUpManager::forStage(stage).removeAllPopUps(true);
    stage.root()->dispose();
}
