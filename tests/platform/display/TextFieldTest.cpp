/*
 * Checks the box and line count a text field works out for its text, and the pixels it draws. The
 * layout tests use a field alone and compare its numbers, while the drawing tests put fields under
 * a stage's root, render to an image and search it for coloured pixels. Expected sizes come from
 * the field's own measurements or from wide limits, so they do not depend on the exact glyphs of
 * the font in use.
 */
#include "platform/core/ManualClock.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace platform::display;

namespace {

TextFormat copyFormat(std::uint32_t color = 0x797979)
{
    TextFormat f;
    f.font = "Arial,_sans,_serif";
    f.size = 13;
    f.color = color;
    // This is the gap between lines that the height check in the box test adds up.
    f.leading = 5;
    return f;
}

// Long enough to need at least three lines at a width of 200.
const char* kCopy = "Thermostatic mixers keep the water at the chosen temperature, whatever the pressure does.";

// The box of pixels that differ from the background.
QRect inkBox(const QImage& image, QRgb background)
{
    // Starts empty and grows by each differing pixel, so an image without any ink gives an empty
    // box. Alpha is masked out of the comparison.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(TextField, BoxFollowsTheTextUnlessSet)
{
    TextField field(TextField::AUTO, TextField::AUTO, kCopy, copyFormat());
    EXPECT_EQ(field.numLines(), 1);
    EXPECT_DOUBLE_EQ(field.width(), field.textWidth());
    EXPECT_DOUBLE_EQ(field.height(), field.textHeight());
    const double oneLine = field.textHeight();

    // Word wrap needs a width; the height then follows the lines.
    field.setWordWrap(true);
    EXPECT_EQ(field.numLines(), 1);
    field.setWidth(200);
    EXPECT_GE(field.numLines(), 3);
    EXPECT_DOUBLE_EQ(field.width(), 200);
    EXPECT_LE(field.textWidth(), 200);
    // The leading counts only between lines: three lines make 3 * oneLine + 2 * 5.
    EXPECT_NEAR(field.height(), field.numLines() * oneLine + (field.numLines() - 1) * 5, 0.5);
    const int lines = field.numLines();
    field.setWidth(400);
    EXPECT_LT(field.numLines(), lines);

    // Setting the size in the parent's space sets the box, not the scale.
    field.setScale(2);
    // 400 units in the parent at scale 2 are 200 of the field's own, so the text wraps into as
    // many lines as it did at 200 before.
    field.setWidth(400);
    EXPECT_DOUBLE_EQ(field.boxWidth(), 200);
    EXPECT_DOUBLE_EQ(field.scaleX(), 2);
    EXPECT_EQ(field.numLines(), lines);
    field.setHeight(10);
    // The height is converted the same way: 10 / 2 = 5.
    EXPECT_DOUBLE_EQ(field.localBounds().height(), 5);

    field.setText("");
    EXPECT_EQ(field.numLines(), 0);
    // The height set above would hold even without text. Back on AUTO it follows the text, which
    // is now zero lines high.
    field.setBoxHeight(TextField::AUTO);
    EXPECT_DOUBLE_EQ(field.height(), 0);
}

TEST(TextField, HtmlModeAndPlainMode)
{
    // So wide that wrapping adds no line of its own; the two lines below come from the br tag
    // alone.
    TextField field(1000, TextField::AUTO, {}, copyFormat());
    field.setWordWrap(true);
    field.setHtmlText("Zwei<br>Zeilen &amp; <b>fett</b> <img src=\"http://127.0.0.1:9/x.png\">");
    EXPECT_TRUE(field.isHtml());
    EXPECT_EQ(field.numLines(), 2);
    // setText leaves HTML mode, where the br tag no longer breaks the line, so one line remains.
    field.setText(field.text());
    EXPECT_FALSE(field.isHtml());
    EXPECT_EQ(field.numLines(), 1);
}

TEST(TextField, RendersInItsColourInsideItsBox)
{
    ManualClock clock;
    Stage stage(300, 200);
    stage.setColor(0xFFFFFF);
    auto root = std::make_shared<Sprite>();
    stage.setRoot(root);
    auto field = root->addChild(std::make_shared<TextField>(120, TextField::AUTO, kCopy, copyFormat(0xFF0000)));
    field->setWordWrap(true);
    field->setPosition(20, 30);
    TextFormat centered = copyFormat(0x0000FF);
    centered.align = TextAlign::Center;
    auto title = root->addChild(std::make_shared<TextField>(300, TextField::AUTO, "Mitte", centered));
    title->setY(170);

    const QImage image = renderStageToImage(stage);
    ASSERT_FALSE(image.isNull());
    // The top 165 rows leave out the title at y 170, whose blue ink would otherwise stretch the
    // box.
    const QRect ink = inkBox(image.copy(0, 0, 300, 165), 0xFFFFFF);
    const QRectF box = field->getBounds(nullptr);
    // Rounded outwards, because smoothing can colour a pixel that the box covers only in part.
    EXPECT_GE(ink.left(), std::floor(box.left()));
    EXPECT_LE(ink.right(), std::ceil(box.right()));
    EXPECT_GE(ink.top(), std::floor(box.top()));
    EXPECT_LE(ink.bottom(), std::ceil(box.bottom()));
    EXPECT_GT(ink.height(), 3 * 13); // several lines
    // Reddish ink: anti-aliased, but red dominates.
    int red = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
        }
    EXPECT_GT(red, 50);

    // The centred title's ink is centred in the stage's width.
    const QRect titleInk = inkBox(image.copy(0, 165, 300, 35), 0xFFFFFF);
    // The title's box is 300 wide from x 0, so its middle is 150. The crop above starts at x 0 as
    // well and leaves x unchanged.
    EXPECT_NEAR(titleInk.center().x(), 150, 4);
}

TEST(TextField, AnImageTagNeverLoadsItsPicture)
{
    // A real picture next to the text: if the tag were followed, red would show.
    QTemporaryDir dir;
    const QString picture = dir.filePath("red.png");
    QImage red(60, 60, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Without a real file on disk the test would pass for want of a picture.
    ASSERT_TRUE(red.save(picture));
    const std::string src = QUrl::fromLocalFile(picture).toString().toStdString();

    ManualClock clock;
    Stage stage(300, 120);
    stage.setColor(0xFFFFFF);
    auto root = std::make_shared<Sprite>();
    stage.setRoot(root);
    auto field = root->addChild(std::make_shared<TextField>(280, TextField::AUTO, "", copyFormat(0x000000)));
    field->setWordWrap(true);
    // The picture is named once by file URL with a size and once by plain path without one, so
    // both spellings are covered.
    field->setHtmlText("before <img src=\"" + src + "\" width=\"60\" height=\"60\"><img src=\"" + picture.toStdString()
                       + "\"> after <a href=\"" + src + "\">link</a>");
    EXPECT_EQ(field->numLines(), 1);
    // Keeping room for a picture 60 units high would break this limit even if nothing were
    // painted.
    EXPECT_LT(field->height(), 30);

    const QImage image = renderStageToImage(stage);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The text is black, so a strongly red pixel could only come from the picture.
            ASSERT_FALSE(c.red() > 200 && c.green() < 60 && c.blue() < 60) << x << "," << y;
        }
}
