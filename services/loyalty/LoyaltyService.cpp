/*
 * Answers the loyalty programme's enciphered requests over one POST route and keeps the account,
 * devices, codes and history in a state file. answer() opens the envelope, picks the key and takes
 * a scripted fault if one fits; handle() then checks the request's form against a table and runs
 * the method, and sealed() enciphers the reply under the key the request was read with. A refusal
 * is thrown from any depth as a Refusal and turned into a result code in answer(). Login comes
 * first for a client: it hands out the device key and personal key that the account methods need.
 * Methods that change the state save it before they return.
 */
#include "services/loyalty/LoyaltyService.h"

#include "platform/crypto/Blowfish.h"
#include "platform/crypto/Codec.h"
#include "platform/crypto/Digest.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace services::loyalty {

using platform::Value;

namespace {

// These are values of "method" inside the protected part, not URL paths; scripted faults are
// matched against the same texts.
const char* const METHOD_LOGIN = "/login/";
const char* const METHOD_VERIFY = "/login/verification/";
const char* const METHOD_INFORMATION = "/account/information/";
const char* const METHOD_BOOKING = "/account/booking/";
const char* const METHOD_HISTORY = "/account/booking-history/";
const char* const METHOD_RELEASE = "/release/device/";

// Enciphers the replies of the wrong-key fault: no method's key.
const char* const FOREIGN_KEY = "a key that protects no method of the programme";

// A refusal of the call: its result code and, for malformed requests, what
// was wrong.
struct Refusal {
    std::string code;
    std::string message;
};

// Marked as not returning, so code after a failed check may rely on the condition it tested.
[[noreturn]] void malformed(const std::string& what)
{
    throw Refusal{codes::MALFORMED, what};
}

// The object has exactly these members (each of them, none other).
void expectMembers(const Value& object, std::initializer_list<const char*> names, const std::string& where)
{
    // Missing members are reported before unexpected ones, so a misspelled name shows up as the
    // lack of the right one.
    if (!object.is_object()) malformed(where + " is no object");
    for (const char* name : names)
        if (!object.contains(name)) malformed(where + " lacks \"" + name + "\"");
    for (const auto& [name, value] : object.items()) {
        const bool known = std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
        if (!known) malformed(where + " has the unexpected member \"" + name + "\"");
    }
}

// Call expectMembers() first: at() on an absent member throws something other than a Refusal,
// which answer() does not catch. The returned reference points into the object and must not
// outlive it.
const std::string& textMember(const Value& object, const char* name, const std::string& where)
{
    const Value& v = object.at(name);
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        malformed(where + " \"" + name + "\" is no non-empty text");
    return v.get_ref<const std::string&>();
}

// Whole and decimal numbers both pass, 0 does not. The member has to be present, as for
// textMember().
double positiveNumber(const Value& object, const char* name, const std::string& where)
{
    const Value& v = object.at(name);
    if (!v.is_number() || !(v.get<double>() > 0)) malformed(where + " \"" + name + "\" is no positive number");
    return v.get<double>();
}

void oneOf(const std::string& value, std::initializer_list<const char*> allowed, const char* name)
{
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; }))
        malformed(std::string("\"") + name + "\" has the unknown value \"" + value + "\"");
}

// Wants exactly three runs of digits joined by dots: "1.0.12" passes, while "1.0", "1..2" and
// "1.0.2." fail. The length of a run is not limited.
bool isVersion(const std::string& s)
{
    int parts = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == start) return false;
        ++parts;
        if (i == s.size()) break;
        if (s[i] != '.') return false;
        ++i;
        // A dot was just passed, so ending here means a trailing dot.
        if (i == s.size()) return false;
    }
    return parts == 3;
}

