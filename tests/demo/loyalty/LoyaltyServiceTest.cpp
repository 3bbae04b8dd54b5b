// The demo loyalty service over TLS on 127.0.0.1, through a client of the
// tests' own; time is the manual clock, the state a file in a temporary folder.
#include "demo/loyalty/LoyaltyTestClient.h"
#include "platform/core/ManualClock.h"
#include "platform/crypto/Codec.h"
#include "platform/file/FileSystem.h"
#include "support/http/HttpServer.h"
#include "support/http/TestCertificates.h"
#include "support/loyalty/LoyaltyService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace testdemo;
using platform::Value;
using testsupport::http::HttpServer;
using testsupport::http::TestCertificateAuthority;
using testsupport::loyalty::LoyaltyFault;
using testsupport::loyalty::LoyaltyService;
namespace codes = testsupport::loyalty::codes;

namespace {

const std::string KEY = "Demo+Key=0123456789abcdefghijk#~"; // 32 printable characters
// It has the same length as KEY, 32 characters, so a refusal comes from the key's content and not
// from its size.
const std::string WRONG_KEY = "Other-Key_0123456789abcdefghij!?";

// A small state: the account, a device in use and a released one, a code
// with the promotion, a plain one and one booked already.
const char* const STATE = R"({
  "account": {"user": "anna", "password": "geheim", "user-id": "TV-1", "title": "Frau",
              "first-name": "Anna", "last-name": "Größer", "company": "Bad & Wärme KG", "balance": 1000,
              "information": {"point-expiration": {"copy": "100 Tolvos verfallen bald", "button": "Einlösen"}}},
  "devices": [{"device-key": "DEV-A", "personal-key": "personal key A", "user-id": "TV-1"},
              {"device-key": "DEV-R", "personal-key": "personal key R", "user-id": "TV-1", "released": true}],
  "codes": [{"code": "EC-PROMO-1", "value": 500, "text": "Aktion", "promotion": true},
            {"code": "PLAIN123", "value": 150, "text": "Brausethermostat"},
            {"code": "USED0001", "value": 80, "text": "Spülkasten", "booked": true}],
  "promotion": {"headline": "Doppelte Tolvos", "subline": "Bis Ende März",
                "images": {"small": {"sd": {"url": "/tolvo/promotion/small-sd.png"},
                                     "hd": {"url": "https://cdn.example/small-hd.png"}}},
                "webstage-url": "/tolvo/promotion/index.html", "webstage-title": "Aktion"},
  "history": [{"day": "01.12.2026", "time": "09:15", "code": "USED0001", "text": "Spülkasten", "value": 80, "type": "deposit"},
              {"day": "20.11.2026", "time": "14:02", "code": "PRAEMIE-1", "text": "Prämie", "value": 300, "type": "withdrawal"},
              {"day": "02.11.2026", "time": "08:30", "code": "OLD00001", "text": "Armatur", "value": 120, "type": "deposit"}]
})";

// These two repeat the devices in STATE, so a test can act as a registered device without logging
// in first. The keys and user id here must stay equal to those in the JSON.
const DeviceToken DEVICE_A{"DEV-A", "personal key A", "TV-1"};
const DeviceToken DEVICE_R{"DEV-R", "personal key R", "TV-1"};

std::string hexBytes(const std::string& hex)
{
    // The argument has to be valid hex with an even number of digits, since the decoded result is
    // dereferenced at once.
    return *platform::crypto::hexDecode(hex);
}

