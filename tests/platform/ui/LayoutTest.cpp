/*
 * Checks where the layouts put items and what sizes they report, first by calling them directly on
 * bare quads and then through a LayoutGroup. In the direct tests layout() moves or stretches the
 * items in place and returns the content and view port sizes, so both the quads and the result are
 * compared with hand-worked sums. The group test instead relies on validate() or a passing frame
 * to lay the children out again.
 */
#include "support/ui/UiFixture.h"

#include "platform/display/Quad.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutGroup.h"

#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;
using display::Quad;

namespace {

class LayoutTest : public uitest::UiFixture {
protected:
    std::vector<std::shared_ptr<display::DisplayObject>> quads(std::vector<QSizeF> sizes)
    {
        std::vector<std::shared_ptr<display::DisplayObject>> out;
        for (auto s : sizes) out.push_back(std::make_shared<Quad>(s.width(), s.height()));
        return out;
    }
};

} // namespace

TEST_F(LayoutTest, VerticalLayoutStacksWithGapPaddingsAndAlignment)
{
    VerticalLayout layout;
    layout.setGap(5);
    // Four different values tell the sides apart: 1 is the top, 2 the right, 3 the bottom and 4
    // the left. A width of 100 therefore leaves 100 - 2 - 4 = 94 for the items, and the centred
    // 10-wide quad lands at 4 + 42 = 46.
    layout.setPadding({1, 2, 3, 4});
    struct Case {
        HorizontalAlign align;
        std::vector<double> x;
    };
    const Case cases[] = {
        {HorizontalAlign::Left, {4, 4}},
        {HorizontalAlign::Center, {4 + (94 - 10) / 2.0, 4 + (94 - 60) / 2.0}},
        {HorizontalAlign::Right, {100 - 2 - 10, 100 - 2 - 60}},
    };
    for (const auto& c : cases) {
        // Fresh quads for each case, so that a position left by the previous alignment cannot
        // satisfy the checks.
        auto items = quads({{10, 20}, {60, 30}});
        layout.setHorizontalAlign(c.align);
        LayoutBounds b;
        b.explicitWidth = 100;
        const LayoutResult r = layout.layout(items, b);
        EXPECT_DOUBLE_EQ(items[0]->x(), c.x[0]);
        EXPECT_DOUBLE_EQ(items[1]->x(), c.x[1]);
        EXPECT_DOUBLE_EQ(items[1]->y(), 1 + 20 + 5);
        EXPECT_DOUBLE_EQ(r.contentHeight, 1 + 20 + 5 + 30 + 3);
        EXPECT_DOUBLE_EQ(r.viewPortWidth, 100);
    }
    // Justify stretches; a column shorter than the area goes to the bottom.
    auto items = quads({{10, 20}, {60, 30}});
    layout.setHorizontalAlign(HorizontalAlign::Justify);
    layout.setVerticalAlign(VerticalAlign::Bottom);
    LayoutBounds b;
    b.explicitWidth = 100;
    b.explicitHeight = 200;
    layout.layout(items, b);
    EXPECT_DOUBLE_EQ(items[0]->width(), 94);
    EXPECT_DOUBLE_EQ(items[1]->y() + 30, 200 - 3);
}

TEST_F(LayoutTest, HorizontalLayoutCentresItemsAcrossAndMeasuresWithinBounds)
{
    HorizontalLayout layout;
    layout.setGap(10);
    layout.setVerticalAlign(VerticalAlign::Middle);
    auto items = quads({{10, 20}, {30, 40}});
    LayoutBounds b;
    // The content is 10 + 10 + 30 = 50 wide, so this maximum holds the view port at 30 while
    // contentWidth still reports 50. With no height given, the tallest item sets 40, and the
    // 20-high quad is centred at (40 - 20) / 2 = 10.
    b.maxWidth = 30;
    const LayoutResult r = layout.layout(items, b);
    EXPECT_DOUBLE_EQ(items[1]->x(), 20);
    EXPECT_DOUBLE_EQ(items[0]->y(), 10);
    EXPECT_DOUBLE_EQ(r.contentWidth, 50);
    EXPECT_DOUBLE_EQ(r.viewPortWidth, 30);
    EXPECT_DOUBLE_EQ(r.viewPortHeight, 40);
}

TEST_F(LayoutTest, LayoutGroupFollowsItsChildrenAndTheirSizes)
{
    auto group = root->addChild(std::make_shared<LayoutGroup>());
    auto layout = std::make_shared<VerticalLayout>();
    group->setLayout(layout);
    auto label = group->addChild(std::make_shared<Label>());
    label->setText("One");
    group->addChild(std::make_shared<Quad>(50, 10));
    group->validate();
    const double h = group->actualHeight();
    EXPECT_DOUBLE_EQ(h, label->actualHeight() + 10);
    // A child control that grows lays the group out again on the next frame.
    label->setText("One\nTwo");
    frame();
    EXPECT_GT(group->actualHeight(), h);
    EXPECT_DOUBLE_EQ(group->getChildAt(1)->y(), label->actualHeight());
    // So does a change of the layout or of the children.
    layout->setGap(7);
    group->addChild(std::make_shared<Quad>(50, 10));
    frame();
    EXPECT_DOUBLE_EQ(group->actualHeight(), label->actualHeight() + 7 + 10 + 7 + 10);
}