// 40 digits are the 20 bytes of a SHA-1. Upper-case digits are refused here, not folded.
bool isLowerHexDigest(const std::string& s)
{
    return s.size() == 40
           && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The protected variables of a request: Base64 of a vector and blocks, the
// plain text up to its first zero byte, a JSON object. None when any step fails.
std::optional<Value> openProtected(const std::string& cipherText, const std::string& key)
{
    auto bytes = platform::crypto::base64Decode(cipherText);
    if (!bytes) return std::nullopt;
    auto plain = platform::crypto::Blowfish(key).decrypt(*bytes);
    if (!plain) return std::nullopt;
    const std::size_t zero = plain->find('\0');
    if (zero != std::string::npos) plain->resize(zero);
    auto json = platform::parseJson(*plain);
    // Text that deciphers but is no JSON object counts as unreadable too, which is one way a wrong
    // key can show.
    if (!json || !json->is_object()) return std::nullopt;
    return json;
}

// Draws from the operating system's random source rather than a seeded generator, because the
// results serve as device keys and personal keys. The alphabet must not be empty.
std::string randomText(std::string_view alphabet, int length)
{
    std::string s;
    for (int i = 0; i < length; ++i)
        s += alphabet[QRandomGenerator::system()->bounded(static_cast<quint32>(alphabet.size()))];
    return s;
}

// Refusals without a text leave "message" out altogether instead of sending an empty one.
Value refusalReply(const Refusal& r)
{
    Value reply{{"code", r.code}};
    if (!r.message.empty()) reply["message"] = r.message;
    return reply;
}

} // namespace

// One request on its way through the service.
struct LoyaltyService::Call {
    // Only a reference, so a Call must not outlive the answer() that made it.
    const http::RecordedRequest& request;
    Value rq;
    Value protectedVars;
    std::string method;
    // The key the protected part was read under; the reply goes under it too.
    std::string key;
    // The device named in the clear, when there is one.
    std::string deviceKey;
};

namespace {

// An empty method lets the fault fit any request; see takeFault().
LoyaltyFault faultOf(LoyaltyFault::Kind kind, std::string method)
{
    LoyaltyFault f;
    f.kind = kind;
    f.method = std::move(method);
    return f;
}

} // namespace

// The status is taken as given; the range is checked only in fromJson().
LoyaltyFault LoyaltyFault::httpStatus(int status, std::string method)
{
    LoyaltyFault f = faultOf(Kind::Status, std::move(method));
    f.status = status;
    return f;
}

LoyaltyFault LoyaltyFault::stall(std::string method)
{
    return faultOf(Kind::Stall, std::move(method));
}
LoyaltyFault LoyaltyFault::drop(std::string method)
{
    return faultOf(Kind::Drop, std::move(method));
}
LoyaltyFault LoyaltyFault::notEnvelope(std::string method)
{
    return faultOf(Kind::NotEnvelope, std::move(method));
}
LoyaltyFault LoyaltyFault::clearReply(std::string method)
{
    return faultOf(Kind::ClearReply, std::move(method));
}
LoyaltyFault LoyaltyFault::wrongKey(std::string method)
{
    return faultOf(Kind::WrongKey, std::move(method));
}

// A message that is present but empty is still sent, whereas no value leaves the member out of the
// reply.
LoyaltyFault LoyaltyFault::resultCode(std::string code, std::optional<std::string> message, std::string method)
{
    LoyaltyFault f = faultOf(Kind::ResultCode, std::move(method));
    f.code = std::move(code);
    f.message = std::move(message);
    return f;
}

