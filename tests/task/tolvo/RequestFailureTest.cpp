// How the request tasks judge what comes back, row by row of their failure
// table, against the local loyalty service.

#include "task/tolvo/AuthTask.h"
#include "task/tolvo/BookingTask.h"
#include "task/tolvo/HistoryTask.h"
#include "task/tolvo/LoginTask.h"
#include "task/tolvo/LogoutTask.h"
#include "task/tolvo/TokenVerifyTask.h"

#include "app/tolvo/TolvoUser.h"
#include "task/tolvo/LoyaltyFixture.h"

#include <optional>

namespace loyaltytest {
namespace {

using application::task::Task;
using namespace task::tolvo;

// These texts are compared whole, so a changed word or line break in the built-in templates has to
// be repeated here.
const std::string UNAVAILABLE = "The VELMO Server is temporary unavailable.\nPlease try again later";
const std::string TIMEOUT = "Please check your internet connection and try again";
const std::string COMMUNICATION = "Server communication error";
// Shown when a refusal brings a code but neither a message nor a template text for that code.
const std::string FALLBACK = "Request could not be processed";
// Shown when the text that was chosen turns out to be empty, whether it came from a template or
// from the reply's message.
const std::string UNKNOWN = "An unexpected error ocurred!\nPlease contact the VELMO TOLVO Support";

// One row: what comes back and how the login must describe it. Each row sets either fault or
// reply; with neither, the service would answer normally and the login would succeed.
struct FailureCase {
    const char* name;
    std::optional<LoyaltyFault> fault;
    // A reply in the clear instead of the service's.
    std::optional<Value> reply;
    // Template texts over the built-in ones.
    Value translations;
    // "timeout" stands for a connection that broke off, "interface" for an error status or a reply
    // that cannot be used, and "request" for a refusal that the reply itself expresses by its code
    // or message.
    std::string type;
    std::string text;
    // True once a body came with a good status, even one that is no envelope. The 500 row has a
    // JSON body and still counts as having no response.
    bool hasResponse;
};

class RequestFailureTest : public LoyaltyFixture, public testing::WithParamInterface<FailureCase> {};

// The credentials are the right ones in each row, so the scripted fault or reply is the only cause
// of the failure. It has to be in place before the task runs.
TEST_P(RequestFailureTest, EndsWithTheTypeAndTextOfItsRow)
{
    const auto& c = GetParam();
    if (!c.translations.is_null()) tolvo().resources()->addTranslations(c.translations);
    if (c.fault) service->scriptFault(*c.fault);
    // A "000000" code is not enough by itself: an empty device-key or a user-id sent as the number
    // 104862 makes the response unusable. Such a reply ends as "interface" when it has no message,
    // but as "request" when it has one, as with "Half a token".
    if (c.reply) scripted.reply(*c.reply);

    auto task = Task::create<LoginTask>(service->state().account.user, service->state().account.password);
    TaskLog log;
    ASSERT_TRUE(runToEnd(*task, log));
    // error takes the place of complete and stop still follows, so a listener for stop hears the
    // end of either outcome.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "error@run", "stop@stop"}));
    EXPECT_EQ(task->type(), c.type);
    EXPECT_EQ(task->getErrorText(), c.text);
    EXPECT_EQ(task->getErrorIcon(), "layer-icon-error");
    EXPECT_EQ(task->getErrorButtonText(), "OK");
    EXPECT_EQ(task->data().contains("response"), c.hasResponse);
    EXPECT_EQ(task->response() != nullptr, c.hasResponse);
    // No partial token is left behind, even where the reply held some good fields.
    EXPECT_FALSE(task->data().contains("token"));
    EXPECT_EQ(task->isCommunicationError(), c.type != "request");
}

// In the "request" rows the text is the reply's message, or the template named
// "interface-error-code-" plus the code, or FALLBACK when there is neither. Code 40003X without a
// message gives FALLBACK until a template is added for it. Empty is not the same as absent: the
// message "" under 200001 does not move on to FALLBACK but ends as UNKNOWN. The code is turned
// into text for the template name, so the number 0 finds "interface-error-code-0".
INSTANTIATE_TEST_SUITE_P(
    Rows, RequestFailureTest,
    testing::Values(
        FailureCase{"Status500WithAJsonBody", LoyaltyFault::httpStatus(500), {}, {}, "interface", UNAVAILABLE, false},
        FailureCase{"Status503", LoyaltyFault::httpStatus(503), {}, {}, "interface", UNAVAILABLE, false},
        FailureCase{"DroppedConnection", LoyaltyFault::drop(), {}, {}, "timeout", TIMEOUT, false},
        FailureCase{"NotAnEnvelope", LoyaltyFault::notEnvelope(), {}, {}, "interface", COMMUNICATION, true},
        FailureCase{"UnderAnotherKey", LoyaltyFault::wrongKey(), {}, {}, "interface", COMMUNICATION, true},
        FailureCase{"CodeAndMessage", LoyaltyFault::resultCode("200001", "Unknown user or password"), {}, {},
                    "request", "Unknown user or password", true},
        FailureCase{"CodeEndingInXWithoutText", LoyaltyFault::resultCode("40003X", std::nullopt), {}, {}, "request",
                    FALLBACK, true},
        FailureCase{"CodeWithATemplateText", LoyaltyFault::resultCode("40003X", std::nullopt), {},
                    Value{{"interface-error-code-40003X", "This device is not known"}}, "request",
                    "This device is not known", true},
        FailureCase{"OkCodeWithoutResponseWithMessage", LoyaltyFault::resultCode("000000", "Come back later"), {}, {},
                    "request", "Come back later", true},
        FailureCase{"OkCodeWithoutResponse", LoyaltyFault::resultCode("000000", std::nullopt), {}, {}, "interface",
                    COMMUNICATION, true},
        FailureCase{"EmptyTextShowsTheUnknownText", LoyaltyFault::notEnvelope(), {},
                    Value{{"interface-error-communication", ""}}, "interface", UNKNOWN, true},
        FailureCase{"EmptyMessageShowsTheUnknownText", LoyaltyFault::resultCode("200001", ""), {}, {}, "request",
                    UNKNOWN, true},
        // Success is the text "000000", never the number 0.
        FailureCase{"CodeTheNumberZero", {}, Value{{"code", 0}, {"response", Value::object()}}, {}, "request",
                    FALLBACK, true},
        FailureCase{"CodeTheNumberZeroWithATemplateText", {}, Value{{"code", 0}, {"response", Value::object()}},
                    Value{{"interface-error-code-0", "Zero is no success"}}, "request", "Zero is no success", true},
        FailureCase{"OkCodeUnusableResponseAndMessage", {},
                    Value{{"code", "000000"}, {"message", "Half a token"}, {"response", {{"device-key", "D-1"}}}}, {},
                    "request", "Half a token", true},
        FailureCase{"NumericUserId", {},
                    Value{{"code", "000000"},
                          {"response", {{"device-key", "D-1"}, {"encryption-key", "k"}, {"user-id", 104862}}}},
                    {}, "interface", COMMUNICATION, true},
        FailureCase{"EmptyDeviceKey", {},
                    Value{{"code", "000000"}, {"response", {{"device-key", ""}, {"encryption-key", "k"}, {"user-id", "u"}}}},
                    {}, "interface", COMMUNICATION, true},
        FailureCase{"NoCode", {}, Value{{"response", {{"device-key", "D"}, {"encryption-key", "k"}, {"user-id", "u"}}}},
                    {}, "interface", COMMUNICATION, true},
        FailureCase{"NoObject", {}, Value::array({"000000"}), {}, "interface", COMMUNICATION, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Drives single logins through their states. A stalled reply holds a task in run so that a test
// can time it out, kill it or stop it, and time passes by advancing the clock.
class RequestTaskTest : public LoyaltyFixture {
protected:
    std::shared_ptr<LoginTask> demoLogin()
    {
        return Task::create<LoginTask>(service->state().account.user, service->state().account.password);
    }
    // A login whose reply stalls after its head, once the service has it.
    std::shared_ptr<LoginTask> stalledLogin(TaskLog& log)
    {
        // The fault is used up by one request: a later run of the same task gets the normal reply.
        service->scriptFault(LoyaltyFault::stall());
        auto task = demoLogin();
        // Attached before run(), or the log would miss run@run.
        log.attach(*task);
        task->run();
        // Returning only once the server has the request means callers start with an open
        // connection. EXPECT is used because a fatal ASSERT works only in functions returning
        // void.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return server.requests().size() == 1; }));
        return task;
    }
};

TEST_F(RequestTaskTest, AClearReplyIsReadWithoutDeciphering)
{
    service->scriptFault(LoyaltyFault::clearReply());
    auto task = demoLogin();
    TaskLog log;
    ASSERT_TRUE(runToEnd(*task, log));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "complete@run", "stop@stop"}));
    EXPECT_TRUE(task->data()["token"].is_object());
}

TEST_F(RequestTaskTest, AStallEndsAsATimeoutByTheHttpLayersTimeOut)
{
    TaskLog log;
    auto task = stalledLogin(log);
    // With the clock standing still the task must not end, which shows that the stall alone is no
    // error.
    testsupport::pumpPending();
    EXPECT_FALSE(log.ended());
    // The limit is read from a default Request and passed by one millisecond. The test therefore
    // relies on the login keeping that default.
    clock.advance(platform::net::Request().inactivityTimeoutMs + 1);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.ended(); }));
    EXPECT_EQ(task->type(), "timeout");
    EXPECT_EQ(task->getErrorText(), TIMEOUT);
}

