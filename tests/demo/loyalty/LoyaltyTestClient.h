#pragma once

#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"

#include <functional>
#include <optional>
#include <string>

namespace testdemo {

// What a device holds after its login.
struct DeviceToken {
    std::string deviceKey;
    std::string personalKey;
    std::string userId;
};

// One exchange with the loyalty API as this client saw it.
struct Exchange {
    // The status of a reply whose head arrived.
    std::optional<int> status;
    std::string body;
    std::optional<platform::net::Failure> failure;
    // The reply's protected part: deciphered under the reply key, or taken
    // as it stands when "c" is an object; null when there is none or it does
    // not decipher to JSON.
    platform::Value reply;

    std::string code() const;
    const platform::Value& response() const;
};

// A client of the loyalty API for the tests, written apart from the service:
// its envelopes are made by hand over the platform's plain CBC, with the fill
// and the vector done here, so the service's own sealing is not reused.
class LoyaltyTestClient {
public:
    LoyaltyTestClient(std::string url, std::string authorityPem, std::string configuredKey);

    // The Base64 cipher text of `plain` under `key` with the given 8-byte
    // vector: vector, then the CBC blocks of the zero-filled bytes.
    static std::string seal(const std::string& plain, const std::string& key, const std::string& vector);
    // The same with a fresh random vector.
    static std::string seal(const std::string& plain, const std::string& key);
    // The plain text up to its first zero byte; none when the text is no
    // Base64 of a vector and whole blocks.
    static std::optional<std::string> open(const std::string& cipherText, const std::string& key);

    // The public variables every method sends.
    platform::Value commonPublic() const;
    // The login's public variables.
    platform::Value loginPublic() const;
    platform::Value devicePublic(const DeviceToken& device) const;

    // Posts {"rq": publicVars, "c": seal(protectedVars, key)} and reads the
    // reply under replyKey. `afterHead` runs once the reply's head is in (a
    // test moves the clock there).
    Exchange post(const platform::Value& publicVars, const platform::Value& protectedVars, const std::string& key,
                  const std::string& replyKey, const std::function<void()>& afterHead = {});
    Exchange postBody(const std::string& body, const std::string& replyKey, const std::function<void()>& afterHead = {},
                      const std::string& contentType = "application/json");

    // The six methods as the app sends them.
    Exchange login(const std::string& user, const std::string& password);
    Exchange verify(const DeviceToken& device);
    Exchange information(const DeviceToken& device);
    Exchange book(const DeviceToken& device, const std::string& code, const std::function<void()>& afterHead = {});
    Exchange history(const DeviceToken& device, int limit);
    Exchange release(const DeviceToken& device);

    // Logs in and answers the token of the reply.
    DeviceToken loginToken(const std::string& user, const std::string& password);

    const std::string& configuredKey() const { return _configuredKey; }

private:
    std::string _url;
    std::string _configuredKey;
    platform::net::HttpClient _http;
};

} // namespace testdemo
