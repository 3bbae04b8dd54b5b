/*
 * Runs one text through the same steps the product search takes with a sector record, once for
 * each of the programmes 1 to 3, and answers whether all of them held. Each condition map found on
 * the way, both alone and merged with the others, is built into statement text and scanned piece
 * by piece. The first exception or foreign piece ends the check with false.
 */
#include "screen/component/productsearch/ProductSearchRecordCheck.h"

#include "application/utils/Helper.h"
#include "platform/core/Value.h"
#include "platform/sql/SqlText.h"
#include "screen/component/productsearch/ProductSearchCondition.h"
#include "screen/component/productsearch/ProductSearchMatrix.h"
#include "screen/component/productsearch/ProductSearchStructureConverter.h"

#include <exception>
#include <string>
#include <vector>

namespace screen::component::productsearch {

using platform::Value;

namespace {

// A map the builder turns down counts as holding, because no statement text comes from it.
bool conditionHolds(const Value& map)
{
    const auto where = ProductSearchCondition::build(map);
    return !where || ProductSearchRecordCheck::isConditionText(where->sql, where->params.size());
}

} // namespace

// Scans left to right and consumes one piece per turn. "(`A407` = ?)" with one bound value passes:
// brackets, blanks and "=" are skipped, the quoted name is tested and one mark is counted.
bool ProductSearchRecordCheck::isConditionText(std::string_view sql, std::size_t parameterCount)
{
    std::size_t marks = 0;
    std::size_t n = 0;
    while (n < sql.size()) {
        const char c = sql[n];
        if (c == ' ' || c == '(' || c == ')' || c == '=' || c == '<') {
            ++n;
        } else if (c == '?') {
            ++marks;
            ++n;
        } else if (c == '`') {
            const std::size_t end = sql.find('`', n + 1);
            if (end == std::string_view::npos || !platform::sql::isPlainName(sql.substr(n + 1, end - n - 1))) return false;
            n = end + 1;
        } else {
            // A word runs to the next blank or bracket, so an operator written directly against a
            // number becomes part of the word.
            std::size_t end = sql.find_first_of(" ()", n);
            if (end == std::string_view::npos) end = sql.size();
            const std::string_view word = sql.substr(n, end - n);
            if (word != "AND" && word != "OR" && !ProductSearchCondition::isDecimal(word)) return false;
            n = end;
        }
    }
    return marks == parameterCount;
}

bool ProductSearchRecordCheck::check(std::string_view text)
{
    const auto parsed = platform::parseJson(text);
    if (!parsed || !parsed->is_object()) return true;
    try {
        const Value& sap = platform::member(*parsed, "sap");
        if (!conditionHolds(sap)) return false;
        for (int program = 1; program <= 3; ++program) {
            // Each programme starts from a fresh copy, so one reduction cannot affect the next.
            Value record = *parsed;
            (void)ProductSearchMatrix::availablePrograms(record);
            ProductSearchMatrix::reduce(record, program);
            ProductSearchMatrix::relationLists(record, program);
            (void)ProductSearchStructureConverter::convert(record);
            // Collects the sector's conditions and those of each item left after the reduction, to
            // test the combination as well as the single maps.
            Value merged = sap.is_object() ? sap : Value::object();
            for (const auto& [groupKey, group] : ProductSearchMatrix::children(record).items()) {
                for (const auto& [layerKey, layer] : ProductSearchMatrix::children(group).items()) {
                    for (const auto& [itemKey, item] : ProductSearchMatrix::children(layer).items()) {
                        const Value& itemSap = platform::member(item, "sap");
                        if (!conditionHolds(itemSap)) return false;
                        if (itemSap.is_object()) merged = application::utils::Helper::objectMerge(merged, itemSap);
                        (void)ProductSearchMatrix::getRelation(record, layerKey, itemKey);
                    }
                }
            }
            if (!conditionHolds(merged)) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace screen::component::productsearch
