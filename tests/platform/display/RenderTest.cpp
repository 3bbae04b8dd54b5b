/*
 * Renders small scenes off screen and compares single pixels with the colours that the geometry
 * predicts. The helpers build plain test textures, placed quads and a leaf that counts its draws,
 * so a test can check both what was painted and how often. Each test builds its own stage, changes
 * the objects on it and renders again where a change matters. Coordinates are chosen a little
 * inside or outside an edge, so that smoothing at the edge itself does not decide a result.
 */
#include "platform/display/Image.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Quad.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/ThreeSliceImage.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::display;

namespace {

// Pixels are compared with a little room for smoothing and rounding.
void expectPixel(const QImage& image, int x, int y, QRgb want, int tolerance = 6)
{
    const QRgb got = image.pixel(x, y);
    // Each channel is compared on its own and alpha is left out: with a tolerance of 6, 0x10
    // matches 0x16 but not 0x17.
    const bool near = std::abs(qRed(got) - qRed(want)) <= tolerance &&
                      std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
                      std::abs(qBlue(got) - qBlue(want)) <= tolerance;
    // The position is written before std::hex takes effect, so it stays decimal while the colours
    // print in hex.
    EXPECT_TRUE(near) << "at " << x << "," << y << ": got " << std::hex << (got & 0xFFFFFF) << " want "
                      << (want & 0xFFFFFF);
}

// The left colour takes w / 2 columns and the right one the rest, so an odd width such as 5 splits
// into 2 and 3.
std::shared_ptr<Texture> twoColourTexture(int w, int h, QRgb left, QRgb right)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h, QColor::fromRgb(left));
    p.fillRect(w / 2, 0, w - w / 2, h, QColor::fromRgb(right));
    // Painting ends before the image is handed on, so no painter is still active on it.
    p.end();
    return Texture::fromImage(img);
}

// A 9 x 9 skin: a 3-pixel red frame around a green centre.
std::shared_ptr<Texture> frameTexture(int size, int border)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 0));
    QPainter p(&img);
    // For size 9 and border 3 the green square covers pixels 3 to 5 both ways.
    p.fillRect(border, border, size - 2 * border, size - 2 * border, QColor(0, 255, 0));
    p.end();
    return Texture::fromImage(img);
}

std::shared_ptr<Quad> quadAt(double x, double y, double w, double h, QRgb c)
{
    auto q = std::make_shared<Quad>(w, h, c);
    q->setPosition(x, y);
    return q;
}

// Counts how often it is drawn.
class CountingLeaf : public DisplayObject {
public:
    // Mutable because render is const and still has to count.
    mutable int renders = 0;
    // Matches the square that render fills. The skipping test relies on this box, as it places
    // leaves wholly outside the visible area.
    QRectF localBounds() const override { return {0, 0, 20, 20}; }
    void render(QPainter& painter, const RenderState&) const override
    {
        ++renders;
        painter.fillRect(QRectF(0, 0, 20, 20), QColor(255, 255, 0));
    }
    // Reports a change without altering the picture, which is enough to make a cached drawing out
    // of date.
    void touch() { requestRedraw(); }
};

// Does nothing unless the variable is set, and the result of saving is ignored, so it has no say
// in whether a test passes.
void savePictureForPeople(const QImage& image, const char* name)
{
    // For a look at the picture: KOL_TEST_PNG_DIR=/some/dir runs keep it.
    if (const char* dir = std::getenv("KOL_TEST_PNG_DIR")) image.save(QDir(dir).filePath(name), "PNG");
}

} // namespace