// Wrong input throws std::invalid_argument naming the member. Members that do not belong to the
// kind are ignored, so a "status" beside "stall" has no effect.
LoyaltyFault LoyaltyFault::fromJson(const Value& json)
{
    if (!json.is_object()) throw std::invalid_argument("fault: no object");
    const Value& kind = platform::member(json, "kind");
    if (!kind.is_string()) throw std::invalid_argument("fault: \"kind\" is no text");
    static const std::array<std::pair<const char*, Kind>, 7> kinds{{
        {"status", Kind::Status},
        {"stall", Kind::Stall},
        {"drop", Kind::Drop},
        {"not-envelope", Kind::NotEnvelope},
        {"result-code", Kind::ResultCode},
        {"clear-reply", Kind::ClearReply},
        {"wrong-key", Kind::WrongKey},
    }};
    auto found = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return kind == k.first; });
    if (found == kinds.end()) throw std::invalid_argument("fault: unknown \"kind\" " + kind.dump());

    LoyaltyFault f;
    f.kind = found->second;
    // The name is not compared with the known methods; a fault for a name that no request carries
    // just stays in the queue.
    if (json.contains("method")) {
        if (!json.at("method").is_string()) throw std::invalid_argument("fault: \"method\" is no text");
        f.method = json.at("method").get<std::string>();
    }
    if (f.kind == Kind::Status) {
        const Value& status = platform::member(json, "status");
        // Takes 100 to 599 except 200, so 204 passes while 99 and 600 do not. The integer test
        // comes first because the comparisons convert the value.
        if (!status.is_number_integer() || status.get<int>() < 100 || status.get<int>() > 599
            || status.get<int>() == 200)
            throw std::invalid_argument("fault: \"status\" is no HTTP status other than 200");
        f.status = status.get<int>();
    }
    if (f.kind == Kind::ResultCode) {
        const Value& code = platform::member(json, "code");
        if (!code.is_string()) throw std::invalid_argument("fault: \"code\" is no text");
        f.code = code.get<std::string>();
        if (json.contains("message")) {
            if (!json.at("message").is_string()) throw std::invalid_argument("fault: \"message\" is no text");
            f.message = json.at("message").get<std::string>();
        }
    }
    return f;
}

// The file's paths come from _options because the parameter has already been moved from. This
// relies on _options being declared before _file, as members are built in the order of
// declaration.
LoyaltyService::LoyaltyService(Options options)
    : _options(std::move(options)), _file(_options.statePath, _options.initialStatePath)
{
    if (_options.cryptKey.empty()) throw std::invalid_argument("the loyalty service needs the configured key");
    // A clock given by the caller is kept, so times can be fixed from outside; the default counts
    // milliseconds since 1970, which is how book() reads the value.
    if (!_options.wallClockMs) {
        _options.wallClockMs = [] {
            return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count());
        };
    }
}

void LoyaltyService::mount(http::HttpServer& server, const std::string& path)
{
    // The handler holds a plain pointer to this service, so the service must live as long as the
    // server may call the route.
    server.route("POST", path, [this](const http::RecordedRequest& r) { return answer(r); });
}

void LoyaltyService::scriptFault(LoyaltyFault fault)
{
    _faults.push_back(std::move(fault));
}

// Takes the oldest fault that fits and removes it, so each one strikes once. With a stall for
// "/login/" and then a drop for any method queued, a booking takes the drop and leaves the stall
// waiting.
std::optional<LoyaltyFault> LoyaltyService::takeFault(const std::string& method)
{
    auto it = std::find_if(_faults.begin(), _faults.end(),
                           [&](const LoyaltyFault& f) { return f.method.empty() || f.method == method; });
    if (it == _faults.end()) return std::nullopt;
    // Moved out before the erase, which invalidates the iterator.
    LoyaltyFault f = std::move(*it);
    _faults.erase(it);
    return f;
}

// Builds the reply envelope: "rs" is an empty object in the clear, and "c" holds the whole reply,
// result code included, enciphered and in Base64.
http::Reply LoyaltyService::sealed(const Value& reply, const std::string& key) const
{
    const std::string cipher = platform::crypto::Blowfish(key).encrypt(platform::toJson(reply));
    Value body{{"rs", Value::object()}, {"c", platform::crypto::base64Encode(cipher)}};
    return http::Reply::json(platform::toJson(body));
}

