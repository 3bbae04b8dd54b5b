/*
 * Checks the popup that books points through a task and then shows a success or an error view. A
 * test calls open() for the stage, user and pictures, scripts the server's reply, and only then
 * calls push(), because the booking starts with the popup. runUntil() drives replies and frames
 * together until the wanted view is there. The events list collects what the popup reports, in
 * order, and has to be cleared between cases that share a test.
 */
#include "screen/LoyaltyScreenFixture.h"

#include "app/tolvo/TolvoUser.h"
#include "platform/display/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/popup/tolvo/BookingPopup.h"
#include "task/tolvo/BookingTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace loyaltyscreen;
using screen::popup::tolvo::BookingPopup;

namespace {

// A booking popup for a logged-in demo user, with booking replies scripted
// and promotion pictures served by the test server.
class BookingPopupTest : public LoyaltyScreenFixture {
protected:
    std::shared_ptr<BookingPopup> popup;
    std::vector<std::string> events;

    void open(double width = 1024, double height = 768)
    {
        startLoyalty(width, height);
        storeDemoToken();
        tolvo().setUser(std::make_shared<app::tolvo::TolvoUser>(platform::Value{{"tolvoBalance", 10}}));
        // The sd picture is 200 by 100 and the hd one 400 by 100, both under the names that
        // picture() builds.
        for (const char* def : {"sd", "hd"})
            shelltest::writePicture(tmp.filePath(QString("pictures/small-%1.png").arg(def)).toStdString(),
                                    def == std::string("sd") ? 200 : 400, 100, 0xFF2277AA);
        server.serveDirectory("/pictures/", tmp.filePath("pictures").toStdString());
    }
    std::string picture(const char* def) const { return server.url(std::string("/pictures/small-") + def + ".png"); }
    void scriptBooking(platform::Value response)
    {
        // Wraps the payload in the envelope with the result code the success cases rely on. It has
        // to be scripted before push(), or the booking finds no reply waiting.
        scripted.reply(platform::Value{{"code", "000000"}, {"response", std::move(response)}});
    }
    void push()
    {
        popup = std::make_shared<BookingPopup>();
        // The listeners are added before the task is set and the popup pushed, so an event fired
        // during the start is recorded too.
        for (const char* type : {BookingPopup::EVENT_COMPLETE, BookingPopup::EVENT_ERROR, BookingPopup::EVENT_CLOSE})
            popup->addEventListener(type, platform::makeListener([this](platform::Event& e) { events.push_back(e.type()); }));
        popup->setTask(application::task::Task::create<task::tolvo::BookingTask>("EC-TEST"));
        root().pushPopup(popup);
        frames(300);
    }
    bool runUntil(const std::function<bool()>& done)
    {
        // Replies arrive through pumping and animations advance through frames, so neither alone
        // would reach every view. Each of the up to 200 rounds does a short pump and then some
        // frames; the last done() catches a change made by the final frames.
        for (int n = 0; n < 200; ++n) {
            if (testsupport::pumpUntil(done, 5)) return true;
            frames(50);
        }
        return done();
    }
    bool success() { return runUntil([&] { return popup->view() == BookingPopup::VIEW_SUCCESS; }); }
    // Runs one whole booking with a promotion and takes the popup down again, so that it can be
    // called several times in one test. The flags sd and hd choose the picture sources in the
    // reply, and slot tells whether room for a picture is expected.
    void checkPromotion(double width, double height, bool sd, bool hd, bool slot)
    {
        platform::Value images = platform::Value::object();
        if (sd) images["small"]["sd"] = {{"url", picture("sd")}};
        if (hd) images["small"]["hd"] = {{"url", picture("hd")}};
        platform::Value p{{"headline", "Frühjahrsaktion"}, {"subline", "Doppelte Tolvos"}};
        // With neither source the reply has no images key at all, rather than an empty object.
        if (sd || hd) p["images"] = images;
        scriptBooking({{"account-balance", 300}, {"code-value", 200}, {"promotion", p}});
        push();
        ASSERT_TRUE(success());
        EXPECT_EQ(popup->promotionHeadline()->text(), "Frühjahrsaktion");
        ASSERT_NE(popup->promotionSubline(), nullptr);
        // A slot of NaN means that no room was reserved for a picture.
        EXPECT_EQ(std::isnan(popup->pictureSlot()), !slot);
        const double bottom = popup->proceedButton()->y() + popup->proceedButton()->height();
        // The group is centred by the lower edge of its button: with the button ending at 400 on a
        // stage 768 high, it stands at (768 - 400) / 2 = 184.
        EXPECT_EQ(popup->successGroup()->y(), std::round((height - bottom) / 2));
        if (slot) {
            ASSERT_TRUE(runUntil([&] { return popup->picture() != nullptr; }));
            EXPECT_EQ(popup->picture()->y(), popup->pictureSlot());
            EXPECT_EQ(popup->picture()->x(), std::round((width - popup->picture()->width()) / 2));
            // The picture may be at most 50 high times the theme's scale; the extra half allows
            // for a fractional height after scaling.
            EXPECT_LE(popup->picture()->height(), std::round(50 * screen::theme::VelmoTheme::current()->scale()) + 0.5);
        }
        // Once the fixture's own reference is gone and the frames have run, the weak pointer must
        // be empty. A listener or task that still held the popup would show here.
        std::weak_ptr<BookingPopup> weak = popup;
        root().popPopup(*popup);
        popup.reset();
        events.clear();
        frames(300);
        EXPECT_TRUE(weak.expired());
    }
    double groupBottom() const
    {
        const auto& b = *popup->proceedButton();
        return b.getBounds(&stage()).bottom();
    }
};


} // namespace

