// What the local loyalty service receives from each method.

#include "task/tolvo/AuthTask.h"
#include "task/tolvo/BookingTask.h"
#include "task/tolvo/HistoryTask.h"
#include "task/tolvo/LoginTask.h"
#include "task/tolvo/LogoutTask.h"
#include "task/tolvo/TokenVerifyTask.h"

#include "app/tolvo/TolvoUser.h"
#include "platform/crypto/Digest.h"
#include "task/tolvo/LoyaltyFixture.h"

#include <cmath>

namespace loyaltytest {
namespace {

using application::task::Task;
using namespace task::tolvo;

class RequestBodyTest : public LoyaltyFixture {};

// Runs a login with the service's own account and reads the recorded request in two ways:
// lastPublic() gives the clear "rq", and openRequest() deciphers "c" under KEY.
TEST_F(RequestBodyTest, LoginSendsTheDeviceFactsInTheClearAndTheCredentialsEnciphered)
{
    const auto& account = service->state().account;
    auto task = Task::create<LoginTask>(account.user, account.password);
    TaskLog log;
    ASSERT_TRUE(runToEnd(*task, log));
    // Entries read event@state: complete is told while the task is still in run, stop once it has
    // moved to stop.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"run@run", "complete@run", "stop@stop"}));

    const auto& request = lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, LoyaltyService::PATH);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body.find(account.password), std::string::npos) << "the password only enciphered";

    const Value rq = lastPublic();
    // The fixture's density is 264 dpi.
    const double size = std::sqrt(std::pow(1024.0 / 264, 2) + std::pow(768.0 / 264, 2));
    // The fixture's 1024 by 768 pixels at 264 dpi are about 3.88 by 2.91 inches, a diagonal of
    // 1280 / 264 or about 4.85. Whole objects are compared, so an extra member in the clear part,
    // such as the user name, fails too.
    EXPECT_EQ(rq, (Value{{"app", "app.kol.test"},
                         {"version", "1.4.2"},
                         {"country", "de"},
                         {"language", "deu"},
                         {"device-type", "tablet"},
                         {"device-family", "desktop"},
                         {"screen-size", size},
                         {"screen-dpi", 264.0},
                         {"system-language", "en"}}));
    EXPECT_EQ(openRequest(request.body, KEY),
              (Value{{"method", "/login/"}, {"parameters", {{"user", account.user}, {"password", account.password}}}}));

    // Of the token's three fields only the user id is known beforehand from the account; the other
    // two are checked for being text.
    const Value& t = task->data()["token"];
    EXPECT_TRUE(t["deviceNumber"].is_string() && t["personalKey"].is_string());
    EXPECT_EQ(t["userId"], account.userId);
    EXPECT_TRUE(task->data().contains("response"));
}

// One device: the family and capability text handed to the fixture, then the size and density the
// clear part must carry. A null Value means no usable density was found.
struct DeviceCase {
    const char* family;
    const char* capabilities;
    Value size;
    Value dpi;
};

class LoginDeviceTest : public LoyaltyFixture, public testing::WithParamInterface<DeviceCase> {
protected:
    LoginDeviceTest() : LoyaltyFixture(GetParam().family, GetParam().capabilities) {}
};

TEST_P(LoginDeviceTest, TheScreenSizeComesFromResolutionAndDensity)
{
    // How this login ends does not matter here; only the clear part of the request it sent is
    // read.
    auto task = Task::create<LoginTask>("demo", "wrong");
    TaskLog log;
    ASSERT_TRUE(runToEnd(*task, log));
    const Value rq = lastPublic();
    EXPECT_EQ(rq["device-family"], GetParam().family);
    EXPECT_EQ(rq["screen-size"], GetParam().size);
    EXPECT_EQ(rq["screen-dpi"], GetParam().dpi);
}

// 0 and -10 are numbers but no densities: dividing by 0 would give an infinite size and by -10
// negative edges. Size and density go null together.
INSTANTIATE_TEST_SUITE_P(Densities, LoginDeviceTest,
                         testing::Values(DeviceCase{"android", "DP=264", std::hypot(1024.0 / 264, 768.0 / 264), 264.0},
                                         // A density that is no number is sent as null, never as NaN.
                                         DeviceCase{"android", "", Value(), Value()},
                                         DeviceCase{"android", "DP=abc", Value(), Value()},
                                         DeviceCase{"android", "DP=0", Value(), Value()},
                                         DeviceCase{"android", "DP=-10", Value(), Value()}));

