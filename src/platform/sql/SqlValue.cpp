/*
 * Converts values from JSON, to JSON and to text, and reads them as one kind. The readers probe
 * the variant with get_if, so a value of another kind falls through to an empty result instead of
 * throwing. fromJson is the strict side: it rejects what has no SQL counterpart.
 */
#include "platform/sql/SqlValue.h"

#include <charconv>
#include <cmath>

namespace platform::sql {

SqlValue SqlValue::fromJson(const platform::Value& value)
{
    switch (value.type()) {
    case platform::Value::value_t::null:
        return {};
    case platform::Value::value_t::boolean:
        return SqlValue(value.get<bool>() ? 1 : 0);
    case platform::Value::value_t::number_integer:
        return SqlValue(value.get<std::int64_t>());
    case platform::Value::value_t::number_unsigned:
        // The constructor throws std::out_of_range above INT64_MAX: 9223372036854775807 passes,
        // 9223372036854775808 does not.
        return SqlValue(value.get<std::uint64_t>());
    case platform::Value::value_t::number_float:
        return SqlValue(value.get<double>());
    case platform::Value::value_t::string:
        return SqlValue(value.get<std::string>());
    default:
        throw std::invalid_argument("a JSON " + std::string(value.type_name()) + " has no SQL value");
    }
}

std::optional<std::int64_t> SqlValue::integer() const
{
    if (auto* i = std::get_if<std::int64_t>(&_value)) return *i;
    return std::nullopt;
}

std::optional<double> SqlValue::number() const
{
    // Integers beyond 2^53 may be rounded here, since a double cannot hold them all.
    if (auto* i = std::get_if<std::int64_t>(&_value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&_value)) return *d;
    return std::nullopt;
}

const std::string& SqlValue::text() const
{
    // The result is a reference, so the empty case needs a string that outlives the call.
    static const std::string empty;
    if (auto* s = std::get_if<std::string>(&_value)) return *s;
    return empty;
}

std::string SqlValue::toText() const
{
    if (auto* s = std::get_if<std::string>(&_value)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&_value)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&_value)) {
        // SQLite stores no NaN; an infinite real is written as SQLite does.
        if (std::isinf(*d)) return *d > 0 ? "Inf" : "-Inf";
        char buffer[64];
        // The shortest form of a double takes at most 24 characters, so the buffer suffices. No
        // terminator is written; end marks where the text stops.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        std::string text(buffer, end);
        // A whole number keeps its ".0", as SQLite writes reals.
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        return text;
    }
    return {};
}

platform::Value SqlValue::toJson() const
{
    if (auto* s = std::get_if<std::string>(&_value)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&_value)) return *i;
    if (auto* d = std::get_if<double>(&_value)) return *d;
    return nullptr;
}

} // namespace platform::sql
