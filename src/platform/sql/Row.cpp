/*
 * Finds values by position or by a linear search of the shared column names, where a name's index
 * is also its value's index, so a row needs a value for every name.
 */
#include "platform/sql/Row.h"

#include <stdexcept>

namespace platform::sql {

Row::Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values)
    : _columns(std::move(columns)), _values(std::move(values))
{
}

bool Row::has(std::string_view column) const
{
    for (const auto& name : *_columns)
        if (name == column) return true;
    return false;
}

const SqlValue& Row::at(std::size_t index) const
{
    if (index >= _values.size()) throw std::out_of_range("no result column " + std::to_string(index));
    return _values[index];
}

const SqlValue& Row::at(std::string_view column) const
{
    const auto& names = *_columns;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == column) return _values[i];
    throw std::out_of_range("no result column \"" + std::string(column) + "\"");
}

platform::Value Row::toJson() const
{
    platform::Value object = platform::Value::object();
    const auto& names = *_columns;
    // The first of two equal names wins, as in at(): columns id, name, id with 1, "a", 2 give id 1
    // and name "a".
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!object.contains(names[i])) object[names[i]] = _values[i].toJson();
    return object;
}

} // namespace platform::sql
