/*
 * Drives buttons, toggle buttons and radio groups with simulated touches and checks the events,
 * states, skins and layout that result. Touches are given as stage points, so each test places its
 * controls at known positions first. Layout and skin changes are read after validate() or a frame,
 * which applies the properties set before it.
 */
#include "support/ui/UiFixture.h"

#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/ToggleButton.h"
#include "platform/ui/ToggleGroup.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;
using display::Quad;

namespace {

class ButtonTest : public uitest::UiFixture {
protected:
    // Shared by the buttons made with addButton(), so a test that runs several cases sets it back
    // to 0 before each.
    int triggered = 0;

    // The listener captures the fixture itself and counts into its member. validate() runs before
    // the button is returned, so the first touch meets one that is already laid out.
    std::shared_ptr<Button> addButton(double x, double y, double w, double h)
    {
        auto b = root->addChild(std::make_shared<Button>());
        b->setPosition(x, y);
        b->setSize(w, h);
        b->addEventListener(Button::EVENT_TRIGGERED, makeListener([this](Event&) { ++triggered; }));
        b->validate();
        return b;
    }
};

} // namespace

TEST_F(ButtonTest, TapTriggersWhenTheTouchEndsOnTheButton)
{
    auto b = addButton(100, 100, 80, 40);
    struct Case {
        QPointF down;
        QPointF up;
        int expected;
    };
    // The button covers 100 to 180 across and 100 to 140 down. Only the first case has both ends
    // inside, and only that one may trigger.
    const Case cases[] = {
        {{120, 120}, {121, 121}, 1}, // a tap
        {{120, 120}, {400, 400}, 0}, // slid off
        {{20, 20}, {120, 120}, 0},   // began elsewhere
    };
    for (const auto& c : cases) {
        triggered = 0;
        touches.touchBegan(0, c.down);
        touches.touchMoved(0, c.up);
        touches.touchEnded(0, c.up);
        EXPECT_EQ(triggered, c.expected) << c.down.x() << "," << c.down.y() << " -> " << c.up.x();
    }
}

// Pressing swaps the skin and the icon; a touch that began on the one shown
// before still ends on the button.
TEST_F(ButtonTest, ATapOnASkinOrIconThatThePressSwapsTriggers)
{
    auto b = addButton(100, 100, 80, 40);
    b->setDefaultSkin(std::make_shared<Quad>(10, 10, 0x111111));
    b->setSkin(ButtonState::Down, std::make_shared<Quad>(10, 10, 0x222222));
    b->setDefaultIcon(std::make_shared<Quad>(16, 16, 0x333333));
    b->setIcon(ButtonState::Down, std::make_shared<Quad>(16, 16, 0x444444));
    b->validate();
    // The layout decides where the icon stands, so its position is asked for after validate(). {8,
    // 8} is the middle of the 16 by 16 icon.
    const QPointF onIcon = b->currentIcon()->localToGlobal({8, 8});
    const QPointF onSkin{102, 102};
    for (const QPointF at : {onSkin, onIcon}) {
        triggered = 0;
        touches.touchBegan(0, at);
        // The frame between press and release lets the skin and icon change, so the touch ends
        // over a different object than the one it began on.
        frame();
        EXPECT_EQ(b->currentState(), ButtonState::Down);
        touches.touchEnded(0, at);
        frame();
        EXPECT_EQ(triggered, 1) << at.x() << "," << at.y();
        EXPECT_EQ(b->currentState(), ButtonState::Up);
    }
}

