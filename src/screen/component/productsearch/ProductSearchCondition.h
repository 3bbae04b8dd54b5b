#pragma once

#include "platform/core/Value.h"
#include "platform/sql/SqlValue.h"

#include <optional>
#include <string>
#include <vector>

namespace screen::component::productsearch {

// A condition over the products table, made from a condition map of the
// matrix data: `sql` is the text after WHERE, `params` the values to bind in
// their order.
struct ProductSearchWhere {
    std::string sql;
    std::vector<platform::sql::SqlValue> params;
};

// Turns a condition map (column name, or "e:" + column name, to a list of
// values) into SQL. Only plain names reach the text, quoted; equality values
// are only ever bound; range chains ("1<$1<5") are written as numeric
// literals after a strict check. The filter panel and the result side use
// this one rule.
class ProductSearchCondition final {
public:
    ProductSearchCondition() = delete;

    // None for a map that is no object or has no key, a key without values,
    // a name that is not plain, a range part that is neither "$1" nor a
    // decimal number, a range value that is not a text of two or more parts.
    static std::optional<ProductSearchWhere> build(const platform::Value& conditionMap);

    // An optional minus sign, digits, an optional fraction of digits.
    static bool isDecimal(std::string_view text);
};

} // namespace screen::component::productsearch
