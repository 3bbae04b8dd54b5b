/*
 * Builds the theme gallery on the stage at two sizes, writes it to PNG files and checks it by
 * reading single pixels back. Each round replaces the theme, holds a touch on one button for the
 * first picture, then opens the picker's list for a second one. The second picture is judged
 * against the first, and the pop-ups and the gallery's children are removed before the next size
 * starts.
 */
#include "support/screen/ThemeFixture.h"

#include "platform/display/MovieClip.h"
#include "platform/display/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpManager.h"
#include "screen/theme/VelmoThemePickerList.h"
#include "theme-gallery/ThemeGallery.h"

#include <QCoreApplication>

using themegallery::ThemeGallery;

namespace {

class ThemeGalleryTest : public themetest::ThemeFixture {
protected:
    // Pictures go next to the test program, inside the build folder.
    QString out(const QString& name) const { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

    static QColor colourAt(const QImage& picture, platform::display::DisplayObject& object, QPointF local)
    {
        // Global coordinates serve as picture pixels without scaling, rounded to the nearest whole
        // one: 10.6 becomes 11.
        return picture.pixelColor(object.localToGlobal(local).toPoint());
    }
};

} // namespace

TEST_F(ThemeGalleryTest, RendersEveryFactoryHeadlessToPngInBothDefinitions)
{
    struct Case {
        int width, height;
        const char* file;
    };
    const Case cases[] = {{1024, 768, "theme-gallery.png"}, {2048, 1536, "theme-gallery-hd.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (theme) theme->dispose();
        loadTheme(c.width, c.height);
        auto parts = ThemeGallery::build(*theme, *stage);
        root = parts.root;
        frames(3);
        // Hold the blue button down to show its pressed skin.
        const QPointF press = parts.pressable->localToGlobal({6, 6});
        // Touch id 5 stays down until touchEnded below, so the picture is taken while the button
        // is in its Down state.
        touches->touchBegan(5, press);
        frames(2);
        ASSERT_EQ(parts.pressable->currentState(), platform::ui::ButtonState::Down);

        const QString path = out(c.file);
        ASSERT_TRUE(platform::display::writeStagePng(*stage, path));
        const QImage picture(path);
        ASSERT_EQ(picture.size(), QSize(c.width, c.height));
        // The pressed blue skin shows in the darker brand blue.
        const QColor pressed = colourAt(picture, *parts.pressable, {parts.pressable->actualWidth() / 2, 10});
        EXPECT_LT(pressed.red(), 40);
        EXPECT_GT(pressed.blue(), pressed.red());
        // The loader turns while on the stage.
        EXPECT_GT(parts.loader->numFrames(), 7);
        touches->touchEnded(5, press);

        // The unselected picker's list open over the modal overlay.
        parts.picker->openList();
        frames(2);
        // "theme-gallery.png" becomes "theme-gallery-picker.png", so the first picture is kept.
        const QString open = out(QString(c.file).replace(".png", "-picker.png"));
        ASSERT_TRUE(platform::display::writeStagePng(*stage, open));
        // The same pixel near the corner is compared in both pictures, so the test needs no fixed
        // colour for the overlay.
        EXPECT_LT(QImage(open).pixelColor(2, 2).lightness(), picture.pixelColor(2, 2).lightness());
        parts.picker->closeList();
        platform::ui::PopUpManager::forStage(*stage).removeAllPopUps(true);
        parts.root->removeChildren(0, -1, true);
    }
}
