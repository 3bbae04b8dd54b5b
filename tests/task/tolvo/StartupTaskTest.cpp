// The start-up chain's outcomes against the local loyalty service, with the
// loyalty state and the token file afterwards.

#include "task/tolvo/StartupTask.h"

#include "app/tolvo/TolvoUser.h"
#include "platform/file/FileSystem.h"
#include "task/tolvo/LoyaltyFixture.h"

#include <functional>
#include <optional>

namespace loyaltytest {
namespace {

using application::task::Task;
using task::tolvo::StartupTask;

// Runs the start-up chain from a prepared token state, with a fault or a broken connection put in
// its way, and checks what is left behind. A table of rows drives one parameterised test; three
// further tests look at event order, interruption and retry. In each, the token and the fault have
// to be in place before run(), then the event loop is pumped until the chain ends or its request
// arrives. The fixture's service, server, clock and token are shared between the helper and the
// test bodies.
const std::string TIMEOUT = "Please check your internet connection and try again";
const std::string UNAVAILABLE = "The VELMO Server is temporary unavailable.\nPlease try again later";
const std::string COMMUNICATION = "Server communication error";
const std::string FALLBACK = "Request could not be processed";

// ReleasedToken stores the token of a device that the service has marked as released, so the
// refusal comes from the service and not from the client. UserSet is a stored token plus a user
// already present.
enum class Start { NoToken, DemoToken, ReleasedToken, UserSet };
// Fault is only a label for the reader: prepare() scripts whatever Row::fault holds and does not
// look at this value. The last three are acted on in prepare().
enum class Disturbance { None, Fault, StallVerification, StopService, PlainEndpoint };

struct Row {
    const char* name;
    Start start;
    Disturbance disturbance;
    std::optional<LoyaltyFault> fault;
    // Requests that reached the server: 0 when the chain ends before or without a connection, 1
    // when it ends at the verification, 2 when it got to the account.
    std::size_t requests;
    bool completes;
    std::optional<std::string> text;
    std::optional<std::string> button;
    // State after the run, not before it: UserAlreadySet starts with a user and expects none once
    // the chain has failed.
    bool user;
    bool tokenKept;
};

class StartupTaskTest : public LoyaltyFixture, public testing::WithParamInterface<Row> {
protected:
    void prepare(const Row& row)
    {
        switch (row.start) {
        case Start::NoToken:
            break;
        case Start::DemoToken:
            storeDemoToken();
            break;
        case Start::ReleasedToken:
            for (const auto& d : service->state().devices) {
                if (d.released) storeToken(d.deviceKey, d.personalKey, d.userId);
            }
            break;
        case Start::UserSet:
            storeDemoToken();
            tolvo().setUser(std::make_shared<app::tolvo::TolvoUser>());
            break;
        }
        if (row.fault) service->scriptFault(*row.fault);
        if (row.disturbance == Disturbance::StallVerification) service->scriptFault(LoyaltyFault::stall());
        if (row.disturbance == Disturbance::StopService) server.close();
        // A new run on the same storage, over a plain endpoint.
        if (row.disturbance == Disturbance::PlainEndpoint) {
            // ServiceStopped shows that an unreachable server gives TIMEOUT. This row expects
            // COMMUNICATION instead, so the text tells a refused plain address from a failed
            // connection.
            bootWith("desktop", Value{{"tolvo-api-url", "http://127.0.0.1:1/tolvo/api/"}, {"crypt-key", KEY}});
        }
    }
};

TEST_P(StartupTaskTest, EndsAsItsRowSays)
{
    const Row& row = GetParam();
    prepare(row);
    // Read after prepare(), which may boot anew, and kept as a string so that the path can still
    // be checked once the token is gone.
    const std::string file = token().file();

    auto chain = Task::create<StartupTask>();
    std::vector<std::string> texts;
    bool userBeforeComplete = false;
    chain->addEventListener("update", platform::makeListener([&](platform::Event&) {
                                texts.push_back(chain->getLoadingText());
                            }));
    // Notes the user at the moment of the event. Checking only after the run would also pass if
    // the user were set after complete.
    chain->addEventListener("complete", platform::makeListener([&](platform::Event&) {
                                userBeforeComplete = tolvo().user() != nullptr;
                            }));
    TaskLog log;
    log.attach(*chain);
    chain->run();
    if (row.disturbance == Disturbance::StallVerification) {
        // The clock may jump only once the request is at the server, so that the time-out hits a
        // request in flight. One millisecond past the request's own default limit is enough, and
        // the test follows if that default changes.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server.requests().size() == 1; }));
        testsupport::pumpPending();
        clock.advance(platform::net::Request().inactivityTimeoutMs + 1);
    }
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.ended(); }));
    testsupport::pumpPending();

    EXPECT_EQ(server.requests().size(), row.requests);
    EXPECT_EQ(log.entries.back(), "stop@stop");
    // The outcome is sent while the chain is still in state run; the stop follows as its own
    // event.
    EXPECT_EQ(log.entries[log.entries.size() - 2], std::string(row.completes ? "complete" : "error") + "@run");
    // One "update" per request step begun.
    const bool chains = row.start == Start::DemoToken || row.start == Start::ReleasedToken;
    // ServiceStopped has 0 requests but 1 update, because the step began before its connection
    // failed; BothAccepted has 2 of each. NoToken and UserSet begin no step and give 0.
    EXPECT_EQ(texts.size(), chains ? (row.requests == 2 ? 2u : 1u) : 0u);
    for (const auto& t : texts) EXPECT_EQ(t, "Please wait");
    EXPECT_EQ(chain->getErrorText(), row.text);
    EXPECT_EQ(chain->getErrorButtonText(), row.button);
    EXPECT_EQ(chain->getErrorIcon().has_value(), row.text.has_value());
    EXPECT_EQ(tolvo().user() != nullptr, row.user);
    if (row.completes) EXPECT_EQ(userBeforeComplete, row.user);
    const bool hadToken = row.start != Start::NoToken;
    EXPECT_EQ(platform::file::exists(file), hadToken && row.tokenKept);
    EXPECT_EQ(token().valid(), hadToken && row.tokenKept);
    EXPECT_TRUE(chain->data() == Value::object()) << "the chain keeps nothing in its data";

    // The next opening reads the same file.
    newState();
    EXPECT_EQ(token().valid(), hadToken && row.tokenKept);
}

