/*
 * Exercises pop-ups on a 1024 x 768 stage: the manager itself, then callouts and picker lists that
 * open through it. Taps go in at stage coordinates, and the shared triggered counter tells whether
 * one got through to a button beneath. Back key presses go in through the fake runtime, whose
 * return value tells whether a pop-up took the key. The tests also follow ownership, checking
 * which objects are disposed and that the manager's count falls to zero after a close.
 */
#include "support/ui/UiFixture.h"

#include "support/FakeRuntime.h"

#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Callout.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItemRenderer.h"
#include "platform/ui/PickerList.h"
#include "platform/ui/PopUpManager.h"

#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;
using display::Quad;

namespace {

class PopUpTest : public uitest::UiFixture {
protected:
    testsupport::FakeRuntime runtime;
    int triggered = 0;

    std::shared_ptr<Button> buttonAt(double x, double y, double w = 100, double h = 40)
    {
        auto b = root->addChild(std::make_shared<Button>());
        b->setPosition(x, y);
        b->setSize(w, h);
        b->addEventListener(Button::EVENT_TRIGGERED, makeListener([this](Event&) { ++triggered; }));
        b->validate();
        return b;
    }

    // Gives false when a listener prevented the key's default action, and true when nothing did. A
    // pop-up that handles the key therefore shows as false.
    bool back()
    {
        KeyEvent key(Key::Back);
        return runtime.dispatchKeyDown(key);
    }
};

std::vector<ListItem> entries(int n)
{
    std::vector<ListItem> items;
    for (int i = 0; i < n; ++i) items.emplace_back(Value{{"text", "Entry " + std::to_string(i)}});
    return items;
}

} // namespace

TEST_F(PopUpTest, ModalOverlayBlocksTapsBeneathAndGoesWithItsPopUp)
{
    auto beneath = buttonAt(10, 10);
    auto& manager = PopUpManager::forStage(stage);
    auto dialog = std::make_shared<Quad>(200, 100, 0xFFFFFF);
    manager.addPopUp(dialog);
    EXPECT_DOUBLE_EQ(dialog->x(), (1024 - 200) / 2);
    EXPECT_DOUBLE_EQ(dialog->y(), (768 - 100) / 2);
    auto* overlay = manager.overlayOf(dialog.get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->alpha(), 0.65);
    EXPECT_DOUBLE_EQ(overlay->width(), 1024);

    // The point lies on the button, which covers 10 to 110 across and 10 to 50 down, but well
    // outside the centred dialog. Just the overlay can stop it.
    tap({50, 30});
    EXPECT_EQ(triggered, 0);

    // A dialog's own overlay; a non-modal pop-up blocks nothing around it.
    auto dark = std::make_shared<Quad>(10, 10);
    manager.addPopUp(dark, true, false, [] { return Defaults::makeOverlay(0.75); });
    EXPECT_DOUBLE_EQ(manager.overlayOf(dark.get())->alpha(), 0.75);
    EXPECT_FALSE(manager.isTopLevelPopUp(dialog.get()));
    EXPECT_TRUE(manager.isTopLevelPopUp(dark.get()));
    manager.removePopUp(dark.get(), true);
    EXPECT_TRUE(dark->isDisposed());
    // Taken off the stage some other way, the pop-up's overlay goes too.
    dialog->removeFromParent();
    EXPECT_EQ(manager.popUpCount(), 0);
    // An empty layer shows that the overlay went along with the dialog and was not left behind to
    // swallow touches.
    EXPECT_EQ(manager.layer().numChildren(), 0);
    // The second argument turns the overlay off. The small quad sits at the stage centre, far from
    // the tap, so the button hears it.
    manager.addPopUp(std::make_shared<Quad>(10, 10), false);
    tap({50, 30});
    EXPECT_EQ(triggered, 1);

    // Centred pop-ups stay centred when the stage changes size.
    auto centred = std::make_shared<Quad>(100, 100);
    manager.addPopUp(centred);
    stage.setSize(800, 600);
    // The new position is (800 - 100) / 2 = 350, and the overlay is resized with the stage.
    EXPECT_DOUBLE_EQ(centred->x(), 350);
    EXPECT_DOUBLE_EQ(manager.overlayOf(centred.get())->height(), 600);
}

