#pragma once

#include "platform/core/Value.h"
#include "services/http/HttpServer.h"
#include "services/loyalty/LoyaltyState.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace services::loyalty {

// Result codes of the service. "000000" is success; the codes that end in
// "X" refuse a device or a token, so that a client ends the login instead of
// taking the refusal for a network failure.
namespace codes {
inline constexpr const char* OK = "000000";
// A member of the request is missing, of the wrong type or not expected.
inline constexpr const char* MALFORMED = "100001";
// The protected part does not decipher to JSON under the method's key.
inline constexpr const char* UNREADABLE = "100002";
// No account with this user name and password.
inline constexpr const char* LOGIN_REFUSED = "200001";
inline constexpr const char* CODE_UNKNOWN = "300001";
inline constexpr const char* CODE_BOOKED = "300002";
inline constexpr const char* DEVICE_UNKNOWN = "40001X";
inline constexpr const char* DEVICE_RELEASED = "40002X";
inline constexpr const char* DIGEST_WRONG = "40003X";
inline constexpr const char* USER_ID_WRONG = "40004X";
} // namespace codes

// A fault that the service plays once, on the next request of its method
// (or of any method when `method` is empty) whose protected part it could
// read. Faults that stand for a server refusing the call (a status, a body
// that is no envelope, a result code) replace the call: nothing is booked or
// released. Faults of the reply's delivery (a stall, a dropped connection, a
// reply in the clear, a reply under the wrong key) spoil the reply of a call
// that has been carried out.
struct LoyaltyFault {
    enum class Kind {
        // An HTTP status other than 200 with a JSON body.
        Status,
        // The head of a 200 reply, then nothing.
        Stall,
        // Half of the reply's body, then the connection closes.
        Drop,
        // A body that is no envelope.
        NotEnvelope,
        // A reply with this result code, with or without a message, without
        // "response".
        ResultCode,
        // The real reply with its protected part in the clear (an object "c").
        ClearReply,
        // The real reply enciphered under a key other than the method's.
        WrongKey,
    };

    Kind kind = Kind::Status;
    std::string method;
    int status = 500;
    std::string code;
    std::optional<std::string> message;

    static LoyaltyFault httpStatus(int status, std::string method = {});
    static LoyaltyFault stall(std::string method = {});
    static LoyaltyFault drop(std::string method = {});
    static LoyaltyFault notEnvelope(std::string method = {});
    static LoyaltyFault resultCode(std::string code, std::optional<std::string> message, std::string method = {});
    static LoyaltyFault clearReply(std::string method = {});
    static LoyaltyFault wrongKey(std::string method = {});

    // From {"kind": "status" | "stall" | "drop" | "not-envelope" |
    // "result-code" | "clear-reply" | "wrong-key", "method": ..., "status":
    // 503, "code": "12345Y", "message": "..."}; std::invalid_argument naming
    // the member that does not fit.
    static LoyaltyFault fromJson(const platform::Value& json);
};

// The demo loyalty API: one POST endpoint that takes the request envelope
// ({"rq": public variables, "c": Base64 of the enciphered protected
// variables}), checks the members each method sends, deciphers under the
// configured key (login, verification) or the device's personal key (found
// by the "device-key" in the clear), and answers {"rs": {}, "c": ...} under
// the same key over the state file. A request whose protected part cannot be
// read is answered under the key it was tried with; one from an unknown
// device under the configured key, the only key both sides share.
class LoyaltyService {
public:
    struct Options {
        // The configured key; never logged.
        std::string cryptKey;
        // The state file and the initial state it starts from.
        std::string statePath;
        std::string initialStatePath;
        // Put before promotion addresses that start with "/" (the server's
        // base URL); empty: sent as they stand.
        std::string publicBaseUrl;
        // Milliseconds since the epoch for the booking's day and time (UTC);
        // the system clock when empty.
        std::function<double()> wallClockMs;
    };

    static constexpr const char* PATH = "/tolvo/api/";

    // std::invalid_argument for an empty key, else as LoyaltyStateFile.
    explicit LoyaltyService(Options options);

    // Answers POST requests to `path` on the server; the service must
    // outlive the route.
    void mount(http::HttpServer& server, const std::string& path = PATH);

    // Replaces Options::publicBaseUrl (a server that knows its port only
    // once it listens).
    void setPublicBaseUrl(std::string url) { _options.publicBaseUrl = std::move(url); }

    // The reply to one request, for the route.
    http::Reply answer(const http::RecordedRequest& request);

    // Plays the fault on the next request it fits; faults queue in order.
    void scriptFault(LoyaltyFault fault);
    std::size_t pendingFaults() const { return _faults.size(); }
    void clearFaults() { _faults.clear(); }

    const LoyaltyState& state() const { return _file.state(); }
    // Starts again from the initial state (file included).
    void resetState() { _file.reset(); }

private:
    struct Call;

    platform::Value handle(Call& call);
    platform::Value login(Call& call);
    platform::Value verify(Call& call);
    platform::Value information(Call& call);
    platform::Value book(Call& call);
    platform::Value history(Call& call);
    platform::Value release(Call& call);

    std::optional<LoyaltyFault> takeFault(const std::string& method);
    std::string absolute(const std::string& address) const;
    http::Reply sealed(const platform::Value& reply, const std::string& key) const;

    Options _options;
    LoyaltyStateFile _file;
    std::deque<LoyaltyFault> _faults;
};

} // namespace services::loyalty