// Puts one example of each drawing feature in its own part of the stage, then goes through a PNG
// file, so writing and reading back are covered as well.
TEST(DisplayRender, HeadlessSceneToPng)
{
    auto stage = std::make_shared<Stage>(200, 150);
    stage->setColor(0x202020);
    auto root = std::make_shared<Sprite>();
    stage->setRoot(root);

    root->addChild(quadAt(10, 10, 50, 50, 0xFF0000));
    // Clipped container: the 60-unit quad shows only 30 units.
    auto clipped = root->addChild(std::make_shared<Sprite>());
    // The clip rectangle is in the container's own units, so on the stage it spans x 100 to 130
    // and y 10 to 40. The quad alone would reach x 160, which is why pixel 140,20 must show the
    // background.
    clipped->setPosition(100, 10);
    clipped->setClipRect(QRectF(0, 0, 30, 30));
    clipped->addChild(quadAt(0, 0, 60, 60, 0x0000FF));
    // Half-transparent green over the background.
    auto half = root->addChild(quadAt(10, 120, 20, 20, 0x00FF00));
    // Green becomes (0xFF + 0x20) / 2 = 0x8F, while red and blue drop from 0x20 to 0x10.
    half->setAlpha(0.5);
    // A flipped image: yellow | cyan shows cyan | yellow.
    auto img = root->addChild(std::make_shared<Image>(twoColourTexture(20, 10, 0xFFFF00, 0x00FFFF)));
    // The flip is about the image's own left edge, so it covers x -20 to 0 before it is moved. At
    // position 30 it lies from 10 to 30, with cyan in 10 to 20.
    img->setScaleX(-1);
    img->setPosition(30, 80);
    // A nine-slice skin stretched to 60 x 30.
    auto skin = root->addChild(std::make_shared<NineSliceImage>(frameTexture(9, 3), QRectF(3, 3, 3, 3)));
    // The frame stays 3 units thick, so the skin spans x 100 to 160 and its green centre x 103 to
    // 157.
    skin->setSize(60, 30);
    skin->setPosition(100, 80);
    // A hard drop shadow beneath a white quad.
    auto lit = root->addChild(quadAt(150, 10, 20, 20, 0xFFFFFF));
    // The angle is a quarter of pi, so the shadow moves 5 * 0.707 = 3.5 units right and down and
    // covers about x 153.5 to 173.5. Pixel 172,27 is therefore in the shadow but outside the quad,
    // which ends at 170.
    lit->setFilter(DropShadowFilter{.distance = 5, .angle = 0.785398, .color = 0x000000, .alpha = 1, .blur = 0});
    // Hidden things draw nothing.
    root->addChild(quadAt(150, 100, 40, 40, 0xFF00FF))->setVisible(false);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("scene.png");
    ASSERT_TRUE(writeStagePng(*stage, path));
    // Drawing to the file counts as a render and clears the request for one.
    EXPECT_FALSE(stage->needsRender());
    QImage png(path);
    ASSERT_EQ(png.size(), QSize(200, 150));
    savePictureForPeople(png, "display-scene.png");

    expectPixel(png, 5, 5, 0x202020);
    expectPixel(png, 35, 35, 0xFF0000);
    expectPixel(png, 120, 20, 0x0000FF);
    expectPixel(png, 140, 20, 0x202020); // clipped away
    expectPixel(png, 120, 50, 0x202020);
    expectPixel(png, 20, 130, qRgb(0x10, 0x8F, 0x10)); // half green over 0x202020
    expectPixel(png, 15, 85, 0x00FFFF);
    expectPixel(png, 25, 85, 0xFFFF00);
    expectPixel(png, 101, 81, 0xFF0000); // corner
    expectPixel(png, 130, 81, 0xFF0000); // top edge keeps its 3 units
    expectPixel(png, 130, 95, 0x00FF00); // stretched centre
    expectPixel(png, 158, 95, 0xFF0000); // right edge
    expectPixel(png, 160, 20, 0xFFFFFF);
    expectPixel(png, 172, 27, 0x000000); // shadow, down and to the right
    expectPixel(png, 145, 27, 0x202020);
    expectPixel(png, 170, 120, 0x202020);

    // The same at twice the resolution.
    QImage hd = renderStageToImage(*stage, 2.0);
    ASSERT_EQ(hd.size(), QSize(400, 300));
    // Stage points are doubled: 35,35 becomes 70,70, and 262,162 is stage point 131,81 in the
    // skin's top edge.
    expectPixel(hd, 70, 70, 0xFF0000);
    expectPixel(hd, 262, 162, 0xFF0000);
    expectPixel(hd, 260, 190, 0x00FF00);
}

TEST(DisplayRender, BlurredShadowFadesOut)
{
    auto stage = std::make_shared<Stage>(100, 100);
    stage->setColor(0xFFFFFF);
    auto q = stage->addChild(quadAt(30, 30, 40, 40, 0x0000FF));
    // With no distance the shadow lies exactly beneath the quad, so whatever shows outside it
    // comes from the blur alone.
    q->setFilter(DropShadowFilter{.distance = 0, .angle = 0, .color = 0x000000, .alpha = 1, .blur = 6});
    QImage image = renderStageToImage(*stage);
    savePictureForPeople(image, "display-shadow.png");
    expectPixel(image, 50, 50, 0x0000FF);
    expectPixel(image, 2, 2, 0xFFFFFF);
    // Just outside the quad the shadow is partly there.
    const int v = qRed(image.pixel(50, 72));
    // The quad ends at y 70, so row 72 is just below it. The limits rule out both solid black and
    // untouched white.
    EXPECT_GT(v, 20);
    EXPECT_LT(v, 235);
}