TEST_F(RequestTaskTest, KillInFlightClosesTheConnectionAndNothingFollows)
{
    TaskLog log;
    auto task = stalledLogin(log);
    // Taken before the kill, because the close is noticed by the server only while events are
    // pumped, and connections closed earlier must not count.
    const int closedBefore = server.connectionsClosed();
    task->kill();
    EXPECT_EQ(task->state(), "kill");
    EXPECT_FALSE(task->isRetryable()) << "a killed task has no connection to run on";
    // A retry on a killed task is ignored: it neither throws nor leaves the kill state.
    task->retry();
    EXPECT_EQ(task->state(), "kill");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.connectionsClosed() > closedBefore; }));
    // A minute passes so that a timer left behind could come due. The log staying at run@run shows
    // that a kill tells its listeners nothing, not even stop.
    clock.advance(60000);
    testsupport::pumpPending();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run"}));
    EXPECT_EQ(server.requests().size(), 1u);
}

// The first reply is no envelope and the second is normal, so one task goes through error, retry
// and success with the same log attached.
TEST_F(RequestTaskTest, RetryAfterAnErrorEmptiesTheDataAndSendsAFreshBody)
{
    service->scriptFault(LoyaltyFault::notEnvelope());
    auto task = demoLogin();
    TaskLog log;
    // Starts as the opposite of what is expected, so the test also fails if the listener is never
    // called.
    bool retryableInListener = true;
    std::string stateInListener;
    task->addEventListener("error", platform::makeListener([&](platform::Event&) {
                               retryableInListener = task->isRetryable();
                               stateInListener = task->state();
                           }));
    ASSERT_TRUE(runToEnd(*task, log));
    EXPECT_FALSE(retryableInListener) << "still running while its listeners hear the end";
    EXPECT_EQ(stateInListener, "run");
    EXPECT_TRUE(task->isRetryable());
    EXPECT_TRUE(task->data().contains("response"));

    bool emptiedBeforeSending = false;
    // The observer looks at the task when the second request reaches the server. That is the
    // moment to see the data emptied, since by the end the new reply has filled it again.
    server.setRequestObserver([&](const testsupport::http::RecordedRequest&, int) {
        emptiedBeforeSending = task->data() == Value::object() && !task->response();
    });
    // The log is still attached to the task, so clearing its entries is enough to record the retry
    // alone.
    log.entries.clear();
    task->retry();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.ended(); }));
    EXPECT_TRUE(emptiedBeforeSending);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "complete@run", "stop@stop"}));
    ASSERT_EQ(server.requests().size(), 2u);
    const auto first = platform::parseJson(server.requests()[0].body).value();
    const auto second = platform::parseJson(server.requests()[1].body).value();
    EXPECT_NE(first["c"], second["c"]) << "a new vector";
    // The cipher texts differ while their contents are equal, so the retry enciphers the same
    // request anew instead of resending the stored body.
    EXPECT_EQ(openRequest(server.requests()[0].body, KEY), openRequest(server.requests()[1].body, KEY));
    EXPECT_TRUE(task->data()["token"].is_object());
    // The last failure is still described.
    EXPECT_EQ(task->type(), "interface");
    // An error text therefore does not mean that the latest run failed; the events and the data
    // tell that.
    EXPECT_EQ(task->getErrorText(), COMMUNICATION);
}

