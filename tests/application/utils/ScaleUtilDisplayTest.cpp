// The sizing rules applied to display objects: only scale (or width and
// height) changes, never the position.
#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using application::utils::ScaleUtil;
using platform::display::Image;
using platform::display::Quad;
using platform::display::Texture;

namespace {

// The default position is the one expectObject checks, so any sizing call that moves the object
// fails there.
std::shared_ptr<Quad> quad(double w, double h, double x = 7, double y = 9)
{
    auto q = std::make_shared<Quad>(w, h);
    q->setPosition(x, y);
    return q;
}

// Width and height are the sizes after scaling, so they must agree with the factors: a quad 100
// wide with a factor of 6 reports 600.
void expectObject(const platform::display::DisplayObject& o, double w, double h, double sx, double sy)
{
    EXPECT_NEAR(o.width(), w, 1e-9);
    EXPECT_NEAR(o.height(), h, 1e-9);
    EXPECT_NEAR(o.scaleX(), sx, 1e-12);
    EXPECT_NEAR(o.scaleY(), sy, 1e-12);
    EXPECT_DOUBLE_EQ(o.x(), 7);
    EXPECT_DOUBLE_EQ(o.y(), 9);
}

} // namespace

TEST(ScaleUtilDisplay, FitToCoversTheTargetAndReturnsTheCentredRectangle)
{
    auto q = quad(100, 50);
    // The larger of 300 / 100 = 3 and 300 / 50 = 6 wins, giving 600 x 300. The rectangle is
    // centred, x = (300 - 600) / 2 = -150, but it is only returned; the quad keeps its place.
    const ScaleUtil::Rect r = ScaleUtil::objectFitTo(*q, {0, 0, 300, 300});
    EXPECT_EQ(r, (ScaleUtil::Rect{-150, 0, 600, 300}));
    expectObject(*q, 600, 300, 6, 6);

    auto texture = Texture::fromImage(QImage(40, 20, QImage::Format_RGB32));
    Image image(texture);
    image.setPosition(7, 9);
    // Returns the image itself instead of the rectangle. The factors are 80 / 40 = 2 and 80 / 20 =
    // 4, and 4 covers the target.
    EXPECT_EQ(&ScaleUtil::imageFitTo(image, {10, 10, 80, 80}), &image);
    expectObject(image, 160, 80, 4, 4);
}

TEST(ScaleUtilDisplay, BoundsDimensionsAndStretch)
{
    // Marks a bound or dimension that isn't given; that axis then sets no limit or stays as it is.
    const double nan = ScaleUtil::NONE;
    auto q = quad(400, 100);
    EXPECT_EQ(&ScaleUtil::objectMaxBounds(*q, 200, 200), q.get());
    expectObject(*q, 200, 50, 0.5, 0.5);

    q = quad(400, 100);
    // 400 / 300 is less than 100 / 50, so height goes first: halving gives 200 x 50, which already
    // fits the width.
    ScaleUtil::objectMaxBounds(*q, 300, 50); // the height test first
    expectObject(*q, 200, 50, 0.5, 0.5);

    // An object that fits keeps even unequal factors; so does one with no bounds.
    q = quad(100, 100);
    q->setScaleX(0.5);
    ScaleUtil::objectMaxBounds(*q, 500, 500);
    expectObject(*q, 50, 100, 0.5, 1);
    ScaleUtil::objectMaxBounds(*q, nan, nan);
    expectObject(*q, 50, 100, 0.5, 1);

    q = quad(100, 50);
    ScaleUtil::objectMinBounds(*q, 200, nan);
    expectObject(*q, 200, 100, 2, 2);

    q = quad(100, 100);
    ScaleUtil::objectFitDimension(*q, 200, 100);
    expectObject(*q, 200, 200, 2, 2);

    q = quad(100, 100);
    ScaleUtil::objectStretchDimension(*q, 300, nan);
    expectObject(*q, 300, 100, 3, 1);
    ScaleUtil::objectStretchDimension(*q, nan, 25);
    expectObject(*q, 300, 25, 3, 0.25);

    q = quad(80, 40);
    q->setScaleY(2);
    ScaleUtil::objectFitWidth(*q, 80); // already that wide: nothing
    expectObject(*q, 80, 80, 1, 2);
    // A real change sets both factors to the same value: 160 / 80 = 2, so the height is 40 x 2 =
    // 80.
    ScaleUtil::objectFitWidth(*q, 160);
    expectObject(*q, 160, 80, 2, 2);
    ScaleUtil::objectFitHeight(*q, 40);
    expectObject(*q, 80, 40, 1, 1);
}

// The factor is the target divided by the object's size, so a size of zero has no usable factor.
// The scales must stay at 1 and not become infinite or NaN.
TEST(ScaleUtilDisplay, AnObjectOfNoSizeIsLeftAlone)
{
    auto q = quad(0, 0);
    ScaleUtil::objectFitWidth(*q, 100);
    ScaleUtil::objectFitDimension(*q, 100, 100);
    ScaleUtil::objectFitTo(*q, {0, 0, 10, 10});
    expectObject(*q, 0, 0, 1, 1);
}
