// The loyalty state the demo starts from (demo/loyalty/initial-state.json).
#include "demo/loyalty/LoyaltyTestClient.h"
#include "platform/core/ManualClock.h"
#include "support/http/HttpServer.h"
#include "support/http/TestCertificates.h"
#include "support/loyalty/LoyaltyService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace testdemo;
using platform::Value;
using testsupport::loyalty::LoyaltyService;
using testsupport::loyalty::LoyaltyState;
namespace codes = testsupport::loyalty::codes;

namespace {

// Both tests start from this file: the first reads it directly, the second passes it to the
// service as the state to begin with.
const std::string INITIAL = std::string(KOL_DEMO_SOURCE_DIR) + "/loyalty/initial-state.json";

bool startsWithEc(const std::string& code)
{
    // A backward search from position 0 can match only at the very start, so "EC-PROMO-1" passes
    // while "PLAIN-EC-1" does not.
    return code.rfind("EC-", 0) == 0;
}

} // namespace

TEST(DemoLoyaltyState, HoldsWhatTheLoyaltyScreensShow)
{
    const LoyaltyState s = testsupport::loyalty::readLoyaltyState(INITIAL);

    // The test below asks for 40 entries and must get exactly 40, so the history has to be longer
    // for the limit to cut it.
    EXPECT_GT(s.history.size(), 40u);
    EXPECT_TRUE(std::any_of(s.history.begin(), s.history.end(), [](const auto& b) { return b.type != "deposit"; }));
    EXPECT_GT(s.account.balance, 0u);

    // A booked code is refused the next time, so the demo needs an unbooked one of either sort,
    // with the prefix and without.
    const auto bookable = [](const auto& c) { return !c.booked; };
    EXPECT_TRUE(std::any_of(s.codes.begin(), s.codes.end(),
                            [&](const auto& c) { return bookable(c) && startsWithEc(c.code); }));
    EXPECT_TRUE(std::any_of(s.codes.begin(), s.codes.end(),
                            [&](const auto& c) { return bookable(c) && !startsWithEc(c.code); }));
    for (const auto& c : s.codes) {
        SCOPED_TRACE(c.code);
        EXPECT_GT(c.value, 0u);
        // Only what the on-screen keyboard can type.
        EXPECT_TRUE(std::all_of(c.code.begin(), c.code.end(), [](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-';
        }));
    }

    // One device still in use and one released must both be there, so either state can be shown.
    EXPECT_TRUE(std::any_of(s.devices.begin(), s.devices.end(), [](const auto& d) { return !d.released; }));
    EXPECT_TRUE(std::any_of(s.devices.begin(), s.devices.end(), [](const auto& d) { return d.released; }));

    const Value& expiration = platform::member(s.account.information, "point-expiration");
    EXPECT_TRUE(platform::member(expiration, "copy").is_string());
    EXPECT_TRUE(platform::member(expiration, "button").is_string());

    const Value& small = platform::member(platform::member(s.promotion, "images"), "small");
    EXPECT_TRUE(platform::member(platform::member(small, "sd"), "url").is_string());
    EXPECT_TRUE(platform::member(platform::member(small, "hd"), "url").is_string());
    EXPECT_TRUE(platform::member(s.promotion, "subline").is_string());
}

TEST(DemoLoyaltyState, TheDemoAccountLogsInAndBooksAPromotionCode)
{
    const std::string key = "Demo-Key.0123456789abcdefghijkl!";
    platform::ManualClock clock;
    QTemporaryDir dir;
    testsupport::http::TestCertificateAuthority authority;
    testsupport::http::HttpServer server;
    // Listening comes first, because the service is given the server's base address and the client
    // its URL.
    server.listenTls(authority.issue());
    LoyaltyService service(
        {key, dir.filePath("state.json").toStdString(), INITIAL, server.baseUrl(), [&] { return clock.wallClock(); }});
    service.mount(server);
    LoyaltyTestClient client(server.url(LoyaltyService::PATH), authority.certificatePem(), key);

    const LoyaltyState& s = service.state();
    const auto code = std::find_if(s.codes.begin(), s.codes.end(),
                                   [](const auto& c) { return !c.booked && c.promotion && startsWithEc(c.code); });
    // Fatal on purpose: the next lines dereference the iterator.
    ASSERT_NE(code, s.codes.end());
    // Text and expected balance are taken before the booking, so the comparison does not lean on
    // state the booking changes. A balance of 1000 and a code worth 500 would give 1500.
    const std::string codeText = code->code;
    const std::uint32_t balance = s.account.balance + code->value;

    const DeviceToken device = client.loginToken(s.account.user, s.account.password);
    EXPECT_EQ(client.verify(device).code(), codes::OK);
    EXPECT_EQ(client.history(device, 40).response().at("entries").size(), 40u);

    // The booking goes out under the personal key from the login, so it also shows that the new
    // device's key works.
    const Exchange booked = client.book(device, codeText);
    ASSERT_EQ(booked.code(), codes::OK) << booked.body;
    EXPECT_EQ(booked.response().at("account-balance"), balance);
    const std::string url =
        booked.response().at("promotion").at("images").at("small").at("sd").at("url").get<std::string>();
    // The address must begin with the server's own base address and a slash, so the picture can be
    // fetched from this same server. A missing member on the way makes at() throw, which fails the
    // test.
    EXPECT_EQ(url.rfind(server.baseUrl() + "/", 0), 0u) << url;
}
