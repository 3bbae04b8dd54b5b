/*
 * Checks the popup that runs a loader task and shows either a loading view or an error view.
 * push() only initialises the popup and leaves the task idle; the task starts when fadeIn() has
 * run the frames that start the popup. After that a test pumps until a view or an event appears.
 * Completion and errors reach the events list through listeners, and a complete can also run a
 * callback that closes the popup or gives it another task.
 */
#include "screen/LoyaltyScreenFixture.h"

#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/popup/tolvo/LoaderPopup.h"
#include "task/tolvo/AuthTask.h"
#include "task/tolvo/LoginTask.h"
#include "task/tolvo/StartupTask.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace loyaltyscreen;
using screen::popup::tolvo::LoaderPopup;
using task::tolvo::LoaderTask;

namespace {

// The popup's events, and a popup pushed with a task.
class LoaderPopupTest : public LoyaltyScreenFixture {
protected:
    std::vector<std::string> events;
    std::shared_ptr<LoaderPopup> popup;

    void SetUp() override
    {
        LoyaltyScreenFixture::SetUp();
        startLoyalty();
    }

    // The optional callback runs inside the complete event, after the event has been recorded, and
    // again at each further complete. No frames run here, so callers can inspect the popup before
    // it starts.
    std::shared_ptr<LoaderPopup> push(std::shared_ptr<LoaderTask> task, std::function<void()> onComplete = {})
    {
        popup = std::make_shared<LoaderPopup>();
        for (const char* type : {LoaderPopup::EVENT_COMPLETE, LoaderPopup::EVENT_ERROR}) {
            popup->addEventListener(type, platform::makeListener([this, type, onComplete](platform::Event&) {
                events.push_back(type);
                if (onComplete && std::string(type) == LoaderPopup::EVENT_COMPLETE) onComplete();
            }));
        }
        popup->setTask(std::move(task));
        root().pushPopup(popup);
        return popup;
    }
    void fadeIn() { frames(300); }
    bool waitForView(const char* view)
    {
        return testsupport::pumpUntil([&] { return popup->view() == view; });
    }
    // The user exists but the password is wrong, so the server refuses the login and the popup
    // ends in its error view.
    std::shared_ptr<LoaderTask> wrongLogin()
    {
        return application::task::Task::create<task::tolvo::LoginTask>(service->state().account.user, "wrong");
    }
};

} // namespace

TEST_F(LoaderPopupTest, TheLoadingViewStandsAtAThirdOfTheStageOnBlack)
{
    auto task = wrongLogin();
    push(task);
    ASSERT_NE(popup->contentGroup(), nullptr);
    // round(768 * 0.34) is 261.
    EXPECT_EQ(popup->contentGroup()->y(), std::round(768 * 0.34));
    ASSERT_NE(popup->loadCopy(), nullptr);
    EXPECT_EQ(popup->loadCopy()->text(), " " + task->getLoadingText() + " ");
    EXPECT_EQ(popup->loadCopy()->x(), 35);
    // A margin of 35 on both sides leaves 954 of the 1024.
    EXPECT_EQ(popup->loadCopy()->width(), 1024 - 70);
    EXPECT_EQ(popup->view(), LoaderPopup::VIEW_LOADER);
    // The task runs only once the popup has faded in and started.
    EXPECT_EQ(task->state(), LoaderTask::STATE_IDLE);
    fadeIn();
    EXPECT_EQ(popup->state(), LoaderPopup::STATE_START);
    EXPECT_EQ(task->state(), LoaderTask::STATE_RUN);
}

TEST_F(LoaderPopupTest, AFailureShowsTheServersTextAndItsButtonFiresErrorOnce)
{
    push(wrongLogin());
    fadeIn();
    ASSERT_TRUE(waitForView(LoaderPopup::VIEW_ERROR));
    ASSERT_NE(popup->errorCopy(), nullptr);
    ASSERT_NE(popup->errorButton(), nullptr);
    EXPECT_EQ(popup->loadCopy(), nullptr);
    // Texts are shown with a space at either end, so two spaces alone would mean that the server's
    // text was empty.
    EXPECT_NE(popup->errorCopy()->text(), "  ");
    const double s = 1;
    // At least round(1024 * 0.18) = 184 wide; a longer label may widen it.
    EXPECT_GE(popup->errorButton()->width(), std::round(1024 * 0.18));
    EXPECT_EQ(popup->errorButton()->y(),
              std::round(popup->errorCopy()->y() + popup->errorCopy()->height() + 75 * s));
    EXPECT_EQ(popup->errorButton()->x(), std::round((1024 - popup->errorButton()->width()) / 2));
    EXPECT_TRUE(events.empty());
    popup->errorButton()->trigger();
    // The second press must not add an event, because an owner acting on the error would otherwise
    // act twice.
    popup->errorButton()->trigger();
    EXPECT_EQ(events, std::vector<std::string>{LoaderPopup::EVENT_ERROR});
}

TEST_F(LoaderPopupTest, AnErrorWithoutTextsShowsTheUnknownErrorWithOk)
{
    // The start-up chain refuses at once while a user is set, with no texts.
    tolvo().setUser(std::make_shared<app::tolvo::TolvoUser>());
    push(application::task::Task::create<task::tolvo::StartupTask>());
    fadeIn();
    // No wait is needed: the task refuses within its start, so the error view is there as soon as
    // the popup has started.
    ASSERT_EQ(popup->view(), LoaderPopup::VIEW_ERROR);
    const auto& texts = *tolvo().resources();
    EXPECT_EQ(popup->errorCopy()->text(), " " + texts.getTranslation("interface-error-unknown").value() + " ");
    EXPECT_EQ(popup->errorButton()->label(), " " + texts.getTranslation("button-label-ok").value() + " ");
    popup->errorButton()->trigger();
    EXPECT_EQ(events, std::vector<std::string>{LoaderPopup::EVENT_ERROR});
}

