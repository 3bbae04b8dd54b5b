// The account and booking objects the tasks make of accepted replies.

#include "task/tolvo/AuthTask.h"
#include "task/tolvo/BookingTask.h"

#include "app/tolvo/TolvoUser.h"
#include "task/tolvo/LoyaltyFixture.h"

namespace loyaltytest {
namespace {

using application::task::Task;
using namespace task::tolvo;

class ResultObjectTest : public LoyaltyFixture {
protected:
    ResultObjectTest()
    {
        // Account and booking requests are not sent without a valid token, and a scripted reply
        // would then never be read.
        storeDemoToken();
    }

    // The task's data after a reply of {"code": "000000", "response": response}.
    template <class T, class... Args>
    Value resultOf(const Value& response, const char* key, Args&&... args)
    {
        // Scripted before the run, this clear reply takes the place of the service's own answer.
        scripted.reply(Value{{"code", "000000"}, {"response", response}});
        auto task = Task::create<T>(std::forward<Args>(args)...);
        TaskLog log;
        EXPECT_TRUE(runToEnd(*task, log));
        // A failed run also reaches its end, so callers learn of a refused reply by the null Value
        // returned here.
        return task->data().contains(key) ? task->data()[key] : Value();
    }
};

TEST_F(ResultObjectTest, BalancesAreSignedWholeNumbers)
{
    // Balances may come as text or as numbers. Fractions are cut, 12.9 to 12, the sign is kept,
    // and text that is no number counts as 0. 1099511627776 is 2 to the power of 40 and would not
    // fit in 32 bits.
    const struct {
        Value balance;
        std::int64_t points;
    } cases[] = {{"1234", 1234}, {12.9, 12}, {-5, -5}, {1099511627776LL, 1099511627776LL}, {"abc", 0}};
    for (const auto& c : cases) {
        const Value account = resultOf<AuthTask>(
            Value{{"first-name", "Anna"}, {"last-name", "Weber"}, {"company", "Weber Bad"}, {"account-balance", c.balance}},
            "account");
        EXPECT_EQ(account["tolvoBalance"], c.points) << c.balance.dump();
        // The user object is built from the task's result, so it has to read the same member name
        // and keep the full 64 bits.
        EXPECT_EQ(app::tolvo::TolvoUser(account).tolvoBalance(), c.points) << c.balance.dump();
    }
}

TEST_F(ResultObjectTest, TheAccountTakesTheNamesTitleAndInformation)
{
    // The empty first name and the null company are deliberate: both members must be present, but
    // neither needs a value.
    const Value account = resultOf<AuthTask>(Value{{"title", "Dr."},
                                                   {"first-name", ""},
                                                   {"last-name", "Weber"},
                                                   {"company", Value()},
                                                   {"account-balance", 10},
                                                   {"information", {{"point-expiration", {{"copy", "c"}, {"button", "b"}}}}}},
                                             "account");
    EXPECT_EQ(account, (Value{{"title", "Dr."},
                              {"nameFirst", ""},
                              {"nameLast", "Weber"},
                              {"company", Value()},
                              {"tolvoBalance", 10},
                              {"tolvoInformation", {{"point-expiration", {{"copy", "c"}, {"button", "b"}}}}}}));
    // The empty first name is skipped together with its space, so the title and last name stand
    // one space apart.
    EXPECT_EQ(app::tolvo::TolvoUser(account).getFullQualifiedName(), "Dr. Weber");

    const Value untitled = resultOf<AuthTask>(
        Value{{"first-name", "A"}, {"last-name", "W"}, {"company", "C"}, {"account-balance", 1}}, "account");
    // The two optional members differ when absent: the title stays as a null member, while the
    // information is left out altogether.
    EXPECT_TRUE(untitled["title"].is_null());
    EXPECT_FALSE(untitled.contains("tolvoInformation"));
}

TEST_F(ResultObjectTest, AnAccountWithoutItsMembersIsNotUsable)
{
    // A complete response with the fewest members; the loop takes one away at a time, so each
    // failure has a single cause.
    const Value full = {{"first-name", "A"}, {"last-name", "W"}, {"company", "C"}, {"account-balance", 1}};
    for (const char* missing : {"first-name", "last-name", "company", "account-balance"}) {
        Value response = full;
        response.erase(missing);
        EXPECT_TRUE(resultOf<AuthTask>(response, "account").is_null()) << missing;
    }
    // The last name must also have content, unlike the first name, which may be empty as long as
    // it is there.
    Value emptyLast = full;
    emptyLast["last-name"] = "";
    EXPECT_TRUE(resultOf<AuthTask>(emptyLast, "account").is_null());
}

TEST_F(ResultObjectTest, TheBookingKeepsOnlySecureWebStagesAndWebPictures)
{
    tolvo().setUser(std::make_shared<app::tolvo::TolvoUser>());
    // The scheme is compared without regard to case, so "HTTPS:" is kept. Plain http, other
    // schemes, a path without a scheme and the number 7 are dropped.
    const struct {
        Value stage;
        bool kept;
    } stages[] = {{"https://shop.example/aktion", true}, {"HTTPS://shop.example/", true}, {"", false},
                  {"http://shop.example/", false},       {"javascript:alert(1)", false}, {"file:///etc/passwd", false},
                  {"/relative/page", false},             {7, false}};
    for (const auto& s : stages) {
        // A refused stage costs the booking only its "url"; the amounts and the title remain. The
        // text "5340" becomes 5340 and 200.7 is cut to 200.
        const Value booking = resultOf<BookingTask>(
            Value{{"account-balance", "5340"}, {"code-value", 200.7}, {"webstage-url", s.stage}, {"webstage-title", "Aktion"}},
            "booking", "EC-HXAD-XJTQ");
        EXPECT_EQ(booking["codeValue"], 200);
        EXPECT_EQ(booking["tolvoBalance"], 5340);
        EXPECT_EQ(booking.contains("url"), s.kept) << s.stage.dump();
        EXPECT_EQ(booking["title"], "Aktion");
    }

    // Pictures follow a looser rule than the stage: http is allowed beside https. "local" has only
    // other schemes, and "broken" has one source without a "url" member and one under app:.
    const Value booking = resultOf<BookingTask>(
        Value{{"account-balance", 1},
              {"code-value", 1},
              {"webstage-title", ""},
              {"promotion",
               {{"headline", "Gewonnen"},
                {"images",
                 {{"teaser",
                   {{"sd", {{"url", "http://cdn.example/sd.png"}}},
                    {"hd", {{"url", "https://cdn.example/hd.png"}}}}},
                  {"local",
                   {{"sd", {{"url", "file:///etc/passwd"}}},
                    {"hd", {{"url", "javascript:void(0)"}}}}},
                  {"broken", {{"sd", {{"link", "https://cdn.example/x.png"}}}, {"hd", {{"url", "app:/x.png"}}}}}}}}}},
        "booking", "EC-HXAD-XJTQ");
    EXPECT_FALSE(booking.contains("title")) << "an empty title is none";
    EXPECT_FALSE(booking.contains("url"));
    ASSERT_TRUE(booking.contains("promotion"));
    EXPECT_EQ(booking["promotion"]["headline"], "Gewonnen");
    EXPECT_FALSE(booking["promotion"].contains("subline"));
    const auto images = BookingTask::promotionImages(booking);
    ASSERT_TRUE(images.contains("teaser"));
    const auto teaser = images.get("teaser");
    EXPECT_EQ(teaser->type, "teaser");
    EXPECT_EQ(teaser->getSource("sd"), "http://cdn.example/sd.png");
    EXPECT_EQ(teaser->getSource("hd"), "https://cdn.example/hd.png");
    // A picture that lost its sources stays in the list with an empty source map, so finding its
    // name does not mean there is something to load.
    EXPECT_TRUE(images.get("local")->source.empty());
    EXPECT_TRUE(images.get("broken")->source.empty());

    // The headline carries the promotion: without it the subline is dropped too.
    const Value noHeadline = resultOf<BookingTask>(
        Value{{"account-balance", 1}, {"code-value", 1}, {"promotion", {{"subline", "s"}}}}, "booking", "X");
    EXPECT_FALSE(noHeadline.contains("promotion"));
    EXPECT_TRUE(resultOf<BookingTask>(Value{{"account-balance", 1}}, "booking", "X").is_null()) << "no code value";
}

TEST_F(ResultObjectTest, AServiceBookingComesWithItsPromotion)
{
    tolvo().setUser(std::make_shared<app::tolvo::TolvoUser>());
    // No reply is scripted here, so the booking comes from the service itself.
    auto task = Task::create<BookingTask>("EC-HXAD-XJTQ");
    TaskLog log;
    ASSERT_TRUE(runToEnd(*task, log));
    ASSERT_EQ(log.entries.back(), "stop@stop") << task->getErrorText().value_or("");
    const Value& booking = task->data()["booking"];
    EXPECT_EQ(booking["codeValue"], 200);
    // The service's balance is read after the run, so the booking must report what the account
    // holds by then.
    EXPECT_EQ(booking["tolvoBalance"], service->state().account.balance);
    EXPECT_TRUE(booking.contains("promotion"));
}

} // namespace
} // namespace loyaltytest