// Only addresses beginning with "/" are completed; others, and all of them when no base is set,
// come back unchanged. Slashes at the end of the base are dropped, so a base ending in "/" and
// "/img/a.png" are joined by a single slash.
std::string LoyaltyService::absolute(const std::string& address) const
{
    if (address.empty() || address.front() != '/' || _options.publicBaseUrl.empty()) return address;
    std::string base = _options.publicBaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + address;
}

http::Reply LoyaltyService::answer(const http::RecordedRequest& request)
{
    const std::string& configured = _options.cryptKey;
    auto body = platform::parseJson(request.body);
    // No device has been looked up yet, so this refusal can go only under the configured key.
    if (!body || !body->is_object() || !platform::member(*body, "rq").is_object()
        || !platform::member(*body, "c").is_string())
        return sealed(refusalReply({codes::MALFORMED, "the body is no request envelope"}), configured);

    Call call{request, body->at("rq"), Value::object(), {}, configured, {}};
    // The presence of "device-key" alone selects the key. Whether the method may carry one is
    // checked later in handle(), once the method is known.
    if (call.rq.contains("device-key")) {
        const Value& deviceKey = call.rq.at("device-key");
        if (!deviceKey.is_string())
            return sealed(refusalReply({codes::MALFORMED, "\"device-key\" is no text"}), configured);
        LoyaltyDevice* device = _file.state().findDevice(deviceKey.get<std::string>());
        // Without the device its personal key is unknown, so the request
        // cannot be read and the refusal goes under the configured key.
        if (!device) return sealed(refusalReply({codes::DEVICE_UNKNOWN, {}}), configured);
        call.deviceKey = device->deviceKey;
        call.key = device->personalKey;
    }

    auto protectedVars = openProtected(body->at("c").get<std::string>(), call.key);
    // Goes under the key that just failed to open the request. A client using another key for this
    // device cannot read it.
    if (!protectedVars) return sealed(refusalReply({codes::UNREADABLE, {}}), call.key);
    call.protectedVars = std::move(*protectedVars);
    const Value& method = platform::member(call.protectedVars, "method");
    if (!method.is_string()) return sealed(refusalReply({codes::MALFORMED, "\"method\" is no text"}), call.key);
    call.method = method.get<std::string>();

    // Taken only once the request has been opened and names a method, so a request refused earlier
    // uses up no fault.
    std::optional<LoyaltyFault> fault = takeFault(call.method);
    if (fault) {
        // These three kinds answer before handle() is called, so the request is not checked
        // further and the state does not change.
        switch (fault->kind) {
        case LoyaltyFault::Kind::Status:
            return http::Reply::json(R"({"error":"the demo service answers with a status on purpose"})", fault->status);
        case LoyaltyFault::Kind::NotEnvelope:
            return http::Reply::text("<html><body>Service temporarily unavailable</body></html>",
                                     "text/html; charset=utf-8");
        case LoyaltyFault::Kind::ResultCode: {
            Value reply{{"code", fault->code}};
            if (fault->message) reply["message"] = *fault->message;
            return sealed(reply, call.key);
        }
        default: break;
        }
    }

    Value reply;
    // Only a Refusal becomes a reply here; any other exception leaves answer().
    try {
        reply = Value{{"code", codes::OK}, {"response", handle(call)}};
    } catch (const Refusal& refusal) {
        reply = refusalReply(refusal);
    }

    if (!fault) return sealed(reply, call.key);
    // The remaining kinds spoil the reply alone: the method has already run, so a booking whose
    // reply is dropped stays booked, and sending the code again gets CODE_BOOKED.
    switch (fault->kind) {
    case LoyaltyFault::Kind::Stall: {
        http::Reply r = sealed(reply, call.key);
        r.faults.stallAfter = 0;
        return r;
    }
    case LoyaltyFault::Kind::Drop: {
        http::Reply r = sealed(reply, call.key);
        // Half of the sealed body, so 150 for a body of 300 bytes.
        r.faults.dropAfter = r.body.size() / 2;
        return r;
    }
    case LoyaltyFault::Kind::ClearReply:
        // Here "c" holds the reply as a plain JSON object where a client expects Base64 text.
        return http::Reply::json(platform::toJson(Value{{"rs", Value::object()}, {"c", reply}}));
    // The envelope keeps its usual form, so the failure shows only when the client deciphers it.
    case LoyaltyFault::Kind::WrongKey: return sealed(reply, FOREIGN_KEY);
    default: return sealed(reply, call.key);
    }
}