TEST_F(LoaderPopupTest, ATaskThatCompletesInsideStartIsClosedWithForceBeforeItCountsAsStarted)
{
    // No token stored: the chain completes inside the popup's start.
    push(application::task::Task::create<task::tolvo::StartupTask>(), [this] { popup->close(true); });
    std::weak_ptr<LoaderPopup> weak = popup;
    fadeIn();
    EXPECT_EQ(events, std::vector<std::string>{LoaderPopup::EVENT_COMPLETE});
    // The popup was closed from inside its own start. The start must not go on afterwards and mark
    // the closed popup as started.
    EXPECT_NE(popup->state(), LoaderPopup::STATE_START);
    EXPECT_TRUE(root().popups().empty());
    // Drops the fixture's reference, the last one the test holds, so that the weak pointer shows
    // whether something else keeps the popup alive.
    popup.reset();
    frames(300);
    EXPECT_TRUE(weak.expired());
}

TEST_F(LoaderPopupTest, ASecondTaskKeepsTheLoadingViewAndReportsItsOwnComplete)
{
    auto login = application::task::Task::create<task::tolvo::LoginTask>(service->state().account.user,
                                                                         service->state().account.password);
    std::shared_ptr<LoaderTask> account;
    push(login, [&] {
        // The second task's complete comes through the same listener. By then account is set, so
        // the callback returns and does not begin a third round.
        if (account) return;
        const auto& t = login->data()["token"];
        token().deviceNumber = t["deviceNumber"].get<std::string>();
        token().personalKey = t["personalKey"].get<std::string>();
        token().userId = t["userId"].get<std::string>();
        // The token has to be filled from the login reply and stored before the account task is
        // made, since that task works with the stored login.
        ASSERT_TRUE(token().store());
        account = application::task::Task::create<task::tolvo::AuthTask>();
        popup->setTask(account);
        // The popup starts its task only when it starts itself, which has already happened here,
        // so the second task is run by hand.
        account->run();
    });
    fadeIn();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return account != nullptr; }));
    // The first complete must not take the loading view away; only its text changes to that of the
    // new task.
    EXPECT_EQ(popup->view(), LoaderPopup::VIEW_LOADER);
    EXPECT_EQ(popup->loadCopy()->text(), " " + account->getLoadingText() + " ");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{LoaderPopup::EVENT_COMPLETE, LoaderPopup::EVENT_COMPLETE}));
    EXPECT_TRUE(account->data()["account"].is_object());
}

TEST_F(LoaderPopupTest, BackWhileTheTaskRunsKillsItAndReportsNothing)
{
    auto task = wrongLogin();
    push(task);
    fadeIn();
    ASSERT_EQ(task->state(), LoaderTask::STATE_RUN);
    back();
    frames(300);
    EXPECT_TRUE(root().popups().empty());
    EXPECT_EQ(task->state(), LoaderTask::STATE_KILL);
    // Handles whatever still arrives for the killed task; even then neither complete nor error may
    // be reported.
    testsupport::pumpPending();
    EXPECT_TRUE(events.empty());
}

TEST_F(LoaderPopupTest, TheErrorScreenOfTheOwnerReplacesTheLoadingView)
{
    push(wrongLogin());
    // Called before the popup has started, so the error comes from the owner and not from the
    // task, which has not run yet.
    popup->showErrorScreen("Nicht gespeichert", "OK");
    EXPECT_EQ(popup->view(), LoaderPopup::VIEW_ERROR);
    EXPECT_EQ(popup->errorCopy()->text(), " Nicht gespeichert ");
    EXPECT_EQ(popup->errorButton()->label(), " OK ");
    popup->errorButton()->trigger();
    EXPECT_EQ(events, std::vector<std::string>{LoaderPopup::EVENT_ERROR});
}

// A short display: a tall error view moves up so that its button stays on it.
class LoaderPopupShortStageTest : public LoyaltyScreenFixture {};

TEST_F(LoaderPopupShortStageTest, ATallErrorViewEndsAtTheStagesBottom)
{
    // Starts with its own short stage, which is why this test does not use LoaderPopupTest: that
    // fixture's SetUp has already started one of normal size.
    startLoyalty(1024, 420);
    auto popup = std::make_shared<LoaderPopup>();
    popup->setTask(application::task::Task::create<task::tolvo::StartupTask>());
    root().pushPopup(popup);
    std::string tall = "Zeile";
    // Gives 41 lines, far more than fit on 420.
    for (int n = 0; n < 40; ++n) tall += "\nZeile";
    popup->showErrorScreen(tall, "OK");
    const auto& button = *popup->errorButton();
    // The button lies in the error group and that in the content group, so the offsets of all
    // three add up to its place on the stage.
    const double bottom = popup->contentGroup()->y() + popup->errorGroup()->y() + button.y() + button.height();
    // The content group begins below the top of the stage, so the error group needs a negative
    // offset to use the room above it.
    EXPECT_LT(popup->errorGroup()->y(), 0);
    EXPECT_NEAR(bottom, 420, 1);
}