TEST_F(RequestTaskTest, RunWhileRunningDoesNothing)
{
    auto task = demoLogin();
    TaskLog log;
    log.attach(*task);
    task->run();
    task->run();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.ended(); }));
    // Pumped once more after the end, so that a second request still on its way would be counted.
    testsupport::pumpPending();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "complete@run", "stop@stop"}));
}

TEST_F(RequestTaskTest, StopClosesTheConnectionAndTheTaskCanRunAgain)
{
    TaskLog log;
    auto task = stalledLogin(log);
    task->stop();
    // stop is told within the call, before any events are pumped. Unlike a kill, it leaves the
    // task able to run again.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "stop@stop"}));
    EXPECT_TRUE(task->isRetryable());
    task->run();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.ended(); }));
    EXPECT_EQ(log.entries.back(), "stop@stop");
    EXPECT_TRUE(task->data()["token"].is_object());
}

// Nothing is sent without its key or over anything but https.
class UnsentRequestTest : public LoyaltyFixture {};

TEST_F(UnsentRequestTest, WithoutTheConfiguredKeyNothingIsSent)
{
    // The address is usable and only "crypt-key" is left out, so the missing key is the one reason
    // for the refusal.
    bootWith("desktop", Value{{"tolvo-api-url", server.url(LoyaltyService::PATH)}});
    auto task = Task::create<LoginTask>("demo", "pw");
    TaskLog log;
    ASSERT_TRUE(runToEnd(*task, log));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "error@run", "stop@stop"}));
    EXPECT_EQ(task->type(), "interface");
    EXPECT_EQ(task->getErrorText(), COMMUNICATION);
    // The error is told without any traffic; pumping afterwards gives a request sent by mistake
    // the time to arrive.
    testsupport::pumpPending();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UnsentRequestTest, AnAccountRequestWithoutAValidTokenIsNotSent)
{
    // The three fields are filled but the token was never stored, so valid() stays false. An
    // account request goes by valid(), not by the presence of the fields.
    token().deviceNumber = "D-1";
    token().personalKey = "k";
    token().userId = "u";
    ASSERT_FALSE(token().valid()) << "set, never stored";
    auto task = Task::create<AuthTask>();
    TaskLog log;
    ASSERT_TRUE(runToEnd(*task, log));
    EXPECT_EQ(task->type(), "interface");
    EXPECT_EQ(task->getErrorText(), COMMUNICATION);
    testsupport::pumpPending();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UnsentRequestTest, AnEndpointThatIsNotHttpsGetsNothing)
{
    // The same service is mounted on a plain server that could answer, so its empty request list
    // shows that the task never tried.
    testsupport::http::HttpServer plain;
    plain.listen();
    service->mount(plain);
    // The four addresses fail in different ways: plain http, another scheme, https without a host,
    // and text that is no address at all.
    for (const std::string url : {plain.url(LoyaltyService::PATH), std::string("ftp://127.0.0.1/tolvo/api/"),
                                  std::string("https:///tolvo/api/"), std::string("not a url")}) {
        // Booted anew for each address with the key present, so only the address can be at fault.
        bootWith("desktop", Value{{"tolvo-api-url", url}, {"crypt-key", KEY}});
        auto task = Task::create<LoginTask>("demo", "tolvo-demo");
        TaskLog log;
        ASSERT_TRUE(runToEnd(*task, log)) << url;
        EXPECT_EQ(task->getErrorText(), COMMUNICATION) << url;
    }
    testsupport::pumpPending();
    EXPECT_TRUE(plain.requests().empty());
    EXPECT_TRUE(server.requests().empty());
}