TEST(DisplayRender, FlattenDrawsTheSubtreeOnceAndKeepsItsOwnTransform)
{
    auto stage = std::make_shared<Stage>(100, 100);
    auto s = stage->addChild(std::make_shared<Sprite>());
    auto leaf = s->addChild(std::make_shared<CountingLeaf>());
    s->flatten();

    QImage a = renderStageToImage(*stage);
    expectPixel(a, 10, 10, 0xFFFF00);
    // The first render has to draw the leaf once to fill the cache.
    EXPECT_EQ(leaf->renders, 1);

    // Moving, fading the flattened sprite uses the cached drawing.
    s->setPosition(50, 50);
    s->setAlpha(0.5);
    QImage b = renderStageToImage(*stage);
    EXPECT_EQ(leaf->renders, 1);
    // The old place shows the stage's background again, so the cached drawing was moved and not
    // left behind.
    expectPixel(b, 10, 10, 0x000000);
    // Yellow at half alpha over black gives 0xFF / 2, about 0x80, in red and green.
    expectPixel(b, 60, 60, qRgb(0x80, 0x80, 0));

    // A change inside draws it again, once.
    leaf->touch();
    renderStageToImage(*stage);
    renderStageToImage(*stage);
    // Of the two renders after the change only the first draws the leaf; the second uses the new
    // cache.
    EXPECT_EQ(leaf->renders, 2);

    s->unflatten();
    renderStageToImage(*stage);
    renderStageToImage(*stage);
    // Without the cache each of the two renders draws the leaf, hence 2 + 2.
    EXPECT_EQ(leaf->renders, 4);
}

TEST(DisplayRender, FlattenedClippedContainerStaysClipped)
{
    auto stage = std::make_shared<Stage>(100, 100);
    auto s = stage->addChild(std::make_shared<Sprite>());
    s->addChild(quadAt(0, 0, 80, 80, 0x00FF00));
    s->setClipRect(QRectF(10, 10, 20, 20));
    // The clip rectangle, not the 80-unit quad, sets the bounds, and the hit tests below follow it
    // too.
    EXPECT_EQ(s->getBounds(stage.get()), QRectF(10, 10, 20, 20));
    EXPECT_EQ(s->hitTest({5, 5}), nullptr);
    EXPECT_NE(s->hitTest({15, 15}), nullptr);
    s->flatten();
    // Scaling comes after flattening, and the clip grows with it from 10..30 to 20..60. Pixels 21
    // and 58 are inside, 18 and 62 outside.
    s->setScale(2);
    QImage image = renderStageToImage(*stage);
    expectPixel(image, 21, 21, 0x00FF00);
    expectPixel(image, 58, 58, 0x00FF00);
    expectPixel(image, 62, 62, 0x000000);
    expectPixel(image, 18, 18, 0x000000);
}

TEST(DisplayRender, OffscreenLeavesAreSkipped)
{
    auto stage = std::make_shared<Stage>(100, 100);
    auto area = stage->addChild(std::make_shared<Sprite>());
    // The strip ends at y 30, so the leaf at y 40 is hidden by the clip although it is still
    // within the stage's 100 units. The leaf at x 150 is beyond the stage itself.
    area->setClipRect(QRectF(0, 0, 100, 30));
    auto inside = area->addChild(std::make_shared<CountingLeaf>());
    auto below = area->addChild(std::make_shared<CountingLeaf>());
    below->setY(40);
    auto outside = stage->addChild(std::make_shared<CountingLeaf>());
    outside->setX(150);
    renderStageToImage(*stage);
    EXPECT_EQ(inside->renders, 1);
    EXPECT_EQ(below->renders, 0);
    EXPECT_EQ(outside->renders, 0);
}

TEST(DisplayImage, CornersAndTextureCoordinatesOverARepeatingTexture)
{
    auto texture = twoColourTexture(4, 4, 0xFF0000, 0x0000FF);
    texture->setRepeat(true);
    auto stage = std::make_shared<Stage>(40, 10);
    auto img = stage->addChild(std::make_shared<Image>(texture));
    // Without smoothing the colours meet in a hard edge, so pixels right beside it can be checked.
    img->setSmoothing(false);
    EXPECT_EQ(img->localBounds(), QRectF(0, 0, 4, 4));

    // 16 units wide showing the texture four times from a quarter in:
    // red on [0,1), blue [1,3), red [3,5), ...
    img->setVertexPosition(1, {16, 0});
    img->setVertexPosition(3, {16, 4});
    // The coordinate grows by 0.25 a unit. The middle of pixel 0 reads 0.375, in the red half;
    // pixel 1 reads 0.625, in the blue one; pixel 3 reads 1.125, red again through the repeat.
    img->setTexCoords(0, {0.25, 0});
    img->setTexCoords(1, {4.25, 0});
    img->setTexCoords(2, {0.25, 1});
    img->setTexCoords(3, {4.25, 1});
    EXPECT_EQ(img->getBounds(stage.get()), QRectF(0, 0, 16, 4));
    QImage image = renderStageToImage(*stage);
    for (int x : {0, 3, 4, 7, 8}) expectPixel(image, x, 1, 0xFF0000);
    for (int x : {1, 2, 5, 6, 9}) expectPixel(image, x, 1, 0x0000FF);
    // Repeating fills the image's own area only; x 17 is past its right edge at 16.
    expectPixel(image, 17, 1, 0x000000);

    // Disposing the texture leaves the image drawing nothing.
    texture->dispose();
    // A new background colour shows that this pixel was drawn afresh and not kept from the earlier
    // render.
    stage->setColor(0x101010);
    image = renderStageToImage(*stage);
    expectPixel(image, 1, 1, 0x101010);
}

