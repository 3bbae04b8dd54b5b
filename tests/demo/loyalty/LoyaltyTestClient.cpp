/*
 * Sends requests to the loyalty service over TLS and turns what comes back into an Exchange. The
 * request methods build a public part and a protected part; post() seals the protected part under
 * a key and puts both into one JSON body; postBody() sends it, runs the event loop until the
 * request has ended and opens the reply. Login and verification use the configured key, the
 * account methods the device's personal key. A failed or unreadable exchange is returned with a
 * null reply, so tests can look at status, body and failure themselves.
 */
#include "demo/loyalty/LoyaltyTestClient.h"

#include "platform/crypto/Blowfish.h"
#include "platform/crypto/Codec.h"
#include "platform/crypto/Digest.h"
#include "support/EventLoop.h"

#include <QRandomGenerator>

#include <memory>
#include <stdexcept>

namespace testdemo {

using platform::Value;
using namespace platform::net;

std::string Exchange::code() const
{
    const Value& c = platform::member(reply, "code");
    // A code that is missing or no text comes back as empty text, which equals no real result
    // code.
    return c.is_string() ? c.get<std::string>() : std::string();
}

const Value& Exchange::response() const
{
    return platform::member(reply, "response");
}

LoyaltyTestClient::LoyaltyTestClient(std::string url, std::string authorityPem, std::string configuredKey)
    : _url(std::move(url)), _configuredKey(std::move(configuredKey)),
      _http(HttpClient::Options{{std::move(authorityPem)}})
{
}

std::string LoyaltyTestClient::seal(const std::string& plain, const std::string& key, const std::string& vector)
{
    // Blowfish works on blocks of 8 bytes: 17 bytes are filled to 24, 16 stay as they are. The
    // text must not hold a zero byte of its own, because open() cuts at the first one.
    std::string filled = plain;
    while (filled.size() % 8 != 0) filled.push_back('\0');
    // The vector goes unencrypted in front of the cipher text, where open() takes it from the
    // first 8 bytes.
    return platform::crypto::base64Encode(vector + platform::crypto::Blowfish(key).encryptCbc(filled, vector));
}

std::string LoyaltyTestClient::seal(const std::string& plain, const std::string& key)
{
    std::string vector(8, '\0');
    // A fresh vector for each message makes equal requests differ on the wire; the numbers run
    // from 0 to 255.
    for (char& c : vector) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return seal(plain, key, vector);
}

std::optional<std::string> LoyaltyTestClient::open(const std::string& cipherText, const std::string& key)
{
    auto bytes = platform::crypto::base64Decode(cipherText);
    // Anything shorter than 8 bytes cannot even hold the vector.
    if (!bytes || bytes->size() < 8) return std::nullopt;
    auto plain = platform::crypto::Blowfish(key).decryptCbc(bytes->substr(8), bytes->substr(0, 8));
    if (!plain) return std::nullopt;
    // Without a zero byte find() gives npos, and substr then returns the whole text.
    return plain->substr(0, plain->find('\0'));
}

Value LoyaltyTestClient::commonPublic() const
{
    return Value{{"app", "app.kol.tablet"}, {"version", "1.0.0"}, {"country", "de"}, {"language", "deu"}};
}

Value LoyaltyTestClient::loginPublic() const
{
    Value rq = commonPublic();
    rq["device-type"] = "tablet";
    rq["device-family"] = "android";
    rq["screen-size"] = 10.079;
    rq["screen-dpi"] = 160;
    rq["system-language"] = "de";
    return rq;
}

Value LoyaltyTestClient::devicePublic(const DeviceToken& device) const
{
    // The device key travels in the clear, since the service needs it to choose the personal key
    // before it can open "c".
    Value rq = commonPublic();
    rq["device-key"] = device.deviceKey;
    return rq;
}

// The two keys are separate so that a test can seal under a wrong key and still read the refusal.
Exchange LoyaltyTestClient::post(const Value& publicVars, const Value& protectedVars, const std::string& key,
                                 const std::string& replyKey, const std::function<void()>& afterHead)
{
    const Value body{{"rq", publicVars}, {"c", seal(platform::toJson(protectedVars), key)}};
    return postBody(platform::toJson(body), replyKey, afterHead);
}

Exchange LoyaltyTestClient::postBody(const std::string& body, const std::string& replyKey,
                                     const std::function<void()>& afterHead, const std::string& contentType)
{
    Exchange ex;
    bool ended = false;
    bool headSeen = false;
    auto request = _http.send(Request::post(_url, body, contentType));
    request->addEventListener(HttpRequest::EVENT_STATUS, platform::makeListener([&](platform::Event& e) {
                                  // Set as soon as the head arrives, so the status is known even
                                  // when the body stalls or breaks off later.
                                  ex.status = e.dataAs<ResponseHead>()->status;
                                  headSeen = true;
                              }));
    request->addEventListener(HttpRequest::EVENT_COMPLETE, platform::makeListener([&](platform::Event& e) {
                                  ex.body = e.dataAs<Response>()->body;
                                  ended = true;
                              }));
    request->addEventListener(HttpRequest::EVENT_ERROR, platform::makeListener([&](platform::Event& e) {
                                  ex.failure = *e.dataAs<Failure>();
                                  ended = true;
                              }));
    if (afterHead) {
        // An exchange can fail before any head arrives, so its end also stops this wait, and the
        // step is then skipped.
        if (!testsupport::pumpUntil([&] { return headSeen || ended; })) throw std::runtime_error("no reply head");
        if (!ended) afterHead();
    }
    if (!testsupport::pumpUntil([&] { return ended; })) throw std::runtime_error("the exchange did not end");
    request->dispose();

    // The reply is read only from a 200 that came through whole; otherwise it stays null.
    if (ex.failure || ex.status != 200) return ex;
    auto json = platform::parseJson(ex.body);
    if (!json || !json->is_object()) return ex;
    const Value& c = platform::member(*json, "c");
    if (c.is_string()) {
        // A wrong key shows either as a failed opening or as text that is no JSON; both leave the
        // reply null.
        auto plain = open(c.get<std::string>(), replyKey);
        if (plain) {
            auto parsed = platform::parseJson(*plain);
            if (parsed) ex.reply = *parsed;
        }
    } else if (!c.is_null()) {
        ex.reply = c;
    }
    return ex;
}

Exchange LoyaltyTestClient::login(const std::string& user, const std::string& password)
{
    const Value p{{"method", "/login/"}, {"parameters", {{"user", user}, {"password", password}}}};
    return post(loginPublic(), p, _configuredKey, _configuredKey);
}

Exchange LoyaltyTestClient::verify(const DeviceToken& device)
{
    // The personal key itself is not sent, only its SHA-1 digest as hex, which the service
    // compares with its own.
    const Value p{{"method", "/login/verification/"},
                  {"parameters",
                   {{"device-key", device.deviceKey},
                    {"encryption-key", platform::crypto::sha1Hex(device.personalKey)},
                    {"user-id", device.userId}}}};
    return post(commonPublic(), p, _configuredKey, _configuredKey);
}

Exchange LoyaltyTestClient::information(const DeviceToken& device)
{
    // There is deliberately no "parameters" member: the service refuses this method when one is
    // present.
    return post(devicePublic(device), Value{{"method", "/account/information/"}}, device.personalKey,
                device.personalKey);
}

Exchange LoyaltyTestClient::book(const DeviceToken& device, const std::string& code,
                                 const std::function<void()>& afterHead)
{
    const Value p{{"method", "/account/booking/"}, {"parameters", {{"direction", "deposit"}, {"code", code}}}};
    return post(devicePublic(device), p, device.personalKey, device.personalKey, afterHead);
}

Exchange LoyaltyTestClient::history(const DeviceToken& device, int limit)
{
    const Value p{{"method", "/account/booking-history/"}, {"parameters", {{"limit", limit}}}};
    return post(devicePublic(device), p, device.personalKey, device.personalKey);
}

Exchange LoyaltyTestClient::release(const DeviceToken& device)
{
    return post(devicePublic(device), Value{{"method", "/release/device/"}}, device.personalKey, device.personalKey);
}

DeviceToken LoyaltyTestClient::loginToken(const std::string& user, const std::string& password)
{
    const Exchange ex = login(user, password);
    const Value& r = ex.response();
    // Throws when there is no device to return, so a test that only needs a token stops here with
    // the raw body in the message.
    if (ex.code() != "000000" || !r.is_object()) throw std::runtime_error("login refused: " + ex.body);
    return {r.at("device-key").get<std::string>(), r.at("encryption-key").get<std::string>(),
            r.at("user-id").get<std::string>()};
}

} // namespace testdemo