TEST_F(ButtonTest, ShowsTheSkinOfItsStateAndIgnoresTouchesWhileDisabled)
{
    auto up = std::make_shared<Quad>(10, 10, 0x111111);
    auto down = std::make_shared<Quad>(10, 10, 0x222222);
    auto disabled = std::make_shared<Quad>(10, 10, 0x333333);
    auto selected = std::make_shared<Quad>(10, 10, 0x444444);
    auto b = addButton(0, 0, 80, 40);
    b->setDefaultSkin(up);
    b->setSkin(ButtonState::Down, down);
    b->setSkin(ButtonState::Disabled, disabled);
    b->setDefaultSelectedSkin(selected);
    b->validate();
    EXPECT_EQ(b->currentSkin(), up.get());
    // The skin was made 10 wide and is stretched to the button's 80.
    EXPECT_DOUBLE_EQ(up->width(), 80);

    touches.touchBegan(0, {10, 10});
    b->validate();
    EXPECT_EQ(b->currentState(), ButtonState::Down);
    EXPECT_EQ(b->currentSkin(), down.get());
    touches.touchEnded(0, {10, 10});

    b->setSelected(true);
    b->validate();
    EXPECT_EQ(b->currentSkin(), selected.get());
    // Selected and pressed: no own skin and no selected-down one, so the default selected skin.
    touches.touchBegan(0, {10, 10});
    b->validate();
    EXPECT_EQ(b->currentSkin(), selected.get());
    touches.touchEnded(0, {10, 10});

    // Selection is taken back first, so the disabled skin is checked without a selected one
    // competing with it.
    b->setSelected(false);
    b->setEnabled(false);
    b->validate();
    EXPECT_EQ(b->currentSkin(), disabled.get());
    triggered = 0;
    tap({10, 10});
    // Triggering by code is refused while disabled, just like the tap.
    b->trigger();
    EXPECT_EQ(triggered, 0);
}

TEST_F(ButtonTest, MeasuresContentPaddingsSkinAndMinimum)
{
    auto b = root->addChild(std::make_shared<Button>());
    b->setDefaultIcon(std::make_shared<Quad>(20, 30));
    b->setLabel("Label");
    b->setGap(10);
    b->setPadding({5, 6, 7, 8});
    b->validate();
    // The text is measured by the renderer, so the sums below hold whatever font is in use.
    const double labelW = b->labelRenderer()->textWidth();
    const double labelH = b->labelRenderer()->textHeight();
    // The padding order is top, right, bottom, left: the width takes 8 and 6, the height 5 and 7.
    // Across, the parts add up, while the height takes only the taller of icon and label.
    EXPECT_DOUBLE_EQ(b->actualWidth(), 8 + 20 + 10 + labelW + 6);
    EXPECT_DOUBLE_EQ(b->actualHeight(), 5 + std::max(30.0, labelH) + 7);
    // The icon stands left of the label, gap apart.
    EXPECT_DOUBLE_EQ(b->labelRenderer()->x(), b->currentIcon()->x() + 20 + 10);

    // With the icon on top the roles change: now the heights and the gap add up.
    b->setIconPosition(Button::IconPosition::Top);
    b->validate();
    EXPECT_DOUBLE_EQ(b->actualHeight(), 5 + 30 + 10 + labelH + 7);

    // The skin's size when it was set and the minimum size are lower bounds.
    b->setDefaultSkin(std::make_shared<Quad>(300, 100));
    b->validate();
    EXPECT_DOUBLE_EQ(b->actualWidth(), 300);
    // The largest lower bound wins: 120 beats the 100 that the skin asks for.
    b->setMinHeight(120);
    b->validate();
    EXPECT_DOUBLE_EQ(b->actualHeight(), 120);
}

TEST_F(ButtonTest, InfiniteGapPutsIconAndLabelAtTheEnds)
{
    auto b = root->addChild(std::make_shared<Button>());
    b->setDefaultIcon(std::make_shared<Quad>(20, 20));
    b->setIconPosition(Button::IconPosition::Right);
    b->setGap(Control::INF);
    b->setLabel("Eye");
    b->setPadding({0, 8, 0, 10});
    // The fixed width gives the infinite gap something to fill. The label starts at the left
    // padding, 10, and the icon ends at the right padding, so it begins at 300 - 8 - 20 = 272.
    b->setWidth(300);
    b->validate();
    EXPECT_DOUBLE_EQ(b->labelRenderer()->x(), 10);
    EXPECT_DOUBLE_EQ(b->currentIcon()->x(), 300 - 8 - 20);
}

TEST_F(ButtonTest, WrappedLabelWrapsBesideTheIcon)
{
    auto b = root->addChild(std::make_shared<Button>());
    b->setDefaultIcon(std::make_shared<Quad>(40, 10));
    b->setGap(10);
    b->defaultLabelProperties().wordWrap = true;
    b->setLabel("A question that is much too long to stand on one line beside its icon");
    b->setWidth(200);
    b->validate();
    EXPECT_GT(b->labelRenderer()->numLines(), 1);
    // Icon and gap take 50 of the 200, which leaves the label at most 150. Without that deduction
    // it could wrap at the full width and overlap the icon.
    EXPECT_LE(b->labelRenderer()->width(), 200 - 40 - 10);
}

