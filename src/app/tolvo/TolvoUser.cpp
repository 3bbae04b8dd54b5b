/*
 * Holds the data of one loyalty account and tells listeners when it changes. Loading through
 * consumeData() writes the members directly and silently, while the setters store first and then
 * send their event, so a listener reading the object back finds the new value. supportsType() is
 * the gate for informations on both ways in.
 */
#include "app/tolvo/TolvoUser.h"

#include "app/tolvo/Tolvo.h"

#include <utility>

namespace app::tolvo {

namespace {

// A member of another type, such as a number, gives none; it is not converted to text.
std::optional<std::string> textMember(const platform::Value& data, const char* name)
{
    const auto& v = platform::member(data, name);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

} // namespace

TolvoUser::TolvoUser(const platform::Value& data)
{
    // Null data keeps the member defaults, among them an empty history list. An account object
    // without a history sets it to none instead.
    if (!data.is_null()) consumeData(data);
}

void TolvoUser::consumeData(const platform::Value& data)
{
    // Each load overwrites the texts, the balance and the history, so a member missing from the
    // new data erases the earlier value.
    title = textMember(data, "title");
    nameFirst = textMember(data, "nameFirst");
    nameLast = textMember(data, "nameLast");
    company = textMember(data, "company");
    _balance = Tolvo::toPoints(platform::member(data, "tolvoBalance"));
    const auto& history = platform::member(data, "tolvoHistory");
    _history = history.is_null() ? std::nullopt : std::optional<platform::Value>(history);
    const auto& informations = platform::member(data, "tolvoInformation");
    if (informations.is_object()) {
        for (const auto& [type, value] : informations.items()) {
            if (supportsType(type, value)) _informations.insert_or_assign(type, value);
        }
    }
}

bool TolvoUser::supportsType(const std::string& type, const platform::Value& value)
{
    if (type != INFORMATION_TYPE_POINT_EXPIRATION) return false;
    // Null is a supported value, so a stored information can itself be null; hasTolvoInformation()
    // tells that apart from nothing stored, which getTolvoInformation() cannot.
    if (value.is_null()) return true;
    return platform::member(value, "copy").is_string() && platform::member(value, "button").is_string();
}

void TolvoUser::setTolvoBalance(std::int64_t balance)
{
    if (balance == _balance) return;
    _balance = balance;
    dispatchEventWith(EVENT_BALANCE_CHANGE, false, balance);
}

void TolvoUser::setTolvoHistory(std::optional<platform::Value> history)
{
    _history = std::move(history);
    // Listeners receive a null value when the history was set to none.
    dispatchEventWith(EVENT_HISTORY_CHANGE, false, _history ? *_history : platform::Value());
}

bool TolvoUser::hasTolvoInformation(const std::string& type) const
{
    // The type is checked here without a value; the stored one passed the full check when it went
    // in.
    return supportsType(type) && _informations.count(type) > 0;
}

platform::Value TolvoUser::getTolvoInformation(const std::string& type) const
{
    auto it = _informations.find(type);
    return it == _informations.end() ? platform::Value() : it->second;
}

void TolvoUser::setTolvoInformation(const std::string& type, const platform::Value& value)
{
    if (!supportsType(type, value)) return;
    _informations.insert_or_assign(type, value);
    dispatchEventWith(EVENT_INFORMATION_CHANGE, false, type);
}

std::string TolvoUser::getFullQualifiedName() const
{
    std::string name;
    // The blank goes in only once some text is there, so skipped parts leave no gap: title "Dr.",
    // no first name and last name "Lee" give "Dr. Lee".
    for (const auto* part : {&title, &nameFirst, &nameLast}) {
        if (!*part || (*part)->empty()) continue;
        if (!name.empty()) name += ' ';
        name += **part;
    }
    return name.empty() ? "Anonymous" : name;
}

void TolvoUser::dispose()
{
    if (isDisposed()) return;
    _history.reset();
    _informations.clear();
    platform::EventDispatcher::dispose();
}

} // namespace app::tolvo
