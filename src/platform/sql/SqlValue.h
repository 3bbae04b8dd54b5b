#pragma once

#include "platform/core/Value.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace platform::sql {

// One value going into a statement as a parameter or coming out of a row:
// null, integer, real or text. A blob column comes out as text holding its bytes.
//
// Integral C++ numbers are integers, so binding 5 compares as "5" against a
// text column and never as "5.0". A real whose value is a whole number is
// bound as an integer too (see Statement::bind); it still reads back as a real.
class SqlValue {
public:
    using Variant = std::variant<std::monostate, std::int64_t, double, std::string>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(std::nullopt_t) {}
    // A plain char is left out on purpose: 'a' is meant as text, not as 97.
    template <std::integral T>
        requires(!std::same_as<T, char>)
    SqlValue(T value)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (value > static_cast<T>(INT64_MAX)) throw std::out_of_range("integer too large for SQLite");
        }
        _value = static_cast<std::int64_t>(value);
    }
    template <std::floating_point T>
    SqlValue(T value) : _value(static_cast<double>(value))
    {
    }
    SqlValue(std::string value) : _value(std::move(value)) {}
    SqlValue(std::string_view value) : _value(std::string(value)) {}
    SqlValue(const char* value) : _value(std::string(value)) {}

    // A JSON scalar: null, a boolean (0 or 1), an integer, a real or a string.
    // Arrays and objects have no SQL value: std::invalid_argument.
    static SqlValue fromJson(const platform::Value& value);

    bool isNull() const { return std::holds_alternative<std::monostate>(_value); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(_value); }
    bool isReal() const { return std::holds_alternative<double>(_value); }
    bool isText() const { return std::holds_alternative<std::string>(_value); }

    // The integer; none for any other kind.
    std::optional<std::int64_t> integer() const;
    // An integer or a real as a real; none for null and text.
    std::optional<double> number() const;
    // The text as it is; empty for any other kind.
    const std::string& text() const;
    // The value written as text: null is empty, an integer in decimal (5 is
    // "5"), a real in its shortest exact form, a whole one with ".0" (5.0 is
    // "5.0", 12.5 is "12.5").
    std::string toText() const;
    // The value as JSON: null, integer, real or string.
    platform::Value toJson() const;

    const Variant& variant() const { return _value; }
    bool operator==(const SqlValue&) const = default;

private:
    Variant _value;
};

} // namespace platform::sql
