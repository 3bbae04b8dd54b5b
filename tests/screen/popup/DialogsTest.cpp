/*
 * Opens the confirmation and the error dialog on a started shell, presses their buttons and checks
 * layout, popup stack and restart. Confirmations go through the root's popup stack, while the
 * error dialog opens itself directly on the stage. Its reset deletes files in the background, so
 * those tests pump events until the application's restart event arrives.
 */
#include "screen/ShellFixture.h"

#include "platform/display/MovieClip.h"
#include "platform/file/FaultInjector.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpManager.h"
#include "screen/popup/AppErrorPopup.h"
#include "screen/popup/ConfirmationPopup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

using namespace shelltest;
using screen::popup::AppErrorPopup;
using screen::popup::ConfirmationPopup;

namespace {

class DialogsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
    }
    // Collects the buttons depth first in child order, so for a confirmation index 0 is the
    // confirm button and index 1 the abort button.
    std::vector<std::shared_ptr<platform::ui::Button>> buttons(const ConfirmationPopup& d) const
    {
        std::vector<std::shared_ptr<platform::ui::Button>> list;
        // A std::function, because the lambda has to call itself by name for nested containers.
        std::function<void(const platform::display::DisplayObjectContainer&)> walk = [&](const auto& c) {
            for (const auto& child : c.children()) {
                if (auto b = std::dynamic_pointer_cast<platform::ui::Button>(child)) list.push_back(b);
                // Each child is checked for being a container, buttons included, so a button
                // inside another one would be listed after it.
                if (auto* sub = dynamic_cast<platform::display::DisplayObjectContainer*>(child.get())) walk(*sub);
            }
        };
        walk(d);
        return list;
    }
};

} // namespace

TEST_F(DialogsTest, AConfirmationWithoutTextsShowsTheTwoButtonsBelowTheGap)
{
    auto d = std::make_shared<ConfirmationPopup>();
    root().pushPopup(d);
    const auto list = buttons(*d);
    ASSERT_EQ(list.size(), 2u);
    const double s = d->scale;
    EXPECT_EQ(list[0]->y(), std::round(15 * s));
    EXPECT_EQ(list[0]->label(), " OK ");
    EXPECT_EQ(list[1]->label(), " Abort ");
    // 1024 * 0.37 = 378.88 gives a popup width of 379, and 379 * 0.737 = 279.32 gives a button
    // width of 279. The rounded popup width is the base for the second step.
    EXPECT_EQ(list[0]->width(), std::round(d->popupWidth * 0.737));
    EXPECT_EQ(d->popupWidth, std::round(1024 * 0.37));
}

TEST_F(DialogsTest, ACallbackThatPushesAnotherDialogLeavesItAloneOnTheStack)
{
    auto first = std::make_shared<ConfirmationPopup>();
    first->tHeadline = "Katalog ersetzen?";
    std::shared_ptr<ConfirmationPopup> second;
    int aborts = 0;
    first->onConfirm = [&] {
        // The dialog is closed and disposed before its callback runs. That order lets the callback
        // push a new dialog without the old one's closing removing it.
        EXPECT_TRUE(first->isDisposed());
        second = std::make_shared<ConfirmationPopup>();
        root().pushPopup(second);
    };
    first->onAbort = [&] { ++aborts; };
    root().pushPopup(first);
    frame();
    tapOn(*buttons(*first)[0]);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(root().popups().size(), 1u);
    EXPECT_EQ(root().popups().front(), second);
    // Closing through the confirm button must not count as an abort as well.
    EXPECT_EQ(aborts, 0);
    // The popup manager keeps its own count next to the root's stack. One entry means that the
    // first dialog was taken out of both.
    EXPECT_EQ(platform::ui::PopUpManager::forStage(stage()).popUpCount(), 1);
}

TEST_F(DialogsTest, TheErrorDialogResetsShrinksAndRestartsAfterTheClear)
{
    auto d = std::make_shared<AppErrorPopup>();
    d->open(stage());
    const double fullHeight = d->popupHeight;
    int restarts = 0;
    application::core::Application::instance()->addEventListener(
        application::core::Application::EVENT_RESTART, platform::makeListener([&](platform::Event&) { ++restarts; }));
    int otherListener = 0;
    kol->addEventListener(app::KolApp::EVENT_ERROR, platform::makeListener([&](platform::Event&) { ++otherListener; }));
    d->resetButton()->trigger();
    EXPECT_FALSE(d->resetButton()->visible());
    EXPECT_FALSE(d->restartButton()->visible());
    ASSERT_NE(d->loader(), nullptr);
    EXPECT_TRUE(d->loader()->visible());
    EXPECT_LT(d->popupHeight, fullHeight);
    // With both buttons hidden, the box ends below the loader: top padding, the loader's lower
    // edge and bottom padding, rounded up to a whole pixel.
    EXPECT_EQ(d->popupHeight,
              std::ceil(d->paddingTop + d->loader()->y() + d->loader()->height() + d->paddingBottom));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return restarts > 0; }));
    // The pump stops at the first restart, so this catches a second event sent in the same round.
    EXPECT_EQ(restarts, 1);
    // The other listener on the app object stayed.
    EXPECT_TRUE(kol->hasEventListener(app::KolApp::EVENT_ERROR));
}

TEST_F(DialogsTest, TheErrorDialogRestartsWhenTheClearFails)
{
    auto d = std::make_shared<AppErrorPopup>();
    d->open(stage());
    int restarts = 0;
    application::core::Application::instance()->addEventListener(
        application::core::Application::EVENT_RESTART, platform::makeListener([&](platform::Event&) { ++restarts; }));
    // The fault has to be in place before the reset is triggered. Deleting then fails with EACCES,
    // and the dialog must restart all the same instead of staying in its loading view.
    platform::file::FaultInjector::failOn(platform::file::FileOp::Delete, EACCES, "build");
    d->resetButton()->trigger();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return restarts > 0; }));
    // The fault is set through static calls and is not tied to this fixture, so it is taken back
    // before other tests delete files.
    platform::file::FaultInjector::reset();
    EXPECT_EQ(restarts, 1);
}
