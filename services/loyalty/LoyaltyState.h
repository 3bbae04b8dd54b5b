#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace services::loyalty {

// The one account of the demo programme.
struct LoyaltyAccount {
    std::string user;
    std::string password;
    std::string userId;
    std::string title;
    std::string firstName;
    std::string lastName;
    std::string company;
    std::uint32_t balance = 0;
    // Information type to value ("point-expiration": {"copy", "button"}),
    // sent as it stands.
    platform::Value information = platform::Value::object();
};

// A device the service has handed a token to: its device key, the personal
// key that protects its account requests, and whether it was released.
struct LoyaltyDevice {
    std::string deviceKey;
    std::string personalKey;
    std::string userId;
    bool released = false;
};

// A code that can be booked once for its points.
struct LoyaltyCode {
    std::string code;
    std::uint32_t value = 0;
    // The history text of its booking.
    std::string text;
    // Whether its booking reply carries the promotion.
    bool promotion = false;
    bool booked = false;
};

// One entry of the booking history, as the history request answers it.
struct LoyaltyBooking {
    std::string day;
    std::string time;
    std::string code;
    std::string text;
    std::uint32_t value = 0;
    // "deposit" for points won, anything else for points spent.
    std::string type;

    // {"day", "time", "code", "text", "value", "type"}.
    platform::Value toJson() const;
};

// The whole state of the demo loyalty service, read from and written to one
// JSON file. The history is kept newest first.
struct LoyaltyState {
    LoyaltyAccount account;
    std::vector<LoyaltyDevice> devices;
    std::vector<LoyaltyCode> codes;
    // The promotion of a booking reply ("headline", "subline", "images",
    // "webstage-url", "webstage-title"); picture and web-stage addresses
    // that start with "/" are taken relative to the service.
    platform::Value promotion = platform::Value::object();
    std::vector<LoyaltyBooking> history;

    // std::invalid_argument naming the first member that does not fit.
    static LoyaltyState fromJson(const platform::Value& json);
    platform::Value toJson() const;

    LoyaltyDevice* findDevice(std::string_view deviceKey);
    LoyaltyCode* findCode(std::string_view code);
};

// The state file: read at start, written whole (atomically) after every
// change, so the state survives runs; reset() starts it again from the
// initial state.
class LoyaltyStateFile {
public:
    // Reads `path`; when there is none yet, copies `initialPath` there first.
    // std::runtime_error when a file cannot be read or written,
    // std::invalid_argument when its content is no state.
    LoyaltyStateFile(std::string path, std::string initialPath);

    LoyaltyState& state() { return _state; }
    const LoyaltyState& state() const { return _state; }
    const std::string& path() const { return _path; }

    // Writes the state; std::runtime_error when the file cannot be written.
    void save() const;
    // Replaces the state and its file with the initial state.
    void reset();

private:
    std::string _path;
    std::string _initialPath;
    LoyaltyState _state;
};

// Reads a state file; std::runtime_error when it cannot be read or is no
// JSON, std::invalid_argument when it is no state.
LoyaltyState readLoyaltyState(const std::string& path);

} // namespace services::loyalty
