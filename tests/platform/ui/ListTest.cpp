/*
 * Drives a List through its data, scroll position and touches, and inspects the renderers it has
 * made for the rows. Row heights come from icons of known size, so the expected offsets can be
 * summed without asking the list. Tests that use make() get a validated list whose change events
 * are recorded in changes; the others build the list by hand because they need it without a fixed
 * height or with a renderer factory set before the data. A renderer pointer is looked up again by
 * row index after the list has moved.
 */
#include "support/ui/UiFixture.h"

#include "platform/display/Quad.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItemRenderer.h"

#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;
using display::Quad;

namespace {

class ListTest : public uitest::UiFixture {
protected:
    std::shared_ptr<List> list;
    std::vector<std::shared_ptr<Quad>> icons;
    std::vector<int> changes;

    // Heights run from 20 to 69 and repeat every 50 rows: row 0 gives 20, row 1 gives 27, row 2
    // gives 34, and row 8 wraps to 20 + 56 % 50 = 26. The minimum of 20 is what bounds the
    // renderer count below.
    static double iconHeight(int i) { return 20 + (i * 7) % 50; }

    // Rows whose icons (and so heights) differ.
    std::vector<ListItem> rows(int n, bool withIcons = true)
    {
        std::vector<ListItem> items;
        for (int i = 0; i < n; ++i) {
            ListItem item(Value{{"text", "Row " + std::to_string(i)}});
            if (withIcons) {
                auto icon = std::make_shared<Quad>(16, iconHeight(i));
                // Keeping a second reference lets a test look at an icon after its row, or the
                // whole list, has gone. Repeated calls append, so icons[i] matches row i just for
                // the first call in a test.
                icons.push_back(icon);
                item.objects["icon"] = icon;
            }
            items.push_back(std::move(item));
        }
        return items;
    }

    void make(std::vector<ListItem> items, double w, double h, bool variable = true)
    {
        list = root->addChild(std::make_shared<List>());
        list->setSize(w, h);
        list->layout()->setHasVariableItemDimensions(variable);
        list->setDataProvider(std::move(items));
        list->addEventListener(List::EVENT_CHANGE,
                               makeListener([this](Event&) { changes.push_back(list->selectedIndex()); }));
        list->validate();
    }
};

} // namespace

TEST_F(ListTest, VirtualLayoutMakesRenderersOnlyForRowsInViewWithTheirOwnHeights)
{
    make(rows(2000), 200, 300);
    // If every visible row had the minimum height, 300 / 20 = 15 would fit; the 2 spare allow for
    // rows cut off at the top and bottom.
    EXPECT_LE(list->rendererCount(), 300 / 20 + 2);
    ASSERT_NE(list->rendererFor(0), nullptr);
    EXPECT_EQ(list->rendererFor(0)->currentIcon(), icons[0].get());

    // Scrolled through in steps, every row is measured once it shows.
    double y = 0;
    std::vector<double> top(2000);
    for (int i = 0; i < 2000; ++i) {
        top[std::size_t(i)] = y;
        y += iconHeight(i);
    }
    // The step of 250 is shorter than the 300-high view, so no row on the way is jumped over. That
    // matters because a row's exact offset depends on the real heights of the rows above it.
    for (double pos = 0; pos <= 20000; pos += 250) {
        list->setVerticalScrollPosition(pos);
        EXPECT_LE(list->rendererCount(), 300 / 20 + 2);
        for (int i = 0; i < 2000; ++i) {
            if (auto* r = list->rendererFor(i)) {
                EXPECT_DOUBLE_EQ(r->y(), top[std::size_t(i)]) << "row " << i << " at " << pos;
                EXPECT_DOUBLE_EQ(r->actualHeight(), iconHeight(i));
                EXPECT_EQ(r->label(), "Row " + std::to_string(i));
                EXPECT_EQ(r->currentIcon(), icons[std::size_t(i)].get());
                EXPECT_DOUBLE_EQ(r->actualWidth(), 200); // stretched
            }
        }
    }
    list->validate();
    // Rows not shown lent their icons back.
    EXPECT_EQ(icons[0]->parent(), nullptr);
    EXPECT_GT(list->maxVerticalScrollPosition(), 20000 - 300);

    // Disposing the list must leave the icons alone, since they belong to the data items and not
    // to the renderers that showed them.
    list->removeFromParent(true);
    for (auto& icon : icons) EXPECT_FALSE(icon->isDisposed());
}

