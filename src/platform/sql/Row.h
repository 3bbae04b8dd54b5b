#pragma once

#include "platform/core/Value.h"
#include "platform/sql/SqlValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sql {

// One result row: its values by column index or by column name. The rows of
// one result share their list of column names.
class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values);

    std::size_t size() const { return _values.size(); }
    const std::vector<std::string>& columns() const { return *_columns; }
    bool has(std::string_view column) const;

    // std::out_of_range for an index past the last column or a name that no
    // column has. Names are compared exactly; with two columns of one name
    // the first counts.
    const SqlValue& at(std::size_t index) const;
    const SqlValue& at(std::string_view column) const;

    // The column's value as text (SqlValue::toText): a NULL is the empty text.
    std::string text(std::string_view column) const { return at(column).toText(); }

    // The row as a JSON object of column name to value, in column order.
    platform::Value toJson() const;

private:
    std::shared_ptr<const std::vector<std::string>> _columns;
    std::vector<SqlValue> _values;
};

} // namespace platform::sql
