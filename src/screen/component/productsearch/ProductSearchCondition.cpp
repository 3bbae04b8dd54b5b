/*
 * Translates a condition map into a parameterised SQL condition, refusing the whole map at the
 * first part that breaks a rule. Keys are joined by AND and the values of a key by OR. Equality
 * values go into the parameter list in the order of their question marks, while range chains are
 * split, checked and written into the text. With quoting left out, {"w": [5, 7], "e:h":
 * ["1<$1<5"]} becomes "(w = ? OR w = ?) AND ((1 < h AND h < 5))" with 5 and 7 bound.
 */
#include "screen/component/productsearch/ProductSearchCondition.h"

#include "platform/sql/SqlText.h"

#include <stdexcept>

namespace screen::component::productsearch {

namespace sql = platform::sql;

namespace {

constexpr std::string_view RANGE_PREFIX = "e:";
constexpr std::string_view COLUMN_PLACEHOLDER = "$1";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Empty parts are kept: "1<" gives "1" and "", and the empty one is refused later because it is
// neither the placeholder nor a number.
std::vector<std::string_view> splitRange(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find('<', start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// One range chain as "(a < b AND b < c)", or none when a part breaks the rules.
std::optional<std::string> rangeTest(const platform::Value& value, const std::string& column)
{
    if (!value.is_string()) return std::nullopt;
    const auto parts = splitRange(value.get_ref<const std::string&>());
    if (parts.size() < 2) return std::nullopt;
    std::vector<std::string> operands;
    for (const auto part : parts) {
        if (part == COLUMN_PLACEHOLDER) {
            operands.push_back(column);
        } else if (ProductSearchCondition::isDecimal(part)) {
            operands.emplace_back(part);
        } else {
            return std::nullopt;
        }
    }
    std::string text = "(";
    // Neighbours are compared in pairs, so three operands give two tests and the middle one stands
    // in both.
    for (std::size_t n = 0; n + 1 < operands.size(); ++n) {
        if (n > 0) text += " AND ";
        text += operands[n] + " < " + operands[n + 1];
    }
    return text + ")";
}

} // namespace

// Refuses "-", ".5" and "5." for missing digits, and "1e5" for a character outside the form.
bool ProductSearchCondition::isDecimal(std::string_view text)
{
    std::size_t n = 0;
    if (n < text.size() && text[n] == '-') ++n;
    const std::size_t digits = n;
    while (n < text.size() && isDigit(text[n])) ++n;
    if (n == digits) return false;
    if (n < text.size() && text[n] == '.') {
        const std::size_t fraction = ++n;
        while (n < text.size() && isDigit(text[n])) ++n;
        if (n == fraction) return false;
    }
    return n == text.size();
}

std::optional<ProductSearchWhere> ProductSearchCondition::build(const platform::Value& conditionMap)
{
    if (!conditionMap.is_object() || conditionMap.empty()) return std::nullopt;
    ProductSearchWhere where;
    bool first = true;
    for (const auto& [key, values] : conditionMap.items()) {
        // An empty list would leave "()" in the text, which is no valid condition.
        if (!values.is_array() || values.empty()) return std::nullopt;
        const bool range = key.starts_with(RANGE_PREFIX);
        const std::string name = range ? key.substr(RANGE_PREFIX.size()) : key;
        if (!sql::isPlainName(name)) return std::nullopt;
        const std::string column = sql::quoteIdentifier(name);
        std::string clause = "(";
        for (std::size_t n = 0; n < values.size(); ++n) {
            if (n > 0) clause += " OR ";
            if (range) {
                const auto test = rangeTest(values[n], column);
                if (!test) return std::nullopt;
                clause += *test;
            } else {
                // A logic_error from the conversion refuses the whole map instead of reaching the
                // caller.
                try {
                    where.params.push_back(sql::SqlValue::fromJson(values[n]));
                } catch (const std::logic_error&) {
                    return std::nullopt;
                }
                clause += column + " = ?";
            }
        }
        clause += ")";
        if (!first) where.sql += " AND ";
        where.sql += clause;
        first = false;
    }
    return where;
}

} // namespace screen::component::productsearch
