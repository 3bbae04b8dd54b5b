/*
 * Checks how a JSON filter map becomes the text of an SQL condition with its bound parameters.
 * Keys are joined with AND and the values of one key with OR. Equality values go into the
 * parameters, while range limits are written into the text itself, which is why only plain
 * decimals are accepted there. One unusable key or value makes the build return nothing for the
 * entire map.
 */
#include "screen/component/productsearch/ProductSearchCondition.h"

#include "platform/sql/SqlValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Value;
using platform::sql::SqlValue;
using screen::component::productsearch::ProductSearchCondition;

// Without sql the case expects a refusal, and params is then not compared. The name becomes part
// of the test's name, so it must be unique and made of letters and digits.
struct ConditionCase {
    const char* name;
    const char* map;
    std::optional<std::string> sql;
    std::vector<SqlValue> params;
};

class ProductSearchConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ProductSearchConditionTest, BuildsTextAndParametersOrNone)
{
    const auto& c = GetParam();
    const auto where = ProductSearchCondition::build(Value::parse(c.map));
    // Presence is compared first, so that neither optional is read while empty.
    ASSERT_EQ(where.has_value(), c.sql.has_value()) << c.map;
    if (!where) return;
    EXPECT_EQ(where->sql, *c.sql);
    // Order counts here, because each "?" takes the parameter at its own position.
    EXPECT_EQ(where->params, c.params);
}

// In the key "e:d" the column is the part after the colon. "1<$1<5" is split at "<", "$1" becomes
// the column, and neighbours are paired: 1 < `d` AND `d` < 5. Each range has its own parentheses
// inside those of the key, hence the double ones even for a single range.
INSTANTIATE_TEST_SUITE_P(
    Maps, ProductSearchConditionTest,
    ::testing::Values(
        ConditionCase{"OneValue", R"({"A426":["M"]})", "(`A426` = ?)", {"M"}},
        ConditionCase{"AlternativesAndKeysInMapOrder", R"({"z":["a","b"],"A":[5, 2.5]})",
                      "(`z` = ? OR `z` = ?) AND (`A` = ? OR `A` = ?)", {"a", "b", 5, 2.5}},
        ConditionCase{"ValuesOnlyBound", R"({"c":["x' OR 1=1 --"]})", "(`c` = ?)", {"x' OR 1=1 --"}},
        ConditionCase{"RangeBetween", R"({"e:d":["1<$1<5"]})", "((1 < `d` AND `d` < 5))", {}},
        ConditionCase{"RangeNegativeAndFraction", R"({"e:d":["$1<-2.75", "0.5<$1"]})",
                      "((`d` < -2.75) OR (0.5 < `d`))", {}},
        ConditionCase{"RangeBesideEquality", R"({"a":["1"],"e:d":["$1<3"],"b":["2"]})",
                      "(`a` = ?) AND ((`d` < 3)) AND (`b` = ?)", {"1", "2"}},
        ConditionCase{"EmptyMap", "{}", std::nullopt, {}},
        ConditionCase{"NoObject", "[1]", std::nullopt, {}},
        ConditionCase{"KeyWithoutValues", R"({"a":["1"],"b":[]})", std::nullopt, {}},
        ConditionCase{"ValuesNoList", R"({"a":"1"})", std::nullopt, {}},
        ConditionCase{"KeyNotPlain", R"({"bad-col":["x"]})", std::nullopt, {}},
        ConditionCase{"KeyWithQuote", R"({"a`b":["x"]})", std::nullopt, {}},
        ConditionCase{"RangeColumnNotPlain", R"({"e:a b":["1<$1"]})", std::nullopt, {}},
        ConditionCase{"RangeColumnEmpty", R"({"e:":["1<$1"]})", std::nullopt, {}},
        ConditionCase{"RangePartNoNumber", R"({"e:d":["1<$1<x"]})", std::nullopt, {}},
        ConditionCase{"RangePartInjection", R"({"e:d":["$1<1 OR 1=1"]})", std::nullopt, {}},
        ConditionCase{"RangePartExponent", R"({"e:d":["$1<1e3"]})", std::nullopt, {}},
        ConditionCase{"RangePartEmpty", R"({"e:d":["$1<"]})", std::nullopt, {}},
        ConditionCase{"RangeOnePart", R"({"e:d":["$1"]})", std::nullopt, {}},
        ConditionCase{"RangeNoText", R"({"e:d":[5]})", std::nullopt, {}},
        ConditionCase{"EqualityValueList", R"({"a":[["x"]]})", std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A minus sign is optional, and a point needs digits on both sides, so "-0.25" passes while ".5"
// and "1." do not. Spaces are refused, not trimmed.
TEST(ProductSearchConditionDecimal, AcceptsOnlyPlainDecimals)
{
    for (const char* yes : {"0", "-1", "12.5", "-0.25"}) EXPECT_TRUE(ProductSearchCondition::isDecimal(yes)) << yes;
    for (const char* no : {"", "-", "1.", ".5", "+1", "1e2", "0x10", " 1", "1 ", "1.2.3"}) {
        EXPECT_FALSE(ProductSearchCondition::isDecimal(no)) << no;
    }
}

} // namespace
