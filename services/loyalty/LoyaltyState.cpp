/*
 * Turns the JSON text of the state file into checked structs and back again. Loading goes from the
 * file's bytes through the parser to LoyaltyState::fromJson, which throws at the first member that
 * does not fit, so no partly filled state reaches a caller. LoyaltyStateFile holds the live state
 * in memory; a change made through state() reaches the disk only when save() is called. fromJson
 * and toJson must agree on member names and on what may be left out, because a saved file is read
 * again at the next start.
 */
#include "services/loyalty/LoyaltyState.h"

#include "platform/file/FileSystem.h"

#include <limits>
#include <stdexcept>

namespace services::loyalty {

using platform::Value;

namespace {

// The result refers into `object`, so it is valid only as long as that value lives. A member that
// is present but null passes here and is refused by the caller's type check.
const Value& required(const Value& object, const char* key, const std::string& where)
{
    if (!object.is_object() || !object.contains(key)) throw std::invalid_argument(where + ": missing \"" + key + "\"");
    return object.at(key);
}

std::string text(const Value& object, const char* key, const std::string& where)
{
    const Value& v = required(object, key, where);
    if (!v.is_string()) throw std::invalid_argument(where + ": \"" + key + "\" is no text");
    return v.get<std::string>();
}

// Only a missing member gives the empty string; one that is present with another type, null
// included, still throws.
std::string optionalText(const Value& object, const char* key, const std::string& where)
{
    if (!object.contains(key)) return {};
    return text(object, key, where);
}

std::uint32_t points(const Value& object, const char* key, const std::string& where)
{
    const Value& v = required(object, key, where);
    // The range is checked in 64 bits before narrowing: 4294967295 is accepted, while 4294967296
    // is refused instead of wrapping to 0. A number with a fraction fails the integer test.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0
        || v.get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument(where + ": \"" + key + "\" is no point value");
    return static_cast<std::uint32_t>(v.get<std::int64_t>());
}

// A missing flag counts as false, but 0 or "false" in its place is refused.
bool flag(const Value& object, const char* key, const std::string& where)
{
    if (!object.contains(key)) return false;
    const Value& v = object.at(key);
    if (!v.is_boolean()) throw std::invalid_argument(where + ": \"" + key + "\" is no true or false");
    return v.get<bool>();
}

// The list must be present even when it has no entries: [] is accepted, a missing member is not.
const Value& list(const Value& object, const char* key)
{
    const Value& v = required(object, key, "state");
    if (!v.is_array()) throw std::invalid_argument(std::string("state: \"") + key + "\" is no list");
    return v;
}

} // namespace

LoyaltyState LoyaltyState::fromJson(const Value& json)
{
    if (!json.is_object()) throw std::invalid_argument("state: no object");
    LoyaltyState s;

    const Value& a = required(json, "account", "state");
    s.account.user = text(a, "user", "account");
    s.account.password = text(a, "password", "account");
    s.account.userId = text(a, "user-id", "account");
    s.account.title = optionalText(a, "title", "account");
    s.account.firstName = text(a, "first-name", "account");
    s.account.lastName = text(a, "last-name", "account");
    s.account.company = text(a, "company", "account");
    s.account.balance = points(a, "balance", "account");
    if (a.contains("information")) {
        if (!a.at("information").is_object()) throw std::invalid_argument("account: \"information\" is no object");
        s.account.information = a.at("information");
    }
    // Password, first name and company must be present but may be empty.
    if (s.account.user.empty() || s.account.userId.empty() || s.account.lastName.empty())
        throw std::invalid_argument("account: user, user id and last name must not be empty");

    for (const Value& d : list(json, "devices")) {
        LoyaltyDevice device;
        device.deviceKey = text(d, "device-key", "device");
        device.personalKey = text(d, "personal-key", "device");
        device.userId = text(d, "user-id", "device");
        device.released = flag(d, "released", "device");
        if (device.deviceKey.empty() || device.personalKey.empty())
            throw std::invalid_argument("device: empty device key or personal key");
        // The device is added only after this lookup, so it is compared with the earlier entries
        // and not with itself. Keys must be unique because findDevice stops at the first match.
        if (s.findDevice(device.deviceKey)) throw std::invalid_argument("device: \"" + device.deviceKey + "\" twice");
        s.devices.push_back(std::move(device));
    }

    for (const Value& c : list(json, "codes")) {
        LoyaltyCode code;
        code.code = text(c, "code", "code");
        code.value = points(c, "value", "code");
        code.text = text(c, "text", "code");
        code.promotion = flag(c, "promotion", "code");
        code.booked = flag(c, "booked", "code");
        if (code.code.empty()) throw std::invalid_argument("code: empty");
        if (s.findCode(code.code)) throw std::invalid_argument("code: \"" + code.code + "\" twice");
        s.codes.push_back(std::move(code));
    }

    // Only the headline is checked; the other members are kept unchanged and written back by
    // toJson.
    if (json.contains("promotion")) {
        const Value& p = json.at("promotion");
        if (!p.is_object() || !p.contains("headline") || !p.at("headline").is_string())
            throw std::invalid_argument("promotion: no object with a \"headline\" text");
        s.promotion = p;
    }

    // Entries keep the order of the file; nothing sorts them, so the file itself must list the
    // newest first.
    for (const Value& h : list(json, "history")) {
        LoyaltyBooking b;
        b.day = text(h, "day", "history");
        b.time = text(h, "time", "history");
        b.code = text(h, "code", "history");
        b.text = text(h, "text", "history");
        b.value = points(h, "value", "history");
        b.type = text(h, "type", "history");
        s.history.push_back(std::move(b));
    }
    return s;
}

// Required members are written even when empty, such as a company of "" or a list without entries,
// since fromJson would refuse the file without them. Members that fromJson does not read are lost
// on the next save, except inside "information" and "promotion", which are kept whole.
Value LoyaltyState::toJson() const
{
    Value a = Value::object();
    a["user"] = account.user;
    a["password"] = account.password;
    a["user-id"] = account.userId;
    if (!account.title.empty()) a["title"] = account.title;
    a["first-name"] = account.firstName;
    a["last-name"] = account.lastName;
    a["company"] = account.company;
    a["balance"] = account.balance;
    a["information"] = account.information;

    Value json = Value::object();
    json["account"] = std::move(a);
    json["devices"] = Value::array();
    for (const LoyaltyDevice& d : devices)
        json["devices"].push_back(Value{{"device-key", d.deviceKey},
                                        {"personal-key", d.personalKey},
                                        {"user-id", d.userId},
                                        {"released", d.released}});
    json["codes"] = Value::array();
    for (const LoyaltyCode& c : codes)
        json["codes"].push_back(Value{
            {"code", c.code}, {"value", c.value}, {"text", c.text}, {"promotion", c.promotion}, {"booked", c.booked}});
    // Left out when empty, because fromJson refuses a promotion without a headline but accepts a
    // missing one.
    if (!promotion.empty()) json["promotion"] = promotion;
    json["history"] = Value::array();
    for (const LoyaltyBooking& b : history) json["history"].push_back(b.toJson());
    return json;
}

Value LoyaltyBooking::toJson() const
{
    return Value{{"day", day}, {"time", time}, {"code", code}, {"text", text}, {"value", value}, {"type", type}};
}

// Released devices are found too, so the caller has to look at `released`. The pointer goes into
// the vector and may dangle once a device is added or the state is replaced.
LoyaltyDevice* LoyaltyState::findDevice(std::string_view deviceKey)
{
    for (LoyaltyDevice& d : devices)
        if (d.deviceKey == deviceKey) return &d;
    return nullptr;
}

// Finds booked codes as well; `booked` is left for the caller to check.
LoyaltyCode* LoyaltyState::findCode(std::string_view code)
{
    for (LoyaltyCode& c : codes)
        if (c.code == code) return &c;
    return nullptr;
}

LoyaltyState readLoyaltyState(const std::string& path)
{
    auto bytes = platform::file::readBytes(path);
    if (!bytes) throw std::runtime_error("cannot read " + path + ": " + bytes.error().text);
    auto json = platform::parseJson(bytes.value());
    if (!json) throw std::runtime_error(path + " is not valid JSON");
    // Errors thrown here name the member that does not fit, but not the path.
    return LoyaltyState::fromJson(*json);
}

LoyaltyStateFile::LoyaltyStateFile(std::string path, std::string initialPath)
    : _path(std::move(path)), _initialPath(std::move(initialPath))
{
    // An existing file that cannot be read or parsed makes the constructor throw; it is not
    // replaced by the initial state.
    if (platform::file::exists(_path)) {
        _state = readLoyaltyState(_path);
    } else {
        reset();
    }
}

// When this throws, the state in memory keeps its changes and is no longer the same as the file.
void LoyaltyStateFile::save() const
{
    auto written = platform::file::replaceFile(_path, platform::toJson(_state.toJson(), 2) + "\n");
    if (!written) throw std::runtime_error("cannot write " + _path + ": " + written.error().text);
}

void LoyaltyStateFile::reset()
{
    // The initial file is read and checked completely before the assignment, so a failure here
    // leaves the current state and its file as they were. The file written next is the state
    // serialised anew, not a byte copy of the initial file.
    _state = readLoyaltyState(_initialPath);
    save();
}

} // namespace services::loyalty
