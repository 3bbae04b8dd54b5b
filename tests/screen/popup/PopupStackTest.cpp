/*
 * Follows popups through the root's stack and checks which are started, stopped, visible or
 * disposed at each moment. A pushed full-screen popup fades in and is started at the end of the
 * fade, while a started one beneath it stops at once. Dialogs leave the popup beneath visible, and
 * closing one takes effect without any frames. The tests therefore place their checks both before
 * and after fade().
 */
#include "screen/ShellFixture.h"

#include "platform/ui/PopUpManager.h"
#include "screen/popup/DialogPopup.h"
#include "screen/popup/Popup.h"

#include <gtest/gtest.h>

using namespace shelltest;
using screen::popup::DialogPopup;
using screen::popup::Popup;
using screen::popup::PopupBase;

namespace {

class FullScreen : public Popup {
public:
    explicit FullScreen(std::string name) { popupName = std::move(name); }
    void draw() override
    {
        if (log) log->push_back("draw " + *popupName);
        Popup::draw();
    }
    // Not owned; null, the default, switches the recording off.
    std::vector<std::string>* log = nullptr;
};

class Dialog : public DialogPopup {
public:
    Dialog() : DialogPopup(300, 200) { _forceSizeByPopupHeight = true; }
};

class PopupStackTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        start(1024, 768, "desktop", false);
    }
    std::shared_ptr<FullScreen> full(const char* name) { return std::make_shared<FullScreen>(name); }
    // 300 covers a whole fade; tests that act in the middle of one run 100 instead.
    void fade() { frames(300); }
};

} // namespace

TEST_F(PopupStackTest, FullScreenOverFullScreen)
{
    auto a = full("a");
    root().pushPopup(a);
    EXPECT_EQ(a->alpha(), 0);
    EXPECT_EQ(a->state(), PopupBase::STATE_STOP);
    fade();
    EXPECT_EQ(a->alpha(), 1);
    EXPECT_EQ(a->state(), PopupBase::STATE_START);

    auto b = full("b");
    root().pushPopup(b);
    // The lower one stops at once and hides only when the new one is in.
    EXPECT_EQ(a->state(), PopupBase::STATE_STOP);
    EXPECT_TRUE(a->visible());
    fade();
    EXPECT_FALSE(a->visible());
    EXPECT_EQ(b->state(), PopupBase::STATE_START);

    b->close();
    // The lower popup shows again at once, since the closing one fades out above it, but it starts
    // only after the fade.
    EXPECT_TRUE(a->visible());
    EXPECT_EQ(a->state(), PopupBase::STATE_STOP);
    fade();
    EXPECT_TRUE(b->isDisposed());
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(a->state(), PopupBase::STATE_START);
    EXPECT_EQ(root().popups().size(), 1u);
}

TEST_F(PopupStackTest, ADialogOverAFullScreenPopupAndTheBackKey)
{
    auto a = full("a");
    root().pushPopup(a);
    fade();
    auto d = std::make_shared<Dialog>();
    root().pushPopup(d);
    EXPECT_EQ(a->state(), PopupBase::STATE_STOP);
    EXPECT_TRUE(a->visible());
    EXPECT_TRUE(platform::ui::PopUpManager::forStage(stage()).isPopUp(d.get()));
    // Neither closes: the dialog is not connected, the popup is stopped.
    EXPECT_TRUE(back());
    EXPECT_EQ(root().popups().size(), 2u);

    d->close();
    // No frames in between: the dialog closes synchronously and the popup beneath resumes in the
    // same call.
    EXPECT_TRUE(d->isDisposed());
    EXPECT_EQ(a->state(), PopupBase::STATE_START);
    EXPECT_EQ(root().popups().size(), 1u);
    // Now Back closes the started popup, and the platform does not leave.
    EXPECT_FALSE(back());
    fade();
    EXPECT_TRUE(a->isDisposed());
    EXPECT_TRUE(root().popups().empty());
}

TEST_F(PopupStackTest, ClosingDuringTheFadeInNeedsForce)
{
    auto a = full("a");
    root().pushPopup(a);
    fade();
    auto b = full("b");
    root().pushPopup(b);
    frames(100);
    // Ignored while b is fading in, so both entries stay. The forced close below goes through, and
    // a is started again.
    b->close();
    EXPECT_EQ(root().popups().size(), 2u);
    b->close(true);
    fade();
    EXPECT_TRUE(b->isDisposed());
    EXPECT_EQ(b->state(), PopupBase::STATE_STOP);
    EXPECT_TRUE(a->visible());
    EXPECT_EQ(a->state(), PopupBase::STATE_START);
}

TEST_F(PopupStackTest, ADialogPushedDuringAFadeInKeepsThePopupStopped)
{
    auto a = full("a");
    root().pushPopup(a);
    frames(100);
    auto d = std::make_shared<Dialog>();
    root().pushPopup(d);
    fade();
    // The end of the fade would normally start a, but the dialog above holds that back until it
    // closes.
    EXPECT_EQ(a->state(), PopupBase::STATE_STOP);
    d->close();
    EXPECT_EQ(a->state(), PopupBase::STATE_START);
}

TEST_F(PopupStackTest, ADialogBelowTheTopClosingItselfTakesOnlyItsOwnEntry)
{
    auto d = std::make_shared<Dialog>();
    root().pushPopup(d);
    auto b = full("b");
    root().pushPopup(b);
    fade();
    ASSERT_EQ(b->state(), PopupBase::STATE_START);
    // The dialog is not the top entry, so its close must remove that very entry and not pop the
    // newest.
    d->close();
    // The newer popup stays on top, started; the dialog is gone.
    ASSERT_EQ(root().popups().size(), 1u);
    EXPECT_EQ(root().popups().front(), b);
    EXPECT_FALSE(b->isDisposed());
    EXPECT_EQ(b->state(), PopupBase::STATE_START);
    // Gives a mistaken, delayed close of b the time to show up.
    fade();
    EXPECT_FALSE(b->isDisposed());
    EXPECT_TRUE(d->isDisposed());
    // A popup that is not on the stack is ignored.
    auto stranger = full("x");
    root().popPopup(*stranger);
    EXPECT_EQ(root().popups().size(), 1u);
}

TEST_F(PopupStackTest, DrawReachesEveryPopupBottomFirst)
{
    std::vector<std::string> log;
    for (const char* name : {"a", "b", "c"}) {
        auto p = full(name);
        p->log = &log;
        root().pushPopup(p);
        fade();
    }
    // Drops whatever was recorded while pushing and fading, so the log holds just the pass of
    // root().draw(). By now a and b are covered, yet they are still reached.
    log.clear();
    root().draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw b", "draw c"}));
}