// Failures in the verification offer Proceed, those in the account step offer OK. The token is
// dropped when the service refuses the device or answers with a code ending in Y or X; time-outs,
// status 500 and unreadable replies keep it, since they say nothing about the token.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, StartupTaskTest,
    testing::Values(
        Row{"NoToken", Start::NoToken, Disturbance::None, {}, 0, true, {}, {}, false, false},
        Row{"BothAccepted", Start::DemoToken, Disturbance::None, {}, 2, true, {}, {}, true, true},
        Row{"UserAlreadySet", Start::UserSet, Disturbance::None, {}, 0, false, {}, {}, false, true},
        Row{"VerificationTimesOut", Start::DemoToken, Disturbance::StallVerification, {}, 1, false, TIMEOUT, "Proceed",
            false, true},
        Row{"ServiceStopped", Start::DemoToken, Disturbance::StopService, {}, 0, false, TIMEOUT, "Proceed", false, true},
        Row{"VerificationStatus500", Start::DemoToken, Disturbance::Fault,
            LoyaltyFault::httpStatus(500, "/login/verification/"), 1, false, UNAVAILABLE, "Proceed", false, true},
        Row{"VerificationUndecipherable", Start::DemoToken, Disturbance::Fault,
            LoyaltyFault::wrongKey("/login/verification/"), 1, false, COMMUNICATION, "Proceed", false, true},
        Row{"VerificationGarbled", Start::DemoToken, Disturbance::Fault, LoyaltyFault::drop("/login/verification/"), 1,
            false, TIMEOUT, "Proceed", false, true},
        Row{"ReleasedDeviceRefused", Start::ReleasedToken, Disturbance::None, {}, 1, false, FALLBACK, "Proceed", false,
            false},
        Row{"RefusedWithAMessageEndingInY", Start::DemoToken, Disturbance::Fault,
            LoyaltyFault::resultCode("50001Y", "Signed out on another device", "/login/verification/"), 1, false,
            "Signed out on another device", "Proceed", false, false},
        Row{"AccountStatus500", Start::DemoToken, Disturbance::Fault,
            LoyaltyFault::httpStatus(500, "/account/information/"), 2, false, UNAVAILABLE, "OK", false, true},
        Row{"AccountUnusable", Start::DemoToken, Disturbance::Fault,
            LoyaltyFault::resultCode("000000", std::nullopt, "/account/information/"), 2, false, COMMUNICATION, "OK",
            false, true},
        Row{"AccountRefusedEndingInX", Start::DemoToken, Disturbance::Fault,
            LoyaltyFault::resultCode("40001X", std::nullopt, "/account/information/"), 2, false, FALLBACK, "OK", false,
            false},
        Row{"PlainHttpEndpoint", Start::DemoToken, Disturbance::PlainEndpoint, {}, 0, false, COMMUNICATION, "Proceed",
            false, true}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class StartupChainTest : public LoyaltyFixture {};

TEST_F(StartupChainTest, TheUserComesFromTheAccountAfterBothReplies)
{
    storeDemoToken();
    auto chain = Task::create<StartupTask>();
    TaskLog log;
    ASSERT_TRUE(runToEnd(*chain, log));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "update@run", "update@run", "complete@run", "stop@stop"}));
    ASSERT_TRUE(tolvo().user());
    const auto& account = service->state().account;
    EXPECT_EQ(tolvo().user()->getFullQualifiedName(),
              account.title + " " + account.firstName + " " + account.lastName);
    EXPECT_EQ(tolvo().user()->tolvoBalance(), account.balance);
    EXPECT_TRUE(tolvo().user()->hasTolvoInformation("point-expiration"));
    // The first body opens with KEY, the second with the personal key: this fixes which key each
    // step uses, besides the order of the two.
    EXPECT_EQ(openRequest(server.requests()[0].body, KEY)["method"], "/login/verification/");
    EXPECT_EQ(openRequest(server.requests()[1].body, personalKey())["method"], "/account/information/");
}

