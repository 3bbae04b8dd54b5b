/*
 * Drives the loyalty home as a user would and checks its counter, information part, code entry,
 * booking flow, history list and disposal. Most tests log a user in, build the home and wait for
 * the first history load before they act, because building starts that load. Scripted replies and
 * faults are queued ahead of the request they are meant for. The tests of the web stage intent and
 * of the history record need no built home.
 */
#include "screen/template/tolvo/home/TolvoHomeFixture.h"

#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/Intent.h"
#include "screen/template/tolvo/home/TolvoHistoryListItem.h"
#include "screen/template/tolvo/home/TolvoUserPanel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tolvoscreen;
using screen::component::keyboard::SoftKeyboard;
using screen::popup::tolvo::BookingPopup;
using screen::tmpl::tolvo::TemplateTolvoHome;
using screen::tmpl::tolvo::TolvoHistoryList;
using screen::tmpl::tolvo::TolvoHistoryListItem;
using screen::tmpl::tolvo::TolvoHistoryRecord;

namespace {

// The loyalty service is started here but nobody is logged in and no home exists yet. Each test
// calls logIn and then build itself, which leaves it free to choose the balance, the account
// information and the template options first.
class HomeTest : public TolvoHomeFixture {
protected:
    void SetUp() override
    {
        TolvoHomeFixture::SetUp();
        startLoyalty();
    }
    // The shape that logIn stores in the account as its information: a copy text and a button
    // label under one key.
    platform::Value expiration(const std::string& copy = "Ihre Punkte verfallen am 31.12.")
    {
        return platform::Value{{"point-expiration", {{"copy", copy}, {"button", "Zum Prämienshop"}}}};
    }
    // Picks the rows out of the scroll area in child order. The cast skips other children, such as
    // the Quad that closes the content.
    std::vector<std::shared_ptr<TolvoHistoryListItem>> rows() const
    {
        std::vector<std::shared_ptr<TolvoHistoryListItem>> list;
        for (const auto& c : history().scrollArea()->children())
            if (auto r = std::dynamic_pointer_cast<TolvoHistoryListItem>(c)) list.push_back(r);
        return list;
    }
    // The value is a free platform::Value rather than a number, so that a test can also send
    // numeric text or text that is no number at all.
    static platform::Value entry(platform::Value value, const std::string& type, const std::string& text = "Armatur",
                                 const std::string& day = "01.02.2026")
    {
        return platform::Value{{"day", day}, {"time", "10:15"}, {"code", "EC-AAAA"}, {"text", text},
                               {"value", std::move(value)}, {"type", type}};
    }
    // Queues a successful answer, so it must be called before the build or synchronize whose
    // request should receive it.
    void scriptHistory(platform::Value entries)
    {
        scripted.reply(platform::Value{{"code", "000000"}, {"response", {{"entries", std::move(entries)}}}});
    }
};

} // namespace

TEST_F(HomeTest, TheCounterFillsWithGreyZerosOverlappingTheRedDigits)
{
    logIn();
    build();
    auto& chart = *home->pointChart();
    struct Case {
        std::int64_t balance;
        std::string zeros;
        bool centred;
    };
    // Red digits and grey zeros fill seven places together: 0 takes one digit and six zeros, 42
    // takes two and five. From seven digits on there is nothing to fill, and a negative balance
    // gets no zeros either, so the red label stands alone in the centre.
    const std::vector<Case> cases = {
        {0, "000000", false}, {1234567, "", true}, {12345678, "", true}, {-5, "", true}, {42, "00000", false}};
    for (const auto& c : cases) {
        // The chart is built once before the loop, so the labels have to follow the change of the
        // user's balance by themselves.
        tolvo().user()->setTolvoBalance(c.balance);
        const auto& zero = *chart.zeroFill();
        const auto& red = *chart.balance();
        EXPECT_EQ(red.text(), std::to_string(c.balance)) << c.balance;
        EXPECT_EQ(zero.visible(), !c.zeros.empty()) << c.balance;
        if (c.centred) {
            EXPECT_EQ(red.x(), std::round((320 - red.width()) / 2)) << c.balance;
        } else {
            EXPECT_EQ(zero.text(), c.zeros) << c.balance;
            // The labels overlap by 4 and are centred as one block on the 320 wide column. With
            // widths of 100 for the zeros and 20 for the digits the total is 116, the zeros start
            // at 102, the digits at 198, and the block ends at 218, leaving 102 on the right.
            const double total = red.width() + zero.width() - 4;
            EXPECT_EQ(zero.x(), std::round((320 - total) / 2)) << c.balance;
            EXPECT_EQ(red.x(), std::round(zero.x() + zero.width() - 4)) << c.balance;
        }
    }
}