TEST(DisplayImage, NaturalSizeFollowsTheTextureScale)
{
    auto hd = Texture::fromImage(QImage(200, 100, QImage::Format_ARGB32), 2.0);
    Image img(hd);
    // 200 x 100 pixels at scale 2 make 100 x 50 units.
    EXPECT_DOUBLE_EQ(img.width(), 100);
    EXPECT_DOUBLE_EQ(img.height(), 50);
    // Several images share one texture.
    Image other(hd);
    EXPECT_EQ(other.texture(), img.texture());
}

TEST(DisplaySlices, FixedRegionsKeepTheirSizeAtTheTextureScale)
{
    auto stage = std::make_shared<Stage>(120, 120);
    // Nine-slice at texture scale 2: the 3-pixel frame becomes 6 units.
    auto skin = stage->addChild(std::make_shared<NineSliceImage>(frameTexture(9, 3), QRectF(3, 3, 3, 3), 2.0));
    // The natural width is 9 pixels * 2 = 18 units.
    EXPECT_DOUBLE_EQ(skin->width(), 18);
    skin->setWidth(100);
    skin->setHeight(40);
    EXPECT_DOUBLE_EQ(skin->scaleX(), 1); // resized, not scaled
    EXPECT_DOUBLE_EQ(skin->width(), 100);

    // Horizontal three-slice 10 units high: 4-pixel caps of a 12 x 4 texture
    // scale with the height (10 / 4), so they are 10 units wide.
    QImage bar(12, 4, QImage::Format_RGB32);
    bar.fill(QColor(0, 0, 255));
    // The temporary painter is gone at the end of the statement, so the bar is finished before a
    // texture is made from it.
    QPainter(&bar).fillRect(4, 0, 4, 4, QColor(255, 255, 255));
    auto three = stage->addChild(
        std::make_shared<ThreeSliceImage>(Texture::fromImage(bar), SliceDirection::Horizontal, 4, 4));
    three->setSize(100, 10);
    three->setY(60);
    // Vertical: 12 x 4 texture turned: caps of 4 pixels across a 4-unit width.
    QImage column(4, 12, QImage::Format_RGB32);
    column.fill(QColor(0, 0, 255));
    QPainter(&column).fillRect(0, 4, 4, 4, QColor(255, 255, 255));
    auto vertical = stage->addChild(
        std::make_shared<ThreeSliceImage>(Texture::fromImage(column), SliceDirection::Vertical, 4, 4));
    // Only the height is set. The width stays at its natural 4 units, so the caps keep a scale of
    // 4 / 4 and take 4 units at each end of y 70 to 120.
    vertical->setHeight(50);
    vertical->setPosition(110, 70);

    QImage image = renderStageToImage(*stage);
    savePictureForPeople(image, "display-slices.png");
    expectPixel(image, 2, 2, 0xFF0000);
    expectPixel(image, 50, 3, 0xFF0000);
    expectPixel(image, 50, 8, 0x00FF00);
    // The right edge covers x 94 to 100, so 96 is red and 91 is still centre.
    expectPixel(image, 96, 20, 0xFF0000);
    expectPixel(image, 91, 20, 0x00FF00);

    expectPixel(image, 5, 65, 0x0000FF);
    // The caps end at x 10 and begin again at 90, so 12 and 87 lie just inside the white middle.
    expectPixel(image, 12, 65, 0xFFFFFF);
    expectPixel(image, 87, 65, 0xFFFFFF);
    expectPixel(image, 95, 65, 0x0000FF);

    expectPixel(image, 112, 72, 0x0000FF);
    expectPixel(image, 112, 95, 0xFFFFFF);
    expectPixel(image, 112, 118, 0x0000FF);
}