TEST_F(ListTest, RowsOfOneHeightTakeTheFirstRowsHeight)
{
    make(rows(50), 200, 300, false);
    list->setVerticalScrollPosition(400);
    for (int i = 0; i < 50; ++i) {
        if (auto* r = list->rendererFor(i)) {
            EXPECT_DOUBLE_EQ(r->actualHeight(), iconHeight(0));
            EXPECT_DOUBLE_EQ(r->y(), i * iconHeight(0));
        }
    }
    // Row 0 is 20 high, so 50 rows make 1000 and leave 1000 - 300 = 700 to scroll, whatever the
    // other icons measure.
    EXPECT_DOUBLE_EQ(list->maxVerticalScrollPosition(), 50 * iconHeight(0) - 300);
}

TEST_F(ListTest, TapSelectsExceptOnDisabledItemsAndClearingSendsChange)
{
    auto items = rows(5, false);
    items[2].fields["enabled"] = false;
    make(std::move(items), 200, 300);
    const double rowH = list->rendererFor(0)->actualHeight();
    // One and a half row heights down is the middle of row 1; two and a half is the middle of the
    // disabled row 2.
    tap({100, rowH * 1.5});
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_TRUE(list->rendererFor(1)->isSelected());
    tap({100, rowH * 2.5});
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_FALSE(list->rendererFor(2)->isEnabled());
    EXPECT_EQ(list->rendererFor(2)->currentState(), ButtonState::Disabled);
    list->clearSelection();
    EXPECT_EQ(changes, (std::vector<int>{1, -1}));
    EXPECT_FALSE(list->rendererFor(1)->isSelected());

    // A drag over the rows scrolls without selecting.
    list->setDataProvider(rows(100, false));
    list->validate();
    // Emptied after the new data is in place, so that the check below sees just what the drag
    // causes.
    changes.clear();
    touches.touchBegan(0, {100, 250});
    dragBy(0, {100, 250}, {0, -100}, 5);
    touches.touchEnded(0, {100, 150});
    // Leaves time for a throw after the release to run out, in case a selection came late.
    frames(120);
    EXPECT_TRUE(changes.empty());
    EXPECT_GT(list->verticalScrollPosition(), 0);
}

TEST_F(ListTest, SizesToItsRowsUpToTheMaximumAndAlignsShortContentToTheBottom)
{
    list = root->addChild(std::make_shared<List>());
    list->setWidth(200);
    list->setDataProvider(rows(3));
    list->validate();
    // Without variable dimensions the first row's 20 counts three times, giving 60; with them the
    // sum is 20 + 27 + 34 = 81.
    EXPECT_DOUBLE_EQ(list->actualHeight(), 3 * iconHeight(0));
    list->layout()->setHasVariableItemDimensions(true);
    list->validate();
    EXPECT_DOUBLE_EQ(list->actualHeight(), iconHeight(0) + iconHeight(1) + iconHeight(2));
    list->setMaxHeight(150);
    list->setDataProvider(rows(100));
    list->validate();
    EXPECT_DOUBLE_EQ(list->actualHeight(), 150);

    list->setHeight(400);
    list->layout()->setVerticalAlign(VerticalAlign::Bottom);
    list->setDataProvider(rows(3));
    list->validate();
    auto* last = list->rendererFor(2);
    ASSERT_NE(last, nullptr);
    EXPECT_DOUBLE_EQ(last->y() + last->actualHeight(), 400);
    EXPECT_DOUBLE_EQ(list->maxVerticalScrollPosition(), 0);
}

TEST_F(ListTest, RendererFactoryStyleNameAndInitializerReachEveryRenderer)
{
    class MyRenderer : public ListItemRenderer {};
    int styled = 0;
    StyleProvider::global().setStyle<MyRenderer>("rows", [&](MyRenderer& r) {
        ++styled;
        r.setLabelField("name");
    });
    list = root->addChild(std::make_shared<List>());
    list->setItemRendererFactory([] { return std::make_shared<MyRenderer>(); });
    list->setCustomItemRendererStyleName("rows");
    std::vector<ListItem> items;
    // The text field is a decoy: a label of "n1" can come about just when the style has switched
    // the label field to name.
    for (int i = 0; i < 3; ++i) items.emplace_back(Value{{"name", "n" + std::to_string(i)}, {"text", "t"}});
    list->setDataProvider(std::move(items));
    list->validate();
    EXPECT_EQ(styled, 3);
    EXPECT_NE(dynamic_cast<MyRenderer*>(list->rendererFor(1)), nullptr);
    EXPECT_EQ(list->rendererFor(1)->label(), "n1");
}
