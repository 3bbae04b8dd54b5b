#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace app::tolvo {

// The logged-in loyalty account: names, the points balance, the booking
// history and the supported informations ("point-expiration").
//
// Events: "evt-balance-change" (std::int64_t, the new balance) only when the
// balance changes; "evt-history-change" (platform::Value, the list) every
// time the history is set; "evt-information-change" (std::string, the type)
// when an information is set.
class TolvoUser final : public platform::EventDispatcher {
public:
    static constexpr const char* INFORMATION_TYPE_POINT_EXPIRATION = "point-expiration";
    static constexpr const char* EVENT_BALANCE_CHANGE = "evt-balance-change";
    static constexpr const char* EVENT_HISTORY_CHANGE = "evt-history-change";
    static constexpr const char* EVENT_INFORMATION_CHANGE = "evt-information-change";

    // With data (an account object), as consumeData.
    explicit TolvoUser(const platform::Value& data = platform::Value());

    // Takes "title", "nameFirst", "nameLast", "company" (texts, none when
    // missing), "tolvoBalance" (points, 0 when missing) and "tolvoHistory"
    // (none when missing), and every supported member of "tolvoInformation";
    // informations stored earlier stay. No event is sent.
    void consumeData(const platform::Value& data);

    // "point-expiration" without a value, or with an object whose "copy"
    // and "button" are both texts.
    static bool supportsType(const std::string& type, const platform::Value& value = platform::Value());

    std::optional<std::string> title;
    std::optional<std::string> nameFirst;
    std::optional<std::string> nameLast;
    std::optional<std::string> company;

    // Signed: a server's negative balance is shown as negative, not wrapped.
    std::int64_t tolvoBalance() const { return _balance; }
    void setTolvoBalance(std::int64_t balance);

    // The history list; none until one is loaded when made from an account.
    const std::optional<platform::Value>& tolvoHistory() const { return _history; }
    void setTolvoHistory(std::optional<platform::Value> history);

    bool hasTolvoInformation(const std::string& type) const;
    // The stored information, or null.
    platform::Value getTolvoInformation(const std::string& type) const;
    void setTolvoInformation(const std::string& type, const platform::Value& value);

    // Title, first name and last name, each only when it is a non-empty
    // text, joined by single blanks; "Anonymous" when none is given.
    std::string getFullQualifiedName() const;

    // Drops every listener, the history and the informations.
    void dispose() override;

private:
    std::int64_t _balance = 0;
    std::optional<platform::Value> _history = platform::Value::array();
    std::map<std::string, platform::Value, std::less<>> _informations;
};

} // namespace app::tolvo