TEST_F(HomeTest, TheInformationPartFollowsTheAccountAndTheShopIntent)
{
    struct Case {
        const char* name;
        bool information;
        bool shopIntent;
        bool copy;
        bool button;
    };
    // The copy depends on the account's information alone, while the button also needs the shop
    // intent in the template.
    const std::vector<Case> cases = {
        {"present", true, true, true, true},
        {"absent", false, true, false, false},
        {"without the shop intent", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logIn(10, c.information ? expiration() : platform::Value());
        build({.shopIntent = c.shopIntent});
        auto& chart = *home->pointChart();
        EXPECT_EQ(chart.copy()->visible(), c.copy);
        EXPECT_EQ(chart.shopButton()->visible(), c.button);
        // The chart is 80 high without information. Otherwise it ends 20 below its lowest visible
        // part, which is the button if there is one and the copy if not, and the code entry moves
        // down with it.
        double end = 80;
        if (c.button) {
            EXPECT_EQ(chart.shopButton()->label(), "Zum Prämienshop");
            end = std::round(chart.shopButton()->y() + chart.shopButton()->height() + 20);
        } else if (c.copy) {
            end = std::round(chart.copy()->y() + chart.copy()->height() + 20);
        }
        EXPECT_EQ(chart.chartHeight(), end);
        // The code entry below the counter.
        EXPECT_EQ(home->codeLabel()->y(), std::round(chart.y() + end + 25));
        EXPECT_EQ(home->codeField()->y(), std::round(home->codeLabel()->y() + home->codeLabel()->height() + 2));
        EXPECT_EQ(home->addButton()->y(), std::round(home->codeField()->y() + 44 + 20));
        if (c.button) {
            chart.shopButton()->trigger();
            EXPECT_EQ(runtime.openedUrls().back(), "https://tolvo.example/shop");
        }
        // The load is allowed to end before the home is taken down, because the next case logs in
        // again and builds a new home on the same stage.
        ASSERT_TRUE(historyLoaded());
        home->removeFromParent(true);
        home.reset();
    }
}

TEST_F(HomeTest, TheLeftColumnCastsItsShadowOverTheHistory)
{
    logIn();
    build();
    EXPECT_EQ(home->historyList()->x(), 320);
    // The history is the first child and so is drawn first, which lets the left column and its
    // shadow lie over it.
    EXPECT_EQ(home->children().front(), home->historyList());
    ASSERT_TRUE(home->leftColumn()->filter().has_value());
    EXPECT_EQ(home->leftColumn()->filter()->alpha, 0.15);
    EXPECT_EQ(home->leftColumn()->filter()->distance, 2);
    EXPECT_EQ(home->userPanel()->nameLabel()->text(), tolvo().user()->getFullQualifiedName() + " ");
    // An untouched field returns the preset from the template as its text, yet the button stays
    // disabled, so the preset does not count as an entered code.
    EXPECT_EQ(home->codeField()->text(), "Code eingeben");
    EXPECT_FALSE(home->addButton()->isEnabled());
    EXPECT_EQ(home->addButton()->x(), 18);
    // The column's 320 less a margin of 18 on both sides.
    EXPECT_EQ(home->addButton()->width(), 284);
}

TEST_F(HomeTest, TheAddButtonNeedsATrimmedNonEmptyCode)
{
    logIn();
    build();
    struct Case {
        std::string text;
        bool enabled;
    };
    // Surrounding blanks are ignored for the decision: " A " enables the button and two blanks do
    // not. The empty text after "EC-1" shows that the button is also disabled again.
    for (const auto& c : std::vector<Case>{{"  ", false}, {"EC-1", true}, {"", false}, {" A ", true}}) {
        home->codeField()->setText(c.text);
        EXPECT_EQ(home->addButton()->isEnabled(), c.enabled) << "'" << c.text << "'";
    }
    // OK on a blank field books nothing.
    home->codeField()->setText("   ");
    home->codeField()->dispatchEventWith(screen::component::keyboard::SoftKeyboardTriggerInput::EVENT_ENTER);
    EXPECT_EQ(booking(), nullptr);
}

TEST_F(HomeTest, ABookingUpdatesBalanceAndHistoryAndEmptiesTheField)
{
    logIn(0);
    build();
    ASSERT_TRUE(historyLoaded());
    const std::string code = unbookedCode(false);
    book(code);
    // The popup must be there as soon as the button has been tapped, before the answer arrives.
    ASSERT_NE(booking(), nullptr);
    ASSERT_TRUE(runUntil([&] { return booking() && booking()->isFinished(); }));
    EXPECT_GT(tolvo().user()->tolvoBalance(), 0);
    EXPECT_NE(home->pointChart()->balance()->text(), "0");
    ASSERT_TRUE(historyLoaded());
    // The history was loaded again and holds the booking.
    bool listed = false;
    for (const auto& e : *tolvo().user()->tolvoHistory()) listed = listed || e.value("code", "") == code;
    EXPECT_TRUE(listed);
    EXPECT_FALSE(rows().empty());
    // The code stays in the field while the popup shows its result, and is emptied when the user
    // proceeds.
    EXPECT_FALSE(home->codeField()->text().empty());
    booking()->proceedButton()->trigger();
    EXPECT_EQ(home->codeField()->text(), "");
    EXPECT_FALSE(home->addButton()->isEnabled());
    // Closing the popup takes some frames, so it is still found among the root's popups until they
    // have run.
    frames(300);
    EXPECT_EQ(booking(), nullptr);
}

TEST_F(HomeTest, ARefusalThatEndsTheLoginClosesTheHomeAndAnyOtherRaisesTheKeyboard)
{
    logIn();
    build();
    ASSERT_TRUE(historyLoaded());
    struct Case {
        const char* code;
        bool endsLogin;
    };
    // The refusal that ends the login has to come last, since afterwards no user is left to book
    // with. The count of closes relies on this order too: 0 after 400A, then 1 after 400Y.
    for (const auto& c : std::vector<Case>{{"400A", false}, {"400Y", true}}) {
        SCOPED_TRACE(c.code);
        service->scriptFault(LoyaltyFault::resultCode(c.code, std::string("Abgelehnt"), "/account/booking/"));
        book("EC-FALSCH");
        ASSERT_TRUE(runUntil([&] { return booking() && booking()->view() == BookingPopup::VIEW_ERROR; }));
        EXPECT_EQ(booking()->errorCopy()->text(), " Abgelehnt ");
        booking()->errorButton()->trigger();
        EXPECT_EQ(closes, c.endsLogin ? 1 : 0);
        EXPECT_EQ(token().valid(), !c.endsLogin);
        EXPECT_EQ(tolvo().user() == nullptr, c.endsLogin);
        if (!c.endsLogin) {
            EXPECT_TRUE(SoftKeyboard::isRaised());
            frames(300);
            // The keyboard comes back with the refused code in it, ready to be corrected. It is
            // closed by hand so that the next case starts without a raised one.
            EXPECT_EQ(SoftKeyboard::instance()->getText(), "EC-FALSCH");
            SoftKeyboard::close();
        }
        frames(300);
    }
}

TEST_F(HomeTest, TheWebStageOfABookingIsAWebViewIntentWithItsTitle)
{
    auto intent = TemplateTolvoHome::webStageIntent(
        platform::Value{{"tolvoBalance", 1}, {"url", "https://tolvo.example/stage"}, {"title", "Aktion"}});
    ASSERT_NE(intent, nullptr);
    EXPECT_EQ(*intent->model()->type, "webview-popup");
    EXPECT_EQ(*intent->model()->linkage, "default");
    EXPECT_EQ(*intent->model()->source, "https://tolvo.example/stage");
    EXPECT_EQ(intent->title(), "Aktion");
    // A missing title still gives an intent, with its title unset, whereas a missing url gives no
    // intent at all.
    auto untitled = TemplateTolvoHome::webStageIntent(platform::Value{{"url", "https://tolvo.example/stage"}});
    ASSERT_NE(untitled, nullptr);
    EXPECT_EQ(untitled->title(), std::nullopt);
    EXPECT_EQ(TemplateTolvoHome::webStageIntent(platform::Value{{"tolvoBalance", 1}}), nullptr);
}

TEST_F(HomeTest, WithoutItsAccountTheHomeActsOnNothing)
{
    logIn(7);
    build();
    ASSERT_TRUE(historyLoaded());
    // The user is removed after the first load has ended, so the checks below concern new actions
    // and not one already running.
    tolvo().setUser(nullptr);
    // A booking and a history load are not started.
    book("EC-1234");
    EXPECT_EQ(booking(), nullptr);
    history().synchronize();
    EXPECT_FALSE(history().isLoading());
}

TEST_F(HomeTest, DisposalClosesTheKeyboardAndDisposesIt)
{
    logIn();
    build();
    home->codeField()->setFocus();
    frames(300);
    ASSERT_TRUE(SoftKeyboard::isRaised());
    // Taken while the keyboard is still raised, because the last check has to look at this very
    // instance after the home is gone.
    auto keyboard = SoftKeyboard::instance();
    home->removeFromParent(true);
    home.reset();
    EXPECT_FALSE(SoftKeyboard::isRaised());
    EXPECT_TRUE(keyboard->isDisposed());
}

// The history's rows and states.
TEST_F(HomeTest, TheHistoryShowsAtMostFortyRowsWithSignedPoints)
{
    logIn();
    platform::Value entries = platform::Value::array();
    // The first entries each cover one rule for the points: a withdrawal turns 30 into -30, zero
    // gets a plus whatever its type, "abc" leaves the label empty and the text "12" counts as a
    // number. Plain deposits then fill the list up to 41, one more than is shown.
    entries.push_back(entry(150, "deposit"));
    entries.push_back(entry(30, "withdrawal"));
    entries.push_back(entry(0, "withdrawal"));
    entries.push_back(entry("abc", "deposit"));
    entries.push_back(entry("12", "deposit", std::string(300, 'x') + " lang"));
    entries.push_back(entry(5, "deposit", "Markup", "<b>x</b> & y"));
    while (entries.size() < 41) entries.push_back(entry(1, "deposit"));
    scriptHistory(entries);
    build();
    ASSERT_TRUE(historyLoaded());
    const auto list = rows();
    ASSERT_EQ(list.size(), 40u);
    EXPECT_EQ(list[0]->pointsLabel()->text(), " +150");
    EXPECT_EQ(list[1]->pointsLabel()->text(), " -30");
    EXPECT_EQ(list[2]->pointsLabel()->text(), " +0");
    EXPECT_EQ(list[3]->pointsLabel()->text(), "");
    EXPECT_EQ(list[4]->pointsLabel()->text(), " +12");
    // A long description makes its row taller; the points stand at a third.
    EXPECT_GT(list[4]->rowHeight(), list[0]->rowHeight());
    // The label takes a third of the free height above it: a row of 100 with a label of 20 puts it
    // at round(80 * 0.33) = 26.
    EXPECT_EQ(list[4]->pointsLabel()->y(), std::round((list[4]->rowHeight() - list[4]->pointsLabel()->height()) * 0.33));
    // Markup in the day shows as sent.
    EXPECT_EQ(list[5]->dayLabel()->text(), "&lt;b&gt;x&lt;/b&gt; &amp; y<br><i>10:15</i>");
    EXPECT_TRUE(list[5]->dayLabel()->isHTML());
    // Rows 18 apart; the last line transparent; the content ends 18 below.
    EXPECT_EQ(list[1]->y(), std::round(list[0]->y() + list[0]->height() + 18));
    EXPECT_EQ(list[0]->line()->alpha(), 1);
    EXPECT_EQ(list.back()->line()->alpha(), 0);
    // The last child is a Quad and not a row; it marks the end of the content below the last row.
    const auto& last = history().scrollArea()->children().back();
    EXPECT_NE(std::dynamic_pointer_cast<platform::display::Quad>(last), nullptr);
    EXPECT_EQ(last->y(), std::round(list.back()->y() + list.back()->height() + 18));
    // Flattened one frame after building.
    frame();
    EXPECT_TRUE(list[0]->isFlattened());
}

TEST_F(HomeTest, TheHistoryColumnsAndItsEmptyNoticeAndError)
{
    // The four columns use up the whole width: 166 + 193 + 394 + 123 = 876.
    EXPECT_EQ(TolvoHistoryList::columnsFor(876), (std::array<double, 4>{166, 193, 394, 123}));
    logIn();
    scriptHistory(platform::Value::array());
    build();
    ASSERT_TRUE(historyLoaded());
    ASSERT_NE(history().notice(), nullptr);
    EXPECT_EQ(history().notice()->text(), " Noch keine Buchungen ");
    EXPECT_EQ(history().headerLabels()[0]->text(), "Gebucht ");
    // An error with try-again, which loads anew.
    service->scriptFault(LoyaltyFault::httpStatus(503, "/account/booking-history/"));
    history().synchronize();
    ASSERT_TRUE(historyLoaded());
    ASSERT_NE(history().errorCopy(), nullptr);
    ASSERT_NE(history().tryAgainButton(), nullptr);
    // A quarter of the width right of the left column, here 0.25 * 704 = 176, is the least the
    // button may take.
    EXPECT_GE(history().tryAgainButton()->width(), std::round(0.25 * (1024 - 320)));
    history().tryAgainButton()->trigger();
    EXPECT_TRUE(history().isLoading());
    ASSERT_TRUE(historyLoaded());
    EXPECT_EQ(history().errorCopy(), nullptr);
    EXPECT_FALSE(rows().empty());
}

TEST_F(HomeTest, ABookingDuringTheFirstLoadStartsNoSecondLoad)
{
    logIn();
    // The stalled answer keeps the first load pending, so both calls of synchronize below fall
    // into it. They go to the same list, once through the fixture's reference and once through the
    // home.
    service->scriptFault(LoyaltyFault::stall("/account/booking-history/"));
    build();
    ASSERT_TRUE(history().isLoading());
    const auto historyRequests = [&] {
        int n = 0;
        for (const auto& r : server.requests()) n += r.body.find("booking-history") != std::string::npos;
        return n;
    };
    history().synchronize();
    home->historyList()->synchronize();
    EXPECT_TRUE(history().isLoading());
    testsupport::pumpPending();
    // At most one rather than exactly one, as the first request need not have reached the server
    // yet.
    EXPECT_LE(historyRequests(), 1);
}

TEST(HistoryRecordTest, ReadsSignedPointsAndEscapesDayAndTime)
{
    struct Case {
        platform::Value value;
        const char* type;
        const char* text;
    };
    // The type decides the sign for positive values, but -7 keeps its own minus even as a deposit,
    // and 2.5 keeps its fraction.
    const std::vector<Case> cases = {
        {150, "deposit", " +150"}, {30, "payout", " -30"},  {0, "payout", " +0"}, {"42", "deposit", " +42"},
        {"x", "deposit", ""},      {-7, "deposit", " -7"}, {2.5, "deposit", " +2.5"},
    };
    for (const auto& c : cases) {
        auto r = TolvoHistoryRecord::fromEntry(platform::Value{{"value", c.value}, {"type", c.type}});
        EXPECT_EQ(r.pointsText(), c.text) << c.value.dump();
    }
    // Time is escaped just like the day, and the break and italic tags are added after that, so
    // they alone remain markup.
    auto r = TolvoHistoryRecord::fromEntry(platform::Value{{"day", "<i>1</i>"}, {"time", "a>b"}});
    EXPECT_EQ(r.dayAndTimeHtml(), "&lt;i&gt;1&lt;/i&gt;<br><i>a&gt;b</i>");
}