TEST_F(PopUpTest, BackKeyReachesOnlyTheTopPopUp)
{
    auto& manager = PopUpManager::forStage(stage);
    std::vector<std::string> heard;
    auto lower = std::make_shared<Quad>(10, 10);
    auto upper = std::make_shared<Quad>(10, 10);
    for (auto& [q, name] : {std::pair{lower, "lower"}, std::pair{upper, "upper"}}) {
        // The event carries a pointer to the KeyEvent made in back(), so preventing the default
        // here changes the object whose outcome the runtime reports. The name is copied into the
        // listener because the loop's pair is gone by the time the key arrives.
        q->addEventListener(PopUpManager::EVENT_KEY_DOWN, makeListener([&heard, n = std::string(name)](Event& e) {
            heard.push_back(n);
            (*e.dataAs<KeyEvent*>())->preventDefault();
        }));
        manager.addPopUp(q);
    }
    EXPECT_FALSE(back());
    EXPECT_EQ(heard, (std::vector<std::string>{"upper"}));
    EXPECT_EQ(runtime.backDefaultActions(), 0);
    manager.removeAllPopUps();
    // With no pop-up left to prevent it, the key's default action is allowed again.
    EXPECT_TRUE(back());
}

TEST_F(PopUpTest, CalloutOpensAboveItsOriginAndClosesOnATouchOutside)
{
    auto origin = buttonAt(20, 700, 60, 40);
    auto content = std::make_shared<Quad>(200, 100);
    auto callout = Callout::show(content, *origin, Callout::Direction::Up);
    ASSERT_NE(callout, nullptr);
    auto arrow = std::make_shared<Quad>(20, 10);
    callout->setBottomArrowSkin(arrow);
    callout->setPadding(5);
    callout->validate();
    EXPECT_EQ(callout->direction(), Callout::Direction::Up);
    // Above the origin, kept 16 from the left edge, the arrow over the origin's centre.
    EXPECT_DOUBLE_EQ(callout->y() + callout->actualHeight(), 700);
    // The body is 200 + 2 * 5 = 210 wide. Centred over the origin at 20 + 60 / 2 = 50 it would
    // start at -55, so it is held at 16.
    EXPECT_DOUBLE_EQ(callout->x(), 16);
    EXPECT_TRUE(arrow->visible());
    // The arrow is 20 wide, so its middle is 10 in: 16 + 24 + 10 = 50. It moves inside the callout
    // to make up for the shift from the edge.
    EXPECT_DOUBLE_EQ(callout->x() + arrow->x() + 10, 50);
    EXPECT_DOUBLE_EQ(arrow->y(), 110);

    int closes = 0;
    // The listener has to run before the callout is disposed, because content still inside at that
    // point is disposed with it. The second callout below has no such listener and shows that
    // outcome.
    callout->addEventListener(Callout::EVENT_CLOSE, makeListener([&](Event&) {
        ++closes;
        // The content is taken out to be used again.
        callout->setContent(nullptr);
    }));
    // A touch inside keeps it open; one outside closes it and reaches nothing beneath.
    tap({callout->x() + 20, callout->y() + 20});
    EXPECT_TRUE(callout->isOpen());
    // This point is on the origin button, so a triggered count of 0 proves that the closing touch
    // was used up.
    tap({50, 720});
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(callout->isDisposed());
    EXPECT_FALSE(content->isDisposed());
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(PopUpManager::forStage(stage).popUpCount(), 0);

    // The back key closes one too.
    auto second = Callout::show(content, *origin);
    EXPECT_FALSE(back());
    EXPECT_TRUE(second->isDisposed());
    EXPECT_TRUE(content->isDisposed());
}