TEST_F(ButtonTest, MinimumTouchAreaEnlargesTheHitArea)
{
    auto b = addButton(100, 100, 20, 20);
    // The button starts at x = 100, so this point lies 5 outside it and reaches the stage.
    EXPECT_EQ(stage.hitTest({95, 110}), &stage);
    b->setMinTouchWidth(40);
    b->setMinTouchHeight(40);
    // No validate() comes between, so the new minimum must count at the very next hit test. The
    // tap at {95, 95} shows that the area grows upwards as well as to the left.
    EXPECT_EQ(stage.hitTest({95, 110}), b.get());
    tap({95, 95});
    EXPECT_EQ(triggered, 1);
}

TEST_F(ButtonTest, ToggleSwitchesAfterTriggeredAndRadioGroupKeepsOneOn)
{
    std::vector<std::string> order;
    auto toggle = root->addChild(std::make_shared<ToggleButton>());
    toggle->setSize(50, 50);
    toggle->addEventListener(Button::EVENT_TRIGGERED, makeListener([&](Event&) { order.push_back("triggered"); }));
    toggle->addEventListener(Button::EVENT_CHANGE, makeListener([&](Event&) { order.push_back("change"); }));
    toggle->validate();
    tap({10, 10});
    EXPECT_TRUE(toggle->isSelected());
    tap({10, 10});
    EXPECT_FALSE(toggle->isSelected());
    // The order is part of the contract: for each tap "triggered" comes before "change", when
    // switching off as well as on.
    EXPECT_EQ(order, (std::vector<std::string>{"triggered", "change", "triggered", "change"}));

    auto group = std::make_shared<ToggleGroup>();
    int groupChanges = 0;
    group->addEventListener(ToggleGroup::EVENT_CHANGE, makeListener([&](Event&) { ++groupChanges; }));
    std::vector<std::shared_ptr<Radio>> radios;
    for (int i = 0; i < 3; ++i) {
        auto r = root->addChild(std::make_shared<Radio>());
        // The radios stand at x = 100, 200 and 300, so the taps below at 320 and 120 hit the third
        // and the first.
        r->setPosition(100 + i * 100, 200);
        r->setSize(50, 50);
        r->setToggleGroup(group);
        r->validate();
        radios.push_back(r);
    }
    // The first to join is on.
    EXPECT_EQ(group->selectedIndex(), 0);
    EXPECT_TRUE(radios[0]->isSelected());
    // One marked later replaces it.
    radios[2]->setSelected(true);
    EXPECT_EQ(group->selectedIndex(), 2);
    EXPECT_FALSE(radios[0]->isSelected());
    // Joining and selecting may already have sent changes; only those from here on matter.
    groupChanges = 0;
    // A second tap on the one that is on leaves it on; switching it off by code is refused.
    tap({320, 220});
    EXPECT_TRUE(radios[2]->isSelected());
    radios[2]->setSelected(false);
    EXPECT_TRUE(radios[2]->isSelected());
    EXPECT_EQ(groupChanges, 0);
    // A tap on another moves the selection.
    tap({120, 220});
    EXPECT_EQ(group->selectedIndex(), 0);
    EXPECT_FALSE(radios[2]->isSelected());
    EXPECT_EQ(groupChanges, 1);
    // The selected one leaving passes the selection on.
    radios[0]->removeFromParent(true);
    // The vector still holds the removed radio, so it left the group through
    // removeFromParent(true) and not by being destroyed. The second radio moves up to index 0 and
    // is now the selected one.
    EXPECT_EQ(group->numItems(), 2);
    EXPECT_EQ(group->selectedIndex(), 0);
    EXPECT_TRUE(radios[1]->isSelected());
}

TEST_F(ButtonTest, ListenerMayDisposeTheButtonItTapped)
{
    auto toggle = root->addChild(std::make_shared<ToggleButton>());
    toggle->setSize(50, 50);
    toggle->validate();
    // A raw pointer, because a shared one held by the button's own listener would be a cycle that
    // keeps the button alive.
    auto* raw = toggle.get();
    toggle->addEventListener(Button::EVENT_TRIGGERED, makeListener([raw](Event&) { raw->removeFromParent(true); }));
    // Gives up the test's own reference, so that removal inside the listener can destroy the
    // button while it is still handling the tap. A toggle has its selection change still to come
    // after "triggered", which makes it the harder case.
    toggle.reset();
    tap({10, 10});
    EXPECT_EQ(root->numChildren(), 0);
}
