/*
 * Tests two checks on product search data: check has to return true for each listed record text,
 * well formed or not, and isConditionText decides whether a condition is made of the permitted
 * pieces and has the given number of placeholders.
 */
#include "screen/component/productsearch/ProductSearchRecordCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using screen::component::productsearch::ProductSearchRecordCheck;

// Record texts that have hurt readers of this kind: wrong member types,
// hostile names and range parts, deep nesting, numbers as keys.
TEST(ProductSearchRecordCheck, HostileRecordTextsGiveAFilterOrNone)
{
    // Gives valid JSON, 201 objects deep: 200 opened children members around one empty object,
    // closed by 200 braces.
    std::string deep;
    for (int n = 0; n < 200; ++n) deep += R"({"children":)";
    deep += "{}";
    for (int n = 0; n < 200; ++n) deep += "}";
    const std::string texts[] = {
        "",
        "{bad",
        "[]",
        "null",
        R"({"children":[]})",
        R"({"children":{"g":[]}})",
        R"({"children":{"g":{"children":{"l":{"children":{"i":"x"}}}}}})",
        R"({"sap":{"a":["x"]},"children":{"g":{"type":"group","children":{"l":{"type":"layer","children":{
            "i":{"status":"1","sap":{"c` = 1 OR `d":["x"]},"relation":{"1":{"a":1},"2":"x"}}}}}}}})",
        R"({"sap":{"e:d":["$1<1; DROP TABLE products"],"e:x":["1<$1<2"]},"children":{}})",
        R"({"children":{"g":{"children":{"l":{"children":{"5":{"status":1.5,"sap":{"e:d":["-1.5<$1<1e9"]},"relation":{"1":[5,5.0,null,true,[1]]}}}}}}}})",
        R"({"children":{"g":{"children":{"l":{"order":"x","ident":7,"children":{"a":{"name":5},"b":{"name":null},"c":{}}}}}}})",
        R"({"sap":[],"children":{"g":{"type":"group","children":{"c":{"type":"checkbox","status":2}}}}})",
        R"({"children":{"g":{"children":{"l":{"children":{"i":{"status":18446744073709551615,"sap":{"a":[18446744073709551615]}}}}}}}})",
        deep,
    };
    for (const auto& text : texts) EXPECT_TRUE(ProductSearchRecordCheck::check(text)) << text;
}

TEST(ProductSearchRecordCheck, ConditionTextHasOnlyBuilderPieces)
{
    // The second argument counts the ? marks, so one mark with the count 2 is refused in the next
    // check. Range limits may stand as plain numbers, but a quoted literal, a column name with a
    // blank or text after the condition is refused.
    EXPECT_TRUE(ProductSearchRecordCheck::isConditionText("(`a` = ? OR `a` = ?) AND ((1 < `d` AND `d` < 2.5))", 2));
    EXPECT_FALSE(ProductSearchRecordCheck::isConditionText("(`a` = ?)", 2));
    EXPECT_FALSE(ProductSearchRecordCheck::isConditionText("(`a` = 'x')", 0));
    EXPECT_FALSE(ProductSearchRecordCheck::isConditionText("(`a b` = ?)", 1));
    EXPECT_FALSE(ProductSearchRecordCheck::isConditionText("(`a` = ?) ; DROP", 1));
}

} // namespace