// Runs a fresh TLS server, service and client for each test, on a state written from STATE.
// Members are destroyed in reverse order, so the client and the service go before the server, the
// clock and the folder they work with. Keep that order when adding members.
class LoyaltyServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // key, the folder and the initial file.
        ASSERT_EQ(KEY.size(), 32u);
        ASSERT_TRUE(dir.isValid());
        initialPath = dir.filePath("initial.json").toStdString();
        statePath = dir.filePath("state.json").toStdString();
        ASSERT_TRUE(platform::file::writeText(initialPath, STATE).ok());
        // The server listens before the service and the client are made: startService reads its
        // base address and the client is given its URL.
        server.listenTls(authority.issue());
        startService();
        client = std::make_unique<LoyaltyTestClient>(server.url(LoyaltyService::PATH), authority.certificatePem(), KEY);
    }

    // Kept apart from SetUp so that a test can start a second service on the same two paths and
    // find what the first one stored.
    void startService()
    {
        // The service asks for the time through this call, so advancing the fixture's clock later
        // on is seen by the running service.
        service = std::make_unique<LoyaltyService>(LoyaltyService::Options{
            KEY, statePath, initialPath, server.baseUrl(), [this] { return clock.wallClock(); }});
        service->mount(server);
    }

    // False stands for a code already booked as well as for one the state does not hold. A true
    // result therefore proves both that the code exists and that it is still open.
    bool bookable(const std::string& code) const
    {
        for (const auto& c : service->state().codes)
            if (c.code == code) return !c.booked;
        return false;
    }

    // Bookings made in a test are dated from this value: the history test expects "01.01.2027" and
    // "13:15" for its new entry.
    platform::ManualClock clock{1798809300000.0}; // 2027-01-01 13:15 UTC
    QTemporaryDir dir;
    std::string initialPath;
    std::string statePath;
    TestCertificateAuthority authority;
    HttpServer server;
    std::unique_ptr<LoyaltyService> service;
    std::unique_ptr<LoyaltyTestClient> client;
};

} // namespace

// The client's envelope against the published Blowfish CBC vector (key
// 0123456789ABCDEFF0E1D2C3B4A59687, vector FEDCBA9876543210), so that a fault
// shared by the cipher and the service cannot pass unseen.
TEST(LoyaltyTestClientCipher, SealsThePublishedCbcVector)
{
    // The text is 28 bytes long, so sealing adds four zero bytes to reach 32, four whole blocks.
    // The expected envelope is the 8-byte vector followed by those 32 bytes, and opening it must
    // cut the four zeros off again.
    const std::string key = hexBytes("0123456789abcdeff0e1d2c3b4a59687");
    const std::string vector = hexBytes("fedcba9876543210");
    const std::string plain = "7654321 Now is the time for ";
    const std::string expected = vector + hexBytes("6b77b4d63006dee605b156e27403979358deb9e7154616d959f1652bd5ff92cc");

    EXPECT_EQ(LoyaltyTestClient::seal(plain, key, vector), platform::crypto::base64Encode(expected));
    EXPECT_EQ(LoyaltyTestClient::open(platform::crypto::base64Encode(expected), key), plain);
}

TEST(LoyaltyTestClientCipher, FillsToWholeBlocksByUtf8Bytes)
{
    // 16 bytes: vector and two blocks; 17 bytes: three blocks. "ü" counts twice.
    EXPECT_EQ(LoyaltyTestClient::seal(std::string(16, 'a'), KEY).size(), 32u);
    // Vector and three blocks make 32 bytes, which Base64 writes as 44 characters with padding;
    // the 24 bytes of the line before make 32.
    EXPECT_EQ(LoyaltyTestClient::seal(std::string(17, 'a'), KEY).size(), 44u);
    // 15 letters and the two bytes of the umlaut make 17, so counting characters instead of bytes
    // would give two blocks and a length of 32.
    EXPECT_EQ(LoyaltyTestClient::seal(std::string(15, 'a') + "ü", KEY).size(), 44u);
    // This text is exactly 8 bytes long, so it gets no filling and opening must return it whole
    // although there is no zero byte to cut at.
    EXPECT_EQ(LoyaltyTestClient::open(LoyaltyTestClient::seal("{\"ü\":1}", KEY), KEY), "{\"ü\":1}");
}

