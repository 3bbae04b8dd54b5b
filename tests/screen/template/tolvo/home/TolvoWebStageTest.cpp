// A booking whose answer names a web stage: the home hands its intent to the
// screen root, which opens the web view above the booking popup; leaving the
// web view uncovers the booking popup again.
#include "screen/template/tolvo/home/TolvoHomeFixture.h"

#include "screen/RecordingRoot.h"
#include "screen/popup/WebviewPopup.h"
#include "support/native/FakeNativeViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tolvoscreen;
using screen::popup::PopupBase;
using shelltest::RecordingRoot;
using screen::popup::WebviewPopup;
using screen::popup::tolvo::BookingPopup;

namespace {

class WebStageTest : public TolvoHomeFixture {
protected:
    testsupport::native::FakeNativeViews views;
    std::shared_ptr<RecordingRoot> recorder;

    void SetUp() override
    {
        TolvoHomeFixture::SetUp();
        makeRoot = [this] {
            recorder = std::make_shared<RecordingRoot>(splashPicture(), emptySequence());
            // Routed on, so that the web view popup is pushed as in the app.
            recorder->routes = true;
            return recorder;
        };
        startLoyalty();
    }
    void TearDown() override
    {
        TolvoHomeFixture::TearDown();
        recorder.reset();
    }
    void scriptBooking(platform::Value response)
    {
        scripted.reply(platform::Value{{"code", "000000"}, {"response", std::move(response)}});
    }
    std::shared_ptr<WebviewPopup> webStage() const
    {
        for (const auto& p : root().popups())
            if (auto w = std::dynamic_pointer_cast<WebviewPopup>(p)) return w;
        return nullptr;
    }
};

} // namespace

TEST_F(WebStageTest, TheWebStageOpensAboveTheBookingAndLeavingItUncoversTheBooking)
{
    struct Case {
        const char* name;
        bool leaveByBack;
    };
    for (const auto& c : std::vector<Case>{{"back key", true}, {"close", false}}) {
        SCOPED_TRACE(c.name);
        logIn(0);
        build();
        ASSERT_TRUE(historyLoaded());
        recorder->seen.clear();
        const std::string stage = server.url("/stage");
        scriptBooking(platform::Value{{"account-balance", 70},
                                      {"code-value", 20},
                                      {"webstage-url", stage},
                                      {"webstage-title", "Aktion"}});
        book("EC-STAGE");
        ASSERT_TRUE(runUntil([&] { return booking() && booking()->isFinished(); }));
        frames(300);

        ASSERT_EQ(recorder->seen.size(), 1u);
        EXPECT_EQ(recorder->seen[0].type, "webview-popup");
        EXPECT_EQ(recorder->seen[0].source, stage);
        EXPECT_EQ(recorder->seen[0].title, "Aktion");
        EXPECT_TRUE(recorder->seen[0].handled);

        // The web view lies on top, started; the booking popup waits below it.
        auto web = webStage();
        auto popup = booking();
        ASSERT_NE(web, nullptr);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(root().popups().size(), 2u);
        EXPECT_EQ(root().popups().back(), web);
        EXPECT_EQ(web->url(), stage);
        EXPECT_EQ(web->title, "Aktion");
        EXPECT_EQ(web->state(), PopupBase::STATE_START);
        EXPECT_EQ(popup->state(), PopupBase::STATE_STOP);
        EXPECT_EQ(popup->view(), BookingPopup::VIEW_SUCCESS);
        EXPECT_EQ(tolvo().user()->tolvoBalance(), 70);
        EXPECT_EQ(home->codeField()->text(), "EC-STAGE") << "the booking popup is still open";

        if (c.leaveByBack) {
            EXPECT_FALSE(back()) << "the web view takes the key";
        } else {
            web->close();
        }
        frames(300);
        EXPECT_TRUE(web->isDisposed());
        ASSERT_EQ(root().popups().size(), 1u);
        EXPECT_EQ(root().popups().back(), popup);
        EXPECT_EQ(popup->state(), PopupBase::STATE_START);
        EXPECT_TRUE(popup->visible());
        EXPECT_EQ(recorder->seen.size(), 1u) << "no second web stage";

        // The booking popup works as before: proceeding closes it and
        // empties the field.
        popup->proceedButton()->trigger();
        EXPECT_EQ(home->codeField()->text(), "");
        frames(300);
        EXPECT_EQ(booking(), nullptr);
        EXPECT_TRUE(root().popups().empty());
        home->removeFromParent(true);
        home.reset();
    }
}