// A task whose subclass builds no request refuses.
class BareTask : public InterfaceTask {
public:
    // Lets the test call the base's own _parseResponse, which this class does not override.
    bool parse(const Value& v) { return _parseResponse(v); }
};

TEST_F(RequestTaskTest, TheBasesRefuseWhatOnlyTheMethodsKnow)
{
    auto bare = Task::create<BareTask>();
    // Caught by hand because EXPECT_THROW would check the type but not the message.
    try {
        bare->run();
        FAIL() << "no refusal";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Should be overriden");
    }
    // A refused run leaves the task idle, not stuck in run.
    EXPECT_EQ(bare->state(), "idle");
    EXPECT_THROW(bare->parse(Value::object()), std::logic_error);
    EXPECT_EQ(bare->getLoadingText(), "Please wait");
    EXPECT_EQ(Task::create<BookingTask>("X")->getSuccessButtonText(), "Proceed");
    EXPECT_EQ(Task::create<TokenVerifyTask>()->getErrorButtonText(), "Proceed");
    tolvo().resources()->addTranslations(Value{{"interface-loading-booking", "Booking..."}});
    EXPECT_EQ(Task::create<BookingTask>("X")->getLoadingText(), "Booking...");
    EXPECT_FALSE(bare->getCompleteIntent().has_value());
    EXPECT_FALSE(bare->getErrorFn());
}

