/*
 * Checks three display components without a window: when DrawableBase validates its sizes and
 * initializes, how DisplayObjectLayoutContainer stacks its children, and how ScrollImage turns
 * offsets and clipping into texture coordinates. The objects are built directly, and just the
 * DrawableBase checks need a stage, since being added to it is what sets off validation and
 * initialization there. The tests share no state.
 */
#include "screen/component/DrawableBase.h"
#include "screen/component/ScrollImage.h"

#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <stdexcept>

using screen::component::DisplayObjectLayoutContainer;
using screen::component::DrawableBase;
using screen::component::ScrollImage;

namespace {

// Makes the protected initialization hook observable by counting its calls.
class Counted : public DrawableBase {
public:
    using DrawableBase::DrawableBase;
    int initializations = 0;

protected:
    void _initialize() override { ++initializations; }
};

// The image is filled so that the texture holds real pixels, which the ownership check at the end
// of the scroll test looks for.
std::shared_ptr<platform::display::Texture> texture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return platform::display::Texture::fromImage(image);
}

} // namespace

TEST(DrawableBaseTest, SizesScaleAndState)
{
    auto stage = std::make_shared<platform::display::Stage>(100, 100);
    const double nan = std::nan("");
    // A NaN size passes the constructor and is rejected on entering the stage, so the try block
    // surrounds addChild and not the construction.
    auto noSize = std::make_shared<Counted>(nan, nan, 1.0);
    try {
        stage->addChild(noSize);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Width and Height cannot be NaN");
    }
    auto noScale = std::make_shared<Counted>(10, 10, nan);
    try {
        stage->addChild(noScale);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Scale cannot be NaN");
    }
    // A single NaN size is accepted: the width alone is enough here. Adding the object a second
    // time must not initialize it again, so the count stays at 1.
    auto ok = std::make_shared<Counted>(10.4, nan, 1.5);
    ok->start();
    EXPECT_EQ(ok->state(), "stop"); // not on the stage
    stage->addChild(ok);
    stage->removeChild(ok.get());
    stage->addChild(ok);
    EXPECT_EQ(ok->initializations, 1);
    EXPECT_EQ(ok->elementWidth, 10.4);
    ok->start();
    EXPECT_EQ(ok->state(), "start");
    ok->stop();
    ok->stop();
    EXPECT_EQ(ok->state(), "stop");
    stage->dispose();
}

TEST(DisplayObjectLayoutContainerTest, StacksInvisibleChildrenToo)
{
    DisplayObjectLayoutContainer none;
    none.setLayout(DisplayObjectLayoutContainer::LAYOUT_VERTICAL);
    none.layout();
    EXPECT_EQ(none.contentHeight(), 0);

    auto box = std::make_shared<DisplayObjectLayoutContainer>();
    std::vector<std::shared_ptr<platform::display::Quad>> quads;
    for (double h : {10.0, 20.0, 25.0}) quads.push_back(box->addChild(std::make_shared<platform::display::Quad>(5, h)));
    // Hiding a child does not free its place: the third quad still starts at 10 + 20 = 30, and the
    // content height is 10 + 20 + 25 = 55.
    quads[1]->setVisible(false);
    box->layout(); // no layout set: nothing
    EXPECT_EQ(box->contentHeight(), 0);
    EXPECT_EQ(quads[2]->y(), 0);
    box->setLayout(DisplayObjectLayoutContainer::LAYOUT_VERTICAL);
    box->layout();
    EXPECT_EQ(quads[0]->y(), 0);
    EXPECT_EQ(quads[1]->y(), 10);
    EXPECT_EQ(quads[2]->y(), 30);
    EXPECT_EQ(box->contentHeight(), 55);
}

TEST(ScrollImageTest, OffsetsAreSignedRemaindersAndTheClipCutsWithoutSqueezing)
{
    auto tex = texture(256, 128);
    {
        ScrollImage image(tex);
        EXPECT_TRUE(tex->repeat());
        struct Case {
            int set;
            int stored;
        };
        // The remainder keeps the sign of the offset: with a width of 256, 300 becomes 44, -300
        // becomes -44 and a full turn of 256 becomes 0.
        for (const Case& c : {Case{300, 44}, Case{-300, -44}, Case{256, 0}, Case{12, 12}}) {
            image.setScrollX(c.set);
            EXPECT_EQ(image.scrollX(), c.stored) << c.set;
        }
        image.setScrollX(0);
        // Clipping at 64 of 128 pixels halves both the drawn height and the lower texture
        // coordinate, so the picture is cut rather than squeezed.
        image.setClipMaskBottom(64);
        EXPECT_EQ(image.clipMaskTop(), 0);
        EXPECT_EQ(image.height(), 64);
        EXPECT_EQ(image.width(), 256);
        // The upper half of the texture at its natural proportions.
        EXPECT_EQ(image.texCoords(3), QPointF(1.0, 0.5));
        EXPECT_EQ(image.texCoords(0), QPointF(0, 0));
        image.setScrollX(-300);
        EXPECT_DOUBLE_EQ(image.texCoords(0).x(), -44.0 / 256);
        image.dispose();
    }
    // The texture stays its owner's.
    EXPECT_FALSE(tex->image().isNull());
}