TEST_F(LoyaltyServiceTest, LogsInBooksOnceAndReleasesTheDevice)
{
    // The walk depends on its order: the login creates the device, the requests after it use the
    // keys from its reply, and the release at the end makes that device useless.
    const Exchange login = client->login("anna", "geheim");
    ASSERT_EQ(login.code(), codes::OK) << login.body;
    // The reply's "encryption-key" becomes the token's personal key, under which the client seals
    // the account requests that follow.
    const DeviceToken device{login.response().at("device-key").get<std::string>(),
                             login.response().at("encryption-key").get<std::string>(),
                             login.response().at("user-id").get<std::string>()};
    EXPECT_EQ(device.userId, "TV-1");
    EXPECT_FALSE(device.deviceKey.empty());
    EXPECT_FALSE(device.personalKey.empty());

    const Exchange verified = client->verify(device);
    EXPECT_EQ(verified.code(), codes::OK) << verified.body;
    EXPECT_TRUE(verified.response().is_object());

    const Exchange account = client->information(device);
    ASSERT_EQ(account.code(), codes::OK) << account.body;
    // Comparing the whole object also fails on a member too many, so nothing beyond the account's
    // shown fields may slip into the reply.
    EXPECT_EQ(account.response(),
              (Value{{"title", "Frau"},
                     {"first-name", "Anna"},
                     {"last-name", "Größer"},
                     {"company", "Bad & Wärme KG"},
                     {"account-balance", 1000},
                     {"information",
                      {{"point-expiration", {{"copy", "100 Tolvos verfallen bald"}, {"button", "Einlösen"}}}}}}));

    const Exchange booked = client->book(device, "PLAIN123");
    ASSERT_EQ(booked.code(), codes::OK) << booked.body;
    // 1000 and the code's 150 make 1150. PLAIN123 is not marked for the promotion, so the reply
    // must carry no promotion members.
    EXPECT_EQ(booked.response(), (Value{{"account-balance", 1150}, {"code-value", 150}}));
    // The same code again is refused, and the refusal has no response from which a balance could
    // be read.
    const Exchange again = client->book(device, "PLAIN123");
    EXPECT_EQ(again.code(), codes::CODE_BOOKED);
    EXPECT_FALSE(again.reply.contains("response"));

    // The state now holds four entries, the three from STATE and the new booking, so a limit of 2
    // shows both the cut and the order, newest first. The second entry being USED0001 also proves
    // that the refused booking left no entry.
    const Exchange history = client->history(device, 2);
    ASSERT_EQ(history.code(), codes::OK) << history.body;
    EXPECT_EQ(history.response().at("entries"), (Value::array({Value{{"day", "01.01.2027"},
                                                                     {"time", "13:15"},
                                                                     {"code", "PLAIN123"},
                                                                     {"text", "Brausethermostat"},
                                                                     {"value", 150},
                                                                     {"type", "deposit"}},
                                                               Value{{"day", "01.12.2026"},
                                                                     {"time", "09:15"},
                                                                     {"code", "USED0001"},
                                                                     {"text", "Spülkasten"},
                                                                     {"value", 80},
                                                                     {"type", "deposit"}}})));

    const Exchange released = client->release(device);
    EXPECT_EQ(released.code(), codes::OK) << released.body;
    // These refusals are sealed under the personal key or the configured one just as before, so
    // the service has to remember a released device instead of forgetting it. A forgotten one
    // would answer DEVICE_UNKNOWN to the verification.
    EXPECT_EQ(client->information(device).code(), codes::DEVICE_RELEASED);
    EXPECT_EQ(client->verify(device).code(), codes::DEVICE_RELEASED);
    EXPECT_EQ(client->release(device).code(), codes::DEVICE_RELEASED);
}

TEST_F(LoyaltyServiceTest, StateSurvivesARestartAndResets)
{
    // Two different changes are made before the restart, a booked code and a new device, so that
    // both have to come back from the state file.
    ASSERT_EQ(client->book(DEVICE_A, "PLAIN123").code(), codes::OK);
    const DeviceToken device = client->loginToken("anna", "geheim");

    // The server is closed before the service mounted on it is destroyed, so no request can reach
    // a service that is gone.
    server.close();
    // Without this step startService would build the new service while the old one still lives,
    // because make_unique runs before the assignment drops the old object.
    service.reset();
    server.listenTls(authority.issue());
    startService();
    // The old client holds the URL of the first listening, so a new one is made from the server as
    // it listens now.
    client = std::make_unique<LoyaltyTestClient>(server.url(LoyaltyService::PATH), authority.certificatePem(), KEY);

    EXPECT_EQ(client->book(DEVICE_A, "PLAIN123").code(), codes::CODE_BOOKED);
    EXPECT_EQ(client->verify(device).code(), codes::OK);
    // This request is sealed under the new device's personal key, so it proves that the key was
    // stored along with the device. The balance is still 1000 and 150.
    EXPECT_EQ(client->information(device).response().at("account-balance"), 1150);

    service->resetState();
    EXPECT_TRUE(bookable("PLAIN123"));
    // The device came from a login after the initial state, so the reset removes it. Verification
    // goes under the configured key, which is why the refusal can still be read.
    EXPECT_EQ(client->verify(device).code(), codes::DEVICE_UNKNOWN);
    // The reset has to reach the file as well as the memory, or the next start would bring the old
    // bookings back.
    EXPECT_EQ(testsupport::loyalty::readLoyaltyState(statePath).toJson(), service->state().toJson());
}