// Checks run from the outside in: content type, method, public variables, protected part, then the
// device's release. The first failure decides the result code, and the method itself runs only on
// a request of the right form.
Value LoyaltyService::handle(Call& call)
{
    // Tests only the beginning, so "application/json; charset=utf-8" passes as well.
    if (call.request.header("Content-Type").rfind("application/json", 0) != 0)
        malformed("the content type is not application/json");

    // One row per method: whether it needs the device's personal key, whether it takes
    // "parameters", and the member function to run. A new method needs a row here and the array's
    // size raised.
    struct MethodForm {
        const char* name;
        bool personalKey;
        bool hasParameters;
        Value (LoyaltyService::*run)(Call&);
    };
    static const std::array<MethodForm, 6> methods{{
        {METHOD_LOGIN, false, true, &LoyaltyService::login},
        {METHOD_VERIFY, false, true, &LoyaltyService::verify},
        {METHOD_INFORMATION, true, false, &LoyaltyService::information},
        {METHOD_BOOKING, true, true, &LoyaltyService::book},
        {METHOD_HISTORY, true, true, &LoyaltyService::history},
        {METHOD_RELEASE, true, false, &LoyaltyService::release},
    }};
    auto form = std::find_if(methods.begin(), methods.end(),
                             [&](const MethodForm& m) { return call.method == m.name; });
    if (form == methods.end()) malformed("the method \"" + call.method + "\" is unknown");

    // The public variables: the common four, the device's key for the
    // account methods, the screen facts for the login; nothing else.
    if (call.method == METHOD_LOGIN) {
        // Listing the members exactly also settles the key: a login that sends "device-key" is
        // refused as having an unexpected member, and an account method without it is refused as
        // lacking one.
        expectMembers(call.rq,
                      {"app", "version", "country", "language", "device-type", "device-family", "screen-size",
                       "screen-dpi", "system-language"},
                      "\"rq\"");
        oneOf(textMember(call.rq, "device-type", "\"rq\""), {"desktop", "tablet", "phone"}, "device-type");
        oneOf(textMember(call.rq, "device-family", "\"rq\""), {"desktop", "android", "ios"}, "device-family");
        positiveNumber(call.rq, "screen-size", "\"rq\"");
        positiveNumber(call.rq, "screen-dpi", "\"rq\"");
        const std::string& language = textMember(call.rq, "system-language", "\"rq\"");
        // "de" passes; "DE" and "de-DE" do not.
        if (language.size() != 2
            || !std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            malformed("\"system-language\" is no two-letter language code");
    } else if (form->personalKey) {
        expectMembers(call.rq, {"app", "version", "country", "language", "device-key"}, "\"rq\"");
    } else {
        expectMembers(call.rq, {"app", "version", "country", "language"}, "\"rq\"");
    }
    // These four are in each of the three lists above, so the lookups cannot miss.
    textMember(call.rq, "app", "\"rq\"");
    textMember(call.rq, "country", "\"rq\"");
    textMember(call.rq, "language", "\"rq\"");
    if (!isVersion(textMember(call.rq, "version", "\"rq\""))) malformed("\"version\" is no three-part version");

    if (form->hasParameters) {
        expectMembers(call.protectedVars, {"method", "parameters"}, "the protected part");
        if (!call.protectedVars.at("parameters").is_object()) malformed("\"parameters\" is no object");
    } else {
        expectMembers(call.protectedVars, {"method"}, "the protected part");
    }

    // Comes after the form checks, so a malformed request from a released device is answered as
    // malformed. answer() has already found the device, hence no test for null.
    if (!call.deviceKey.empty()) {
        const LoyaltyDevice* device = _file.state().findDevice(call.deviceKey);
        if (device->released) throw Refusal{codes::DEVICE_RELEASED, {}};
    }
    return (this->*(form->run))(call);
}

// Registers a new device at every successful login and leaves earlier ones in place. The reply
// carries the personal key under the configured key, the only key both sides share at this point.
Value LoyaltyService::login(Call& call)
{
    const Value& p = call.protectedVars.at("parameters");
    expectMembers(p, {"user", "password"}, "\"parameters\"");
    // Empty texts get past this and are left to the comparison with the account, so an empty
    // password is normally a refused login and not a malformed request.
    if (!p.at("user").is_string() || !p.at("password").is_string()) malformed("user and password must be texts");
    LoyaltyState& state = _file.state();
    if (p.at("user") != state.account.user || p.at("password") != state.account.password)
        throw Refusal{codes::LOGIN_REFUSED, {}};

    LoyaltyDevice device;
    // Repeats until the key is unused, because findDevice() tells devices apart by it. A key looks
    // like "D3A0-91BC-04EF-7D21".
    do {
        device.deviceKey = "D" + randomText("0123456789ABCDEF", 3) + "-" + randomText("0123456789ABCDEF", 4) + "-"
                           + randomText("0123456789ABCDEF", 4) + "-" + randomText("0123456789ABCDEF", 4);
    } while (state.findDevice(device.deviceKey));
    device.personalKey = randomText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#%*+-.:=?@_~", 32);
    device.userId = state.account.userId;
    state.devices.push_back(device);
    // Saved before the reply is built, so a client does not receive keys for a device that was not
    // yet written out.
    _file.save();
    return Value{{"device-key", device.deviceKey}, {"encryption-key", device.personalKey}, {"user-id", device.userId}};
}

// Lets a client show that it holds the personal key by sending its SHA-1 instead of the key
// itself; nothing in the state changes. The device is named in the parameters and not in "rq", so
// the release check in handle() does not cover it and is made here.
Value LoyaltyService::verify(Call& call)
{
    const Value& p = call.protectedVars.at("parameters");
    expectMembers(p, {"device-key", "encryption-key", "user-id"}, "\"parameters\"");
    const std::string& deviceKey = textMember(p, "device-key", "\"parameters\"");
    const std::string& digest = textMember(p, "encryption-key", "\"parameters\"");
    const std::string& userId = textMember(p, "user-id", "\"parameters\"");
    if (!isLowerHexDigest(digest)) malformed("\"encryption-key\" is no SHA-1 digest in lower-case hexadecimal digits");

    const LoyaltyDevice* device = _file.state().findDevice(deviceKey);
    if (!device) throw Refusal{codes::DEVICE_UNKNOWN, {}};
    if (device->released) throw Refusal{codes::DEVICE_RELEASED, {}};
    // The digest is compared before the user id, so a request with both wrong is told only about
    // the digest.
    if (digest != platform::crypto::sha1Hex(device->personalKey)) throw Refusal{codes::DIGEST_WRONG, {}};
    if (userId != device->userId) throw Refusal{codes::USER_ID_WRONG, {}};
    return Value::object();
}

// Title and information are left out when empty; the other members are present even as empty
// texts.
Value LoyaltyService::information(Call&)
{
    const LoyaltyAccount& a = _file.state().account;
    Value r = Value::object();
    if (!a.title.empty()) r["title"] = a.title;
    r["first-name"] = a.firstName;
    r["last-name"] = a.lastName;
    r["company"] = a.company;
    r["account-balance"] = a.balance;
    if (!a.information.empty()) r["information"] = a.information;
    return r;
}

// Books a code once. All refusals come before the first change, so a refused booking leaves
// balance, history and code as they were.
Value LoyaltyService::book(Call& call)
{
    const Value& p = call.protectedVars.at("parameters");
    expectMembers(p, {"direction", "code"}, "\"parameters\"");
    oneOf(textMember(p, "direction", "\"parameters\""), {"deposit"}, "direction");
    const std::string& text = textMember(p, "code", "\"parameters\"");

    LoyaltyState& state = _file.state();
    LoyaltyCode* code = state.findCode(text);
    if (!code) throw Refusal{codes::CODE_UNKNOWN, {}};
    if (code->booked) throw Refusal{codes::CODE_BOOKED, {}};

    // Read once, so date and time in the history belong to the same instant. Both are in UTC: a
    // booking at 00:30 in a zone one hour ahead is listed at 23:30 on the day before.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(_options.wallClockMs()), Qt::UTC);
    // The mark, the balance and the history entry change together in memory and are written by the
    // single save below; a save in between could store a code as booked without its value
    // credited.
    code->booked = true;
    state.account.balance += code->value;
    // Put at the front, so the history runs from newest to oldest; history() relies on this when
    // it cuts off at the limit.
    state.history.insert(state.history.begin(),
                         LoyaltyBooking{now.toString("dd.MM.yyyy").toStdString(), now.toString("HH:mm").toStdString(),
                                        code->code, code->text, code->value, "deposit"});
    _file.save();

    Value r{{"account-balance", state.account.balance}, {"code-value", code->value}};
    // The code must ask for a promotion and the state must hold one; otherwise the reply has just
    // the balance and the value.
    if (code->promotion && !state.promotion.empty()) {
        Value promotion = Value::object();
        promotion["headline"] = state.promotion.at("headline");
        if (state.promotion.contains("subline")) promotion["subline"] = state.promotion.at("subline");
        if (state.promotion.contains("images")) {
            // A copy, so completing the addresses below does not alter the promotion in the state,
            // which keeps its relative ones.
            Value images = state.promotion.at("images");
            for (auto& [type, definitions] : images.items())
                for (auto& [definition, source] : definitions.items())
                    if (source.is_object() && source.contains("url") && source.at("url").is_string())
                        source["url"] = absolute(source.at("url").get<std::string>());
            promotion["images"] = std::move(images);
        }
        r["promotion"] = std::move(promotion);
        // Address and title of the stage are independent of each other; either is left out when it
        // is not a text.
        const Value& url = platform::member(state.promotion, "webstage-url");
        if (url.is_string()) r["webstage-url"] = absolute(url.get<std::string>());
        const Value& title = platform::member(state.promotion, "webstage-title");
        if (title.is_string()) r["webstage-title"] = title;
    }
    return r;
}

Value LoyaltyService::history(Call& call)
{
    const Value& p = call.protectedVars.at("parameters");
    expectMembers(p, {"limit"}, "\"parameters\"");
    const Value& limit = p.at("limit");
    // The integer test comes first, so 2.5 and "10" are refused before the conversion.
    if (!limit.is_number_integer() || limit.get<std::int64_t>() < 1) malformed("\"limit\" is no positive whole number");

    const auto& all = _file.state().history;
    // A limit of 20 with 3 bookings gives 3. The limit is at least 1 here, so the change to an
    // unsigned type cannot turn a negative number into a huge one.
    const std::size_t count = std::min<std::size_t>(all.size(), static_cast<std::size_t>(limit.get<std::int64_t>()));
    Value entries = Value::array();
    for (std::size_t i = 0; i < count; ++i) entries.push_back(all[i].toJson());
    return Value{{"entries", std::move(entries)}};
}

// The device is marked, not removed. Its later requests can still be read under its personal key
// and get DEVICE_RELEASED instead of DEVICE_UNKNOWN, and the reply to this call still goes under
// that key.
Value LoyaltyService::release(Call& call)
{
    // Used without a null test because handle() insists on "device-key" for this method and
    // answer() has already found the device.
    _file.state().findDevice(call.deviceKey)->released = true;
    _file.save();
    return Value::object();
}

} // namespace services::loyalty