TEST_F(StartupChainTest, StopAndKillReachTheRequestFirst)
{
    storeDemoToken();
    for (const bool kill : {false, true}) {
        service->scriptFault(LoyaltyFault::stall("/login/verification/"));
        server.clearRequests();
        auto chain = Task::create<StartupTask>();
        TaskLog log;
        log.attach(*chain);
        chain->run();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server.requests().size() == 1; }));
        const auto request = chain->current();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->state(), "run");
        const int closedBefore = server.connectionsClosed();
        std::string requestStateWhenChainStopped;
        // Reads the request's state from within the chain's stop event: stop here proves that the
        // request was halted before the chain. After kill() no event comes, so the string is left
        // unused.
        chain->addEventListener("stop", platform::makeListener([&](platform::Event&) {
                                    requestStateWhenChainStopped = request->state();
                                }));
        if (kill) {
            chain->kill();
            EXPECT_EQ(request->state(), "kill");
            EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "update@run"}));
        } else {
            chain->stop();
            EXPECT_EQ(requestStateWhenChainStopped, "stop");
            EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "update@run", "stop@stop"}));
        }
        ASSERT_TRUE(testsupport::pumpUntil([&] { return server.connectionsClosed() > closedBefore; }));
        // A minute on, no time-out may turn the halted chain into a failure, and the token must
        // still be there.
        clock.advance(60000);
        testsupport::pumpPending();
        EXPECT_FALSE(log.ended());
        EXPECT_TRUE(token().valid());
    }
}

TEST_F(StartupChainTest, ARetryAfterAFailureVerifiesAgain)
{
    storeDemoToken();
    service->scriptFault(LoyaltyFault::httpStatus(503, "/login/verification/"));
    auto chain = Task::create<StartupTask>();
    TaskLog log;
    ASSERT_TRUE(runToEnd(*chain, log));
    EXPECT_EQ(chain->getErrorText(), UNAVAILABLE);
    ASSERT_TRUE(chain->isRetryable());
    log.entries.clear();
    chain->retry();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.ended(); }));
    EXPECT_EQ(log.entries[log.entries.size() - 2], "complete@run");
    EXPECT_TRUE(tolvo().user());
    // One failed verification, then verification and account again: the retry starts from the
    // first step, and the scripted 503 hits once.
    EXPECT_EQ(server.requests().size(), 3u);
}

} // namespace
} // namespace loyaltytest