TEST_F(RequestBodyTest, VerificationSendsTheDigestOfThePersonalKeyNeverTheKey)
{
    // The stored token supplies the device number, personal key and user id that the request is
    // built from. The request goes under the configured KEY, so it names the personal key only by
    // its SHA-1 digest in hex.
    storeDemoToken();
    auto task = Task::create<TokenVerifyTask>();
    TaskLog log;
    ASSERT_TRUE(runToEnd(*task, log));
    EXPECT_EQ(log.entries.back(), "stop@stop");
    EXPECT_TRUE(task->data().contains("response"));

    const auto& body = lastRequest().body;
    EXPECT_EQ(body.find(personalKey()), std::string::npos);
    // Only login adds the device facts; here the clear part holds just the four members that name
    // the app and its locale.
    EXPECT_EQ(lastPublic(), (Value{{"app", "app.kol.test"}, {"version", "1.4.2"}, {"country", "de"}, {"language", "deu"}}));
    EXPECT_EQ(openRequest(body, KEY),
              (Value{{"method", "/login/verification/"},
                     {"parameters",
                      {{"device-key", *token().deviceNumber},
                       {"encryption-key", platform::crypto::sha1Hex(personalKey())},
                       {"user-id", *token().userId}}}}));
}

TEST_F(RequestBodyTest, AccountRequestsGoUnderThePersonalKeyWithTheDeviceNumberInTheClear)
{
    login();
    // AuthTask is not available once a user is set, yet its run is expected to deliver an account
    // here, so run() does not depend on isAvailable().
    tolvo().setUser(std::make_shared<app::tolvo::TolvoUser>());
    // The four tasks are created before the first one runs and share one login. resultKey names
    // the member a successful run leaves in the data; it is null for the logout, which has none to
    // look for.
    const struct {
        std::shared_ptr<InterfaceTask> task;
        Value protectedVars;
        const char* resultKey;
    } cases[] = {
        {Task::create<AuthTask>(), Value{{"method", "/account/information/"}}, "account"},
        {Task::create<BookingTask>("SFYW8XLV"),
         Value{{"method", "/account/booking/"}, {"parameters", {{"direction", "deposit"}, {"code", "SFYW8XLV"}}}},
         "booking"},
        {Task::create<HistoryTask>(12.5),
         Value{{"method", "/account/booking-history/"}, {"parameters", {{"limit", 12}}}}, "entries"},
        {Task::create<LogoutTask>(), Value{{"method", "/release/device/"}}, nullptr},
    };
    for (const auto& c : cases) {
        TaskLog log;
        ASSERT_TRUE(runToEnd(*c.task, log));
        const std::string name = c.protectedVars["method"];
        // A failed run ends with stop@stop as well, so this proves only that the task ended. The
        // resultKey check below is what tells success.
        EXPECT_EQ(log.entries.back(), "stop@stop") << name << ": " << c.task->getErrorText().value_or("");
        const auto& body = lastRequest().body;
        // The token is read after each run, the logout included, so it must still hold its device
        // number then.
        EXPECT_EQ(lastPublic(), (Value{{"app", "app.kol.test"},
                                       {"version", "1.4.2"},
                                       {"country", "de"},
                                       {"language", "deu"},
                                       {"device-key", *token().deviceNumber}}))
            << name;
        EXPECT_EQ(openRequest(body, personalKey()), c.protectedVars) << name;
        // openRequest() gives a null Value when the key does not open the body.
        EXPECT_EQ(openRequest(body, KEY), Value()) << name << " is not under the configured key";
        if (c.resultKey) EXPECT_TRUE(c.task->data().contains(c.resultKey)) << name;
    }
}

TEST_F(RequestBodyTest, HistoryLimitsBelowOneKeepTheDefault)
{
    // Limits from 1 up are cut to whole numbers, 12.5 to 12, and capped at the largest 32-bit
    // value, so 1e12 becomes 4294967295. 0.5 is below 1 before any cutting and gets 40. NaN
    // compares false with everything and also has to end at 40. Casting NaN or 1e12 straight to a
    // 32-bit integer would be undefined behaviour.
    const struct {
        double limit;
        std::uint32_t sent;
    } cases[] = {{0, 40}, {-3, 40}, {12.5, 12}, {0.5, 40}, {std::nan(""), 40}, {1e12, 4294967295u}, {1, 1}};
    for (const auto& c : cases) EXPECT_EQ(Task::create<HistoryTask>(c.limit)->limit(), c.sent) << c.limit;
    EXPECT_EQ(Task::create<HistoryTask>()->limit(), 40u);
}

} // namespace
} // namespace loyaltytest
