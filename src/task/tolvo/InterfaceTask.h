#pragma once

#include "crypt/CryptedRequestData.h"
#include "crypt/CryptedResponseData.h"
#include "platform/core/Subscriptions.h"
#include "platform/core/Value.h"
#include "task/tolvo/LoaderTask.h"

#include <memory>
#include <optional>
#include <string>

namespace app::tolvo {
class Tolvo;
}
namespace platform::net {
class HttpRequest;
struct ResponseHead;
struct Response;
struct Failure;
}

namespace task::tolvo {

// One call of the loyalty API: a POST of the request envelope (content type
// "application/json", no cache) to the endpoint of the run configuration
// ("tolvo-api-url"), and the reply judged in this order:
//   1. a status other than 200: "interface", "interface-error-unavailable";
//   2. a transport or TLS failure, the HTTP layer's time-out included:
//      "timeout", "interface-error-timeout";
//   3. the reply envelope is built and kept (response(), data "response");
//      should that fail: "interface", "interface-error-communication";
//   4. accepted when the protected part's "code" is the text "000000", it
//      has "response" and the subclass finds that usable: "complete";
//   5. else with a "code": its "message" ("request"); else, for a code other
//      than "000000", the text "interface-error-code-<code>" or else
//      "interface-error-code-fallback" ("request"); else "interface",
//      "interface-error-communication";
//   6. without a "code": "interface", "interface-error-communication";
//   7. texts are looked up silently; an empty outcome shows
//      "interface-error-unknown";
//   8. "error".
//
// Nothing is sent, and the task fails as "interface" with
// "interface-error-communication", when the endpoint is not an https URL
// (the password never travels in the clear) or the request's key is
// missing (no configured key; an account request without a valid token).
//
// Events: "run", "complete", "error", "stop", none with data. Listeners
// added before run() hear "complete" and "error" while the task is still
// running; it stops itself after them. A killed task sends nothing more.
// Made with Task::create; needs the loyalty state (KolApp::tolvo).
class InterfaceTask : public LoaderTask {
public:
    static constexpr const char* TYPE_ERROR_TIMEOUT = "timeout";
    static constexpr const char* TYPE_ERROR_INTERFACE = "interface";
    static constexpr const char* TYPE_ERROR_REQUEST = "request";
    static constexpr const char* CONFIG_API_URL = "tolvo-api-url";
    // The theme's error icon, by asset name.
    static constexpr const char* ERROR_ICON = "layer-icon-error";

    ~InterfaceTask() override;

    // Whether the request fits the current loyalty state; run() does not ask.
    virtual bool isAvailable() const { return true; }

    // When runnable: the task's run, then the request goes out.
    void run() override;
    // When running: the connection is closed, then "stop".
    void stop() override;
    // Unless killed: the connection is closed and dropped, then the task's
    // kill; no event follows.
    void kill() override;

    // "interface" or "timeout".
    bool isCommunicationError() const;

    // The envelope of the last reply that arrived whole; none before one and
    // after a retry.
    const std::shared_ptr<const cipher::CryptedResponseData>& response() const { return _response; }
    // Whether the last reply's code ends the login (Tolvo::analyzeErrorCode
    // reads it as "logout" or "reset"): the server refused the device. A
    // failure without a reply never does.
    bool replyEndsLogin() const;

    // Whether a reply's value is a non-empty text.
    static bool isNonEmptyText(const platform::Value& value);

protected:
    InterfaceTask();

    // The request envelope of the method; the base refuses ("Should be overriden").
    virtual cipher::CryptedRequestData _createRequestData();
    // The reply envelope, under the key the request was sent with (the
    // configured key, or the personal key of an account request).
    virtual cipher::CryptedResponseData _createResponseData(const std::string& body);
    // True when the reply's "response" is usable, after taking the result
    // into the data; the base refuses ("Should be overriden").
    virtual bool _parseResponse(const platform::Value& response);

    // An envelope for the method with "country" and "language", and for an
    // account request the device number in the clear and the personal key
    // (none without a valid token, so nothing is sent). Null parameters are
    // left out.
    cipher::CryptedRequestData _envelope(const std::string& method,
                                         const platform::Value& parameters = platform::Value()) const;
    // A loyalty text, looked up silently.
    std::optional<std::string> _text(const std::string& key) const;

    void _resetForRetry() override;

    std::shared_ptr<app::tolvo::Tolvo> _tolvo;
    // An account request: under the personal key both ways, with the device
    // number in the clear.
    bool _account = false;

private:
    void dropRequest();
    void onStatus(const platform::net::ResponseHead& head);
    void onComplete(const platform::net::Response& response);
    void judge(const cipher::CryptedResponseData& reply);
    void fail(const char* type, const std::optional<std::string>& text);

    std::shared_ptr<platform::net::HttpRequest> _request;
    platform::Subscriptions _requestSubscriptions;
    std::shared_ptr<const cipher::CryptedResponseData> _response;
    // The key the reply is deciphered with; none: the configured key.
    std::optional<std::string> _replyKey;
};

} // namespace task::tolvo