TEST_F(LoyaltyServiceTest, BookingACodeWithThePromotionSendsItWithAbsoluteAddresses)
{
    const Exchange booked = client->book(DEVICE_A, "EC-PROMO-1");
    ASSERT_EQ(booked.code(), codes::OK) << booked.body;
    const std::string base = server.baseUrl();
    // In the state the small picture has a path and the large one a full address: the path gets
    // the server's base address in front, the full address stays as it is. The two webstage
    // members lie inside the promotion in the state but beside it in the reply. The balance is
    // 1000 and 500.
    EXPECT_EQ(booked.response(), (Value{{"account-balance", 1500},
                                        {"code-value", 500},
                                        {"promotion",
                                         {{"headline", "Doppelte Tolvos"},
                                          {"subline", "Bis Ende März"},
                                          {"images",
                                           {{"small",
                                             {{"sd", {{"url", base + "/tolvo/promotion/small-sd.png"}}},
                                              {"hd", {{"url", "https://cdn.example/small-hd.png"}}}}}}}}},
                                        {"webstage-url", base + "/tolvo/promotion/index.html"},
                                        {"webstage-title", "Aktion"}}));
}

// Refusals come with codes of their own; those that end the login end in X.
TEST_F(LoyaltyServiceTest, RefusesWithItsOwnCodes)
{
    const DeviceToken unknown{"DEV-NONE", "personal key A", "TV-1"};
    struct Case {
        const char* name;
        // The call is stored and runs only in the loop below, so a failure in it is reported with
        // the case's name.
        std::function<Exchange()> call;
        std::string code;
    };
    // A wrong password and an unknown user share one code, so the reply does not tell which of
    // them was wrong. The verifications spoil one value at a time, the digest or the user id, so
    // that each check is seen to answer with its own code. The lower-case "plain123" shows that
    // codes are compared by exact letters.
    const Case cases[] = {
        {"wrong password", [&] { return client->login("anna", "falsch"); }, codes::LOGIN_REFUSED},
        {"unknown user", [&] { return client->login("bert", "geheim"); }, codes::LOGIN_REFUSED},
        {"verification of an unknown device", [&] { return client->verify(unknown); }, codes::DEVICE_UNKNOWN},
        {"verification of a released device", [&] { return client->verify(DEVICE_R); }, codes::DEVICE_RELEASED},
        {"verification with a wrong digest",
         [&] {
             return client->verify({"DEV-A", "another personal key", "TV-1"});
         },
         codes::DIGEST_WRONG},
        {"verification with a wrong user id",
         [&] {
             return client->verify({"DEV-A", "personal key A", "TV-2"});
         },
         codes::USER_ID_WRONG},
        {"account of a released device", [&] { return client->information(DEVICE_R); }, codes::DEVICE_RELEASED},
        {"booking from a released device", [&] { return client->book(DEVICE_R, "PLAIN123"); }, codes::DEVICE_RELEASED},
        {"unknown code", [&] { return client->book(DEVICE_A, "NOPE0000"); }, codes::CODE_UNKNOWN},
        {"code booked before", [&] { return client->book(DEVICE_A, "USED0001"); }, codes::CODE_BOOKED},
        {"code in another letter case", [&] { return client->book(DEVICE_A, "plain123"); }, codes::CODE_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange ex = c.call();
        // A refusal is a normal HTTP 200 reply; the outcome stands in the code inside the
        // envelope.
        EXPECT_EQ(ex.status, 200);
        EXPECT_EQ(ex.code(), c.code) << ex.body;
        EXPECT_FALSE(ex.reply.contains("response"));
    }
    // PLAIN123 was asked for by a released device and in the wrong case; neither attempt may have
    // booked it or moved the balance.
    EXPECT_TRUE(bookable("PLAIN123"));
    EXPECT_EQ(service->state().account.balance, 1000u);
}

TEST_F(LoyaltyServiceTest, AnUnknownDeviceIsRefusedUnderTheConfiguredKey)
{
    // Its personal key is not known, so the only key both sides share carries the refusal.
    const DeviceToken unknown{"DEV-NONE", "personal key A", "TV-1"};
    const Exchange ex = client->information(unknown);
    // The client opens an account reply with the token's personal key, here the wrong one, so it
    // gets no JSON out of it and leaves the reply null.
    EXPECT_TRUE(ex.reply.is_null());
    auto json = platform::parseJson(ex.body);
    ASSERT_TRUE(json);
    // Opened by hand with the configured key, the same body yields the refusal.
    auto plain = LoyaltyTestClient::open(json->at("c").get<std::string>(), KEY);
    ASSERT_TRUE(plain);
    EXPECT_EQ(platform::parseJson(*plain)->at("code"), codes::DEVICE_UNKNOWN);
}

TEST_F(LoyaltyServiceTest, RefusesARequestUnderAWrongKey)
{
    // A login under another configured key, an account request under another personal key.
    Value login{{"method", "/login/"}, {"parameters", {{"user", "anna"}, {"password", "geheim"}}}};
    // The request is sealed under the wrong key but the reply is opened with the right one: the
    // service has to answer under the key it knows, not the one the request used.
    const Exchange wrongConfigured = client->post(client->loginPublic(), login, WRONG_KEY, KEY);
    EXPECT_EQ(wrongConfigured.code(), codes::UNREADABLE) << wrongConfigured.body;

    Value booking{{"method", "/account/booking/"}, {"parameters", {{"direction", "deposit"}, {"code", "PLAIN123"}}}};
    // The device key in the public part is right, so the service knows which personal key to
    // expect, and its refusal must open with that key.
    const Exchange wrongPersonal = client->post(client->devicePublic(DEVICE_A), booking, WRONG_KEY,
                                                DEVICE_A.personalKey);
    EXPECT_EQ(wrongPersonal.code(), codes::UNREADABLE) << wrongPersonal.body;

    // An account request under the configured key instead of the personal one.
    const Exchange configuredForPersonal = client->post(client->devicePublic(DEVICE_A), booking, KEY,
                                                        DEVICE_A.personalKey);
    // The configured key is valid for logins, yet it must not open the way to an account request
    // of a known device.
    EXPECT_EQ(configuredForPersonal.code(), codes::UNREADABLE);

    EXPECT_TRUE(bookable("PLAIN123"));
    // Had the login been taken, a third device would stand beside the two from STATE.
    EXPECT_EQ(service->state().devices.size(), 2u);
}

// Each method's public and protected members are checked; a request that
// does not fit is refused with a message naming what is wrong, and changes nothing.
TEST_F(LoyaltyServiceTest, RefusesRequestsWhoseMembersDoNotFit)
{
    // Three fitting sets of public variables serve as the base. The cases below take one as it is
    // for a method it does not suit, or change one member of it.
    const Value common = client->commonPublic();
    const Value loginRq = client->loginPublic();
    const Value deviceRq = client->devicePublic(DEVICE_A);
    const Value login{{"method", "/login/"}, {"parameters", {{"user", "anna"}, {"password", "geheim"}}}};
    const Value booking{{"method", "/account/booking/"},
                        {"parameters", {{"direction", "deposit"}, {"code", "PLAIN123"}}}};
    // Both helpers take the object by value and return the changed copy, so the base sets stay
    // intact for the next case.
    auto without = [](Value v, const char* key) {
        v.erase(key);
        return v;
    };
    auto with = [](Value v, const char* key, Value value) {
        v[key] = std::move(value);
        return v;
    };
    const std::string& personal = DEVICE_A.personalKey;

    struct Case {
        const char* name;
        Value rq;
        Value protectedVars;
        std::string key;
        const char* named; // a word the message names
    };
    // Cases go under the personal key when they carry a usable device key, and under KEY
    // otherwise, because without that key the service cannot find a personal one. The two
    // verification cases use 40 characters, the length of a SHA-1 digest in hex: the lower-case
    // one fits and fails only by its public variables, the upper-case one fails by the digest
    // itself.
    const Case cases[] = {
        {"login without the screen dpi", without(loginRq, "screen-dpi"), login, KEY, "screen-dpi"},
        {"login with a three-letter system language", with(loginRq, "system-language", "deu"), login, KEY,
         "system-language"},
        {"login with an unknown device type", with(loginRq, "device-type", "watch"), login, KEY, "device-type"},
        {"login with a screen size as text", with(loginRq, "screen-size", "10"), login, KEY, "screen-size"},
        {"login with the public variables of another method", common, login, KEY, "device-type"},
        {"login without a password", loginRq, Value{{"method", "/login/"}, {"parameters", {{"user", "anna"}}}}, KEY,
         "password"},
        {"a version of two parts", with(loginRq, "version", "1.0"), login, KEY, "version"},
        {"no app", without(loginRq, "app"), login, KEY, "app"},
        {"verification with the login's public variables", loginRq,
         Value{
             {"method", "/login/verification/"},
             {"parameters", {{"device-key", "DEV-A"}, {"encryption-key", std::string(40, 'a')}, {"user-id", "TV-1"}}}},
         KEY, "device-type"},
        {"verification with an upper-case digest", common,
         Value{
             {"method", "/login/verification/"},
             {"parameters", {{"device-key", "DEV-A"}, {"encryption-key", std::string(40, 'A')}, {"user-id", "TV-1"}}}},
         KEY, "encryption-key"},
        {"account request without the device key", common, Value{{"method", "/account/information/"}}, KEY,
         "device-key"},
        {"account request with parameters", deviceRq,
         Value{{"method", "/account/information/"}, {"parameters", Value::object()}}, personal, "parameters"},
        {"booking with another direction", deviceRq,
         Value{{"method", "/account/booking/"}, {"parameters", {{"direction", "withdrawal"}, {"code", "PLAIN123"}}}},
         personal, "direction"},
        {"booking without parameters", deviceRq, Value{{"method", "/account/booking/"}}, personal, "parameters"},
        {"history limit as text", deviceRq,
         Value{{"method", "/account/booking-history/"}, {"parameters", {{"limit", "40"}}}}, personal, "limit"},
        {"history limit zero", deviceRq, Value{{"method", "/account/booking-history/"}, {"parameters", {{"limit", 0}}}},
         personal, "limit"},
        {"unknown method", common, Value{{"method", "/account/transfer/"}}, KEY, "/account/transfer/"},
        {"no method", deviceRq, Value{{"parameters", Value::object()}}, personal, "method"},
        {"a device key that is no text", with(deviceRq, "device-key", 7), booking, KEY, "device-key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One key serves for request and reply, so the refusal can be read and its message
        // checked.
        const Exchange ex = client->post(c.rq, c.protectedVars, c.key, c.key);
        EXPECT_EQ(ex.code(), codes::MALFORMED) << ex.body;
        // Looking for the member's name shows that the request failed for the intended reason and
        // not by some other check.
        EXPECT_NE(platform::member(ex.reply, "message").get<std::string>().find(c.named), std::string::npos)
            << ex.reply.dump();
    }

    struct BodyCase {
        const char* name;
        std::string body;
        std::string contentType;
    };
    // These bodies skip post(), which could only build a proper envelope. The last one is a proper
    // envelope with a valid login, so the content type alone must get it refused.
    const BodyCase bodies[] = {
        {"no JSON", "rq=1", "application/json"},
        {"no \"c\"", R"({"rq":{}})", "application/json"},
        {"\"c\" as an object", R"({"rq":{},"c":{"method":"/login/"}})", "application/json"},
        {"a form instead of JSON",
         platform::toJson(Value{{"rq", loginRq}, {"c", LoyaltyTestClient::seal(platform::toJson(login), KEY)}}),
         "application/x-www-form-urlencoded"},
    };
    for (const BodyCase& b : bodies) {
        SCOPED_TRACE(b.name);
        // With no device to go by, the refusal is expected under the configured key.
        EXPECT_EQ(client->postBody(b.body, KEY, {}, b.contentType).code(), codes::MALFORMED);
    }
    EXPECT_TRUE(bookable("PLAIN123"));
    // Many of the cases carry a correct user and password, so the device count shows that none of
    // them got as far as a login.
    EXPECT_EQ(service->state().devices.size(), 2u);
}

// Each scripted fault is played once, on the next request of its method.
TEST_F(LoyaltyServiceTest, PlaysEachScriptedFaultOnce)
{
    const std::string booking = "/account/booking/";
    struct Case {
        const char* name;
        LoyaltyFault fault;
        // Whether the booking is carried out behind the fault.
        bool booked;
        // A fatal assertion inside the check leaves only the check; the loop goes on with the
        // lines after it.
        std::function<void(const Exchange&)> check;
    };
    // Status, missing envelope and scripted code stand in the place of the booking. Stall, dropped
    // connection, clear reply and wrong key come after it, so there the code is booked although
    // the client may have no readable reply.
    const Case cases[] = {
        {"status", LoyaltyFault::httpStatus(503, booking), false,
         [](const Exchange& ex) {
             // An HTTP error status is still a finished exchange, so the status is set and no
             // failure is reported.
             EXPECT_EQ(ex.status, 503);
             EXPECT_FALSE(ex.failure);
         }},
        {"stall", LoyaltyFault::stall(booking), true,
         [](const Exchange& ex) {
             ASSERT_TRUE(ex.failure);
             // This flag is what tells a stalled reply from a dropped connection, since both end
             // in a failure.
             EXPECT_TRUE(ex.failure->timedOut);
         }},
        {"dropped connection", LoyaltyFault::drop(booking), true,
         [](const Exchange& ex) {
             ASSERT_TRUE(ex.failure);
             EXPECT_FALSE(ex.failure->timedOut);
         }},
        {"no envelope", LoyaltyFault::notEnvelope(booking), false,
         [](const Exchange& ex) {
             EXPECT_EQ(ex.status, 200);
             EXPECT_FALSE(platform::parseJson(ex.body));
         }},
        {"code with message", LoyaltyFault::resultCode("12345Y", "Bitte melden Sie sich neu an", booking), false,
         [](const Exchange& ex) {
             EXPECT_EQ(ex.reply, (Value{{"code", "12345Y"}, {"message", "Bitte melden Sie sich neu an"}}));
         }},
        {"code without message", LoyaltyFault::resultCode("54321X", std::nullopt, booking), false,
         [](const Exchange& ex) {
             // Without a message the member has to be left out altogether, not sent as null or
             // empty text.
             EXPECT_EQ(ex.reply, (Value{{"code", "54321X"}}));
         }},
        {"success without response", LoyaltyFault::resultCode("000000", std::nullopt, booking), false,
         [](const Exchange& ex) {
             // The code is the one a good login answers with, yet there is no response and nothing
             // was booked.
             EXPECT_EQ(ex.reply, (Value{{"code", "000000"}}));
         }},
        {"reply in the clear", LoyaltyFault::clearReply(booking), true,
         [](const Exchange& ex) {
             auto json = platform::parseJson(ex.body);
             ASSERT_TRUE(json);
             // Here "c" holds the reply itself instead of sealed text, and the client takes it
             // over unopened.
             EXPECT_TRUE(json->at("c").is_object());
             EXPECT_EQ(ex.code(), codes::OK);
             EXPECT_EQ(ex.response().at("code-value"), 150);
         }},
        {"reply under the wrong key", LoyaltyFault::wrongKey(booking), true,
         [](const Exchange& ex) {
             EXPECT_EQ(ex.status, 200);
             auto json = platform::parseJson(ex.body);
             ASSERT_TRUE(json);
             EXPECT_TRUE(json->at("c").is_string());
             // The envelope looks right from outside, but its text does not open to JSON under the
             // device's personal key.
             EXPECT_TRUE(ex.reply.is_null());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs PLAIN123 open again, as the one before has booked it, by its first
        // request or its second.
        service->resetState();
        service->scriptFault(c.fault);
        // A fault for the booking leaves the other methods alone.
        EXPECT_EQ(client->information(DEVICE_A).code(), codes::OK);
        // The information request has passed and the fault is still waiting for its booking.
        EXPECT_EQ(service->pendingFaults(), 1u);

        // A stalled reply ends once the client's inactivity time-out has run on the clock.
        std::function<void()> afterHead;
        // Only the stall gets this step; for the others it stays empty and the client simply waits
        // for the end.
        if (c.fault.kind == LoyaltyFault::Kind::Stall) afterHead = [&] { clock.advance(30001); };
        const Exchange ex = client->book(DEVICE_A, "PLAIN123", afterHead);
        c.check(ex);
        EXPECT_EQ(service->pendingFaults(), 0u);
        // The state is asked directly, because behind some faults the client cannot learn whether
        // the booking went through.
        EXPECT_EQ(!bookable("PLAIN123"), c.booked);

        // The repeated request meets no fault and shows what a retry brings: CODE_BOOKED where the
        // first booking was carried out, OK where it was not.
        const Exchange next = client->book(DEVICE_A, "PLAIN123");
        EXPECT_EQ(next.code(), c.booked ? codes::CODE_BOOKED : codes::OK) << next.body;
    }
}

TEST_F(LoyaltyServiceTest, FaultsWithoutAMethodHitTheNextRequest)
{
    service->scriptFault(LoyaltyFault::httpStatus(500));
    service->scriptFault(LoyaltyFault::resultCode("99999Y", std::nullopt));
    // The two faults are taken in the order they were scripted: the status hits the verification,
    // the code hits the login, and the third request is answered normally.
    EXPECT_EQ(client->verify(DEVICE_A).status, 500);
    EXPECT_EQ(client->login("anna", "geheim").code(), "99999Y");
    EXPECT_EQ(client->verify(DEVICE_A).code(), codes::OK);
    // The login that met the scripted code was not carried out, so no third device was added.
    EXPECT_EQ(service->state().devices.size(), 2u);
}

TEST(LoyaltyFaultScript, ReadsFaultsAndNamesWhatDoesNotFit)
{
    const LoyaltyFault status = LoyaltyFault::fromJson(
        Value{{"kind", "status"}, {"status", 503}, {"method", "/login/"}});
    EXPECT_EQ(status.kind, LoyaltyFault::Kind::Status);
    EXPECT_EQ(status.status, 503);
    EXPECT_EQ(status.method, "/login/");
    const LoyaltyFault code = LoyaltyFault::fromJson(
        Value{{"kind", "result-code"}, {"code", "1Y"}, {"message", "Nachricht"}});
    EXPECT_EQ(code.kind, LoyaltyFault::Kind::ResultCode);
    EXPECT_EQ(code.code, "1Y");
    EXPECT_EQ(code.message, "Nachricht");
    // A message that is not given stays empty as an optional, which is how "no message" is told
    // from an empty text.
    EXPECT_FALSE(LoyaltyFault::fromJson(Value{{"kind", "result-code"}, {"code", "1"}}).message);
    EXPECT_EQ(LoyaltyFault::fromJson(Value{{"kind", "wrong-key"}}).kind, LoyaltyFault::Kind::WrongKey);

    // Covers a wrong kind and a missing one, then members missing, of the wrong type or out of
    // range for their kind. A status of 200 is turned down because a status fault has to be an
    // error.
    const struct {
        Value json;
        const char* named;
    } bad[] = {
        {Value{{"kind", "explode"}}, "kind"},
        {Value{{"status", 500}}, "kind"},
        {Value{{"kind", "status"}}, "status"},
        {Value{{"kind", "status"}, {"status", 200}}, "status"},
        {Value{{"kind", "result-code"}}, "code"},
        {Value{{"kind", "result-code"}, {"code", "1"}, {"message", 3}}, "message"},
        {Value{{"kind", "stall"}, {"method", 1}}, "method"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.json.dump());
        try {
            LoyaltyFault::fromJson(b.json);
            // Reached only when nothing was thrown. It is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // Only std::invalid_argument is caught; another exception leaves the test and fails
            // it.
            EXPECT_NE(std::string(e.what()).find(b.named), std::string::npos) << e.what();
        }
    }
}