// Without a promotion the group is not centred but moved up by half the content offset: round(768
// * 0.34) is 261, and its negative half, -130.5, becomes -130. Plain std::round would give -131,
// so the expectation uses floor(x + 0.5).
TEST_F(BookingPopupTest, WithoutPromotionThePointsAndTheUnitStandAboveTheButton)
{
    open();
    scriptBooking({{"account-balance", 160}, {"code-value", 150}});
    push();
    ASSERT_TRUE(success());
    EXPECT_TRUE(popup->isFinished());
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
    EXPECT_EQ(popup->pointsLabel()->text(), "150");
    EXPECT_EQ(popup->pointsLabel()->y(), std::round(popup->headlineLabel()->height() + 25));
    EXPECT_EQ(popup->unitLabel()->y(), popup->pointsLabel()->y() + std::round(popup->pointsLabel()->height() - 15));
    // The unit always in the embedded face.
    EXPECT_EQ(popup->unitLabel()->textProperties().textFormat.font, screen::theme::VelmoTheme::FONT_LINO630);
    EXPECT_TRUE(popup->unitLabel()->textProperties().embedFonts);
    // Rounded with halves upward.
    EXPECT_EQ(popup->successGroup()->y(), std::floor(-0.5 * std::round(768 * 0.34) + 0.5));
    EXPECT_TRUE(std::isnan(popup->pictureSlot()));
    // A minimum width: round(1024 * 0.18) is 184, and a longer label may make the button wider.
    EXPECT_GE(popup->proceedButton()->width(), std::round(1024 * 0.18));
    // Started again (after a popup above it), it does not book again.
    const auto requests = server.requests().size();
    popup->stop();
    popup->start();
    // Gives a second booking the chance to reach the server before the requests are counted.
    testsupport::pumpPending();
    EXPECT_EQ(server.requests().size(), requests);
    popup->proceedButton()->trigger();
    EXPECT_EQ(events.back(), "close");
}

TEST_F(BookingPopupTest, APromotionIsCentredWithItsPictureSlotWhenTheDisplayHasASource)
{
    open();
    struct Case {
        const char* name;
        bool sd, hd;
        bool slot;
    };
    // An sd display takes only an sd source. With hd alone no slot is reserved, and the layout
    // equals that without a picture.
    const std::vector<Case> cases = {
        {"no picture", false, false, false},
        {"both on sd", true, true, true},
        {"hd only on sd", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checkPromotion(1024, 768, c.sd, c.hd, c.slot);
    }
}

TEST_F(BookingPopupTest, AnSdOnlyPictureLoadsOnAnHdDisplay)
{
    // The fallback works in this direction: an hd display accepts the sd picture when there is no
    // other.
    open(2048, 1536);
    checkPromotion(2048, 1536, true, false, true);
}

TEST_F(BookingPopupTest, ATallSuccessViewEndsAtTheStagesBottom)
{
    open(1024, 420);
    // The headline becomes twenty lines, too tall for a stage of 420. The group must then give up
    // its usual place so that the button stays reachable.
    tolvo().resources()->addTranslations(app::tolvo::TolvoResources::Texts{
        {"screen-received-headline", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\nr\ns\nt"}});
    scriptBooking({{"account-balance", 160}, {"code-value", 150}});
    push();
    ASSERT_TRUE(success());
    EXPECT_NEAR(groupBottom(), 420, 1);
}

TEST_F(BookingPopupTest, BackClosesEveryViewOnlyTheErrorButtonReportsTheError)
{
    open();
    struct Case {
        const char* view;
        std::vector<std::string> events;
    };
    // Back reports only a close, even from the error view, where an error event would need the
    // button. The success case has a complete before it because the booking had already gone
    // through.
    const std::vector<Case> cases = {
        {BookingPopup::VIEW_LOADER, {"close"}},
        {BookingPopup::VIEW_SUCCESS, {"complete", "close"}},
        {BookingPopup::VIEW_ERROR, {"close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        const std::string view = c.view;
        // The stalled booking keeps the popup in its loading view, which is why that case does not
        // wait for a view further down.
        if (view == BookingPopup::VIEW_LOADER) service->scriptFault(LoyaltyFault::stall("/account/booking/"));
        if (view == BookingPopup::VIEW_SUCCESS) scriptBooking({{"account-balance", 160}, {"code-value", 150}});
        if (view == BookingPopup::VIEW_ERROR)
            service->scriptFault(LoyaltyFault::resultCode("500A", std::string("Nein"), "/account/booking/"));
        push();
        if (view != BookingPopup::VIEW_LOADER) ASSERT_TRUE(runUntil([&] { return popup->view() == view; }));
        EXPECT_EQ(popup->view(), view);
        back();
        frames(300);
        EXPECT_TRUE(root().popups().empty());
        EXPECT_EQ(events, c.events);
        popup.reset();
        events.clear();
        // A stall left in place would also catch the booking of the next case.
        service->clearFaults();
    }
}