// Login needs neither token nor user; verification needs a valid token; auth needs a valid token
// and no user yet; history needs both; booking and logout go by the user alone. The four steps
// below show each of these rules.
TEST_F(RequestTaskTest, AvailabilityFollowsTheLoyaltyState)
{
    // Builds fresh tasks at each call and writes one digit per task, in the order of the column
    // heads below. The casts give the braced list a single element type, which it needs to be
    // looped over.
    const auto available = [&] {
        std::string out;
        for (const std::shared_ptr<InterfaceTask>& t :
             {std::shared_ptr<InterfaceTask>(Task::create<LoginTask>("u", "p")),
              std::shared_ptr<InterfaceTask>(Task::create<TokenVerifyTask>()),
              std::shared_ptr<InterfaceTask>(Task::create<AuthTask>()),
              std::shared_ptr<InterfaceTask>(Task::create<BookingTask>("c")),
              std::shared_ptr<InterfaceTask>(Task::create<HistoryTask>()),
              std::shared_ptr<InterfaceTask>(Task::create<LogoutTask>())})
            out += t->isAvailable() ? '1' : '0';
        return out;
    };
    //                  login verify auth booking history logout
    EXPECT_EQ(available(), "100000") << "no token, no user";
    storeDemoToken();
    EXPECT_EQ(available(), "011000") << "a valid token, no user";
    tolvo().setUser(std::make_shared<app::tolvo::TolvoUser>());
    EXPECT_EQ(available(), "010111") << "a valid token and a user";
    // Destroying the token leaves the user in place, which gives the fourth combination.
    token().destroy();
    EXPECT_EQ(available(), "000101") << "a user without a valid token";
}

} // namespace
} // namespace loyaltytest