TEST_F(PopUpTest, PickerDoesNotEchoASelectionMadeWhileItIsBuilt)
{
    auto picker = std::make_shared<PickerList>();
    picker->setPrompt("Choose");
    picker->setDataProvider(entries(5));
    std::vector<int> early;
    picker->addEventListener(PickerList::EVENT_CHANGE, makeListener([&](Event&) { early.push_back(picker->selectedIndex()); }));
    picker->setSelectedIndex(2);
    std::vector<int> late;
    picker->addEventListener(PickerList::EVENT_CHANGE, makeListener([&](Event&) { late.push_back(picker->selectedIndex()); }));
    root->addChild(picker);
    picker->validate();
    // Several frames pass so that an echo put off until after validation would still be caught.
    frames(5);
    EXPECT_EQ(early, (std::vector<int>{2}));
    EXPECT_TRUE(late.empty());
    EXPECT_EQ(picker->button()->label(), "Entry 2");

    picker->setSelectedIndex(-1);
    // Shows that the late listener does work, so its silence above was not a missing registration.
    EXPECT_EQ(late, (std::vector<int>{-1}));
    EXPECT_EQ(picker->button()->label(), "Choose");
}

TEST_F(PopUpTest, PickerOpensACentredModalListAndChoosingClosesIt)
{
    auto picker = root->addChild(std::make_shared<PickerList>());
    picker->setPosition(10, 10);
    picker->setWidth(200);
    picker->setMinHeight(40);
    // Left and right margins of 170 leave 1024 - 340 = 684 for the list.
    picker->setPopUpMargins({90, 170, 90, 170});
    picker->setDataProvider(entries(4));
    std::vector<int> changes;
    picker->addEventListener(PickerList::EVENT_CHANGE, makeListener([&](Event&) { changes.push_back(picker->selectedIndex()); }));
    picker->validate();
    EXPECT_EQ(picker->button()->styleNames(), (std::vector<std::string>{PickerList::DEFAULT_CHILD_STYLE_NAME_BUTTON}));

    tap({50, 20});
    ASSERT_TRUE(picker->isOpen());
    auto& list = *picker->list();
    EXPECT_DOUBLE_EQ(list.actualWidth(), 1024 - 340);
    EXPECT_DOUBLE_EQ(list.x(), 170);
    EXPECT_NE(PopUpManager::forStage(stage).overlayOf(&list), nullptr);
    auto* row = list.rendererFor(3);
    ASSERT_NE(row, nullptr);
    // Converted to stage coordinates because tap() takes those, while the list is placed on its
    // own in the pop-up layer.
    const QPointF at = row->localToGlobal({10, row->actualHeight() / 2});
    tap(at);
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(changes, (std::vector<int>{3}));
    EXPECT_EQ(picker->button()->label(), "Entry 3");

    // A touch on the overlay and the back key close it without a choice.
    tap({50, 20});
    ASSERT_TRUE(picker->isOpen());
    // Left of the list, which starts at 170, and also off the picker at (10, 10), so this touch
    // meets nothing but the overlay.
    tap({5, 5});
    EXPECT_FALSE(picker->isOpen());
    tap({50, 20});
    EXPECT_FALSE(back());
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(changes, (std::vector<int>{3}));
}

TEST_F(PopUpTest, PickerMayBeDisposedByItsOwnChangeListener)
{
    auto picker = root->addChild(std::make_shared<PickerList>());
    picker->setWidth(200);
    picker->setMinHeight(40);
    picker->setDataProvider(entries(3));
    auto* raw = picker.get();
    // Captures a plain pointer, since a shared one held by the picker's own listener would keep
    // the picker alive.
    picker->addEventListener(PickerList::EVENT_CHANGE, makeListener([raw](Event&) { raw->removeFromParent(true); }));
    picker->validate();
    // Gives up the test's reference so that removal in the listener can destroy the picker while
    // it is still sending the event. After the row is tapped raw may dangle, so the checks use
    // just the root and the manager.
    picker.reset();
    tap({50, 10});
    auto* list = raw->list().get();
    ASSERT_NE(list, nullptr);
    auto* row = list->rendererFor(1);
    ASSERT_NE(row, nullptr);
    tap(row->localToGlobal({10, 10}));
    EXPECT_EQ(root->numChildren(), 0);
    // The open list must be taken down too, even though its picker went away in the middle of the
    // choice.
    EXPECT_EQ(PopUpManager::forStage(stage).popUpCount(), 0);
}
