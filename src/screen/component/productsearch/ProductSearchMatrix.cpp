/*
 * Works on sector records, JSON trees of groups, their children (layers or checkboxes) and the
 * items of layers. The programme flags are read from the full record, reduce() then cuts it down
 * to one programme, and relationLists() flattens the relations, which available() needs before it
 * can work out what still fits the current choices. available() narrows the candidates by relation
 * lists first and asks the products table last. The methods keep no state; the record passed in
 * carries the changes from one step to the next.
 */
#include "screen/component/productsearch/ProductSearchMatrix.h"

#include "application/utils/Helper.h"
#include "platform/sql/Connection.h"
#include "platform/sql/SqlText.h"
#include "screen/component/productsearch/ProductSearchCondition.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::component::productsearch {

using platform::Value;

namespace {

constexpr const char* TYPE_CHECKBOX = "checkbox";

// One shared static object, so functions that return a reference have something lasting to refer
// to when a member is missing.
const Value& emptyObject()
{
    static const Value empty = Value::object();
    return empty;
}

// A whole float counts as its integer, so 2.0 is 2, while 2.5, a text or a missing status gives 0.
// The bound keeps the float conversion inside the range of int. Status 0 matches no programme, so
// reduce() drops such an item or checkbox.
int statusOf(const Value& node)
{
    const Value& status = platform::member(node, "status");
    if (status.is_number_integer() || status.is_number_unsigned()) return int(status.get<std::int64_t>());
    if (status.is_number_float()) {
        const double value = status.get<double>();
        return value == std::floor(value) && std::abs(value) < 1e9 ? int(value) : 0;
    }
    return 0;
}

bool isCheckbox(const Value& child)
{
    const Value& type = platform::member(child, "type");
    return type.is_string() && type.get_ref<const std::string&>() == TYPE_CHECKBOX;
}

bool kept(int status, int program)
{
    return status == ProductSearchMatrix::PROGRAM_ALL || status == program;
}

bool contains(const std::vector<std::string>& list, const std::string& key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

void addOnce(std::vector<std::string>& list, const std::string& key)
{
    if (!contains(list, key)) list.push_back(key);
}

// Null or anything but an array gives an empty list, so the result of getRelation() can be passed
// in unchecked.
std::vector<std::string> keyList(const Value* list)
{
    std::vector<std::string> keys;
    if (list && list->is_array()) {
        for (const auto& key : *list) keys.push_back(ProductSearchMatrix::keyText(key));
    }
    return keys;
}

const Value& conditionOf(const Value& node)
{
    const Value& sap = platform::member(node, "sap");
    return sap.is_object() ? sap : emptyObject();
}

// Calls `visit(key, item)` for every item of every layer of every group, in
// record order.
template <typename Visit>
void eachItem(const Value& record, Visit visit)
{
    for (const auto& [groupKey, group] : ProductSearchMatrix::children(record).items()) {
        for (const auto& [childKey, child] : ProductSearchMatrix::children(group).items()) {
            for (const auto& [itemKey, item] : ProductSearchMatrix::children(child).items()) visit(itemKey, item);
        }
    }
}

struct Choice {
    std::string layer;
    std::string item;
    std::vector<std::string> relation;
};

} // namespace

// Strings are returned before dump() because dump() would put them in quotes. The limit of 1e15
// lies below 2^53, up to which a double holds whole numbers exactly, so 5.0 becomes "5" without
// loss; 2.5 goes to dump().
std::string ProductSearchMatrix::keyText(const Value& key)
{
    if (key.is_string()) return key.get<std::string>();
    if (key.is_number_integer()) return std::to_string(key.get<std::int64_t>());
    if (key.is_number_unsigned()) return std::to_string(key.get<std::uint64_t>());
    if (key.is_number_float()) {
        const double value = key.get<double>();
        if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15) {
            return std::to_string(static_cast<std::int64_t>(value));
        }
    }
    return key.dump();
}

const Value& ProductSearchMatrix::children(const Value& node)
{
    const Value& list = platform::member(node, "children");
    return list.is_object() ? list : emptyObject();
}

// A checkbox counts by its own status, any other child by those of its items. Status 3 sets
// neither bit, so items of status 1 and 3 give 1, and 1 with 2 gives 3. The walk stops once both
// bits are set, as nothing can change after that.
int ProductSearchMatrix::availablePrograms(const Value& record)
{
    int flags = 0;
    const auto count = [&flags](const Value& node) {
        const int status = statusOf(node);
        if (status == PROGRAM_CURRENT) flags |= FLAG_CURRENT;
        if (status == PROGRAM_HISTORICAL) flags |= FLAG_HISTORICAL;
    };
    for (const auto& [groupKey, group] : children(record).items()) {
        for (const auto& [childKey, child] : children(group).items()) {
            if (isCheckbox(child)) {
                count(child);
            } else {
                for (const auto& [itemKey, item] : children(child).items()) {
                    count(item);
                    if (flags == (FLAG_CURRENT | FLAG_HISTORICAL)) return flags;
                }
            }
            if (flags == (FLAG_CURRENT | FLAG_HISTORICAL)) return flags;
        }
    }
    return flags;
}

void ProductSearchMatrix::reduce(Value& record, int program)
{
    if (program != PROGRAM_CURRENT && program != PROGRAM_HISTORICAL) return;
    if (!record.is_object() || !record.contains("children") || !record["children"].is_object()) return;
    Value& groups = record["children"];
    std::vector<std::string> emptyGroups;
    for (auto& [groupKey, group] : groups.items()) {
        // Groups without a children object, and those already empty, are left in the record;
        // removal is for groups that this pass empties.
        if (!group.is_object() || !group.contains("children") || !group["children"].is_object()) continue;
        Value& groupChildren = group["children"];
        if (groupChildren.empty()) continue;
        // Checkboxes first, then every other child; the group goes as soon
        // as it is left without children.
        std::vector<std::string> drop;
        for (const auto& [childKey, child] : groupChildren.items()) {
            if (isCheckbox(child) && !kept(statusOf(child), program)) drop.push_back(childKey);
        }
        // Keys are gathered first and erased after the loop, since erasing from an object while
        // iterating over it invalidates the iterators.
        for (const auto& key : drop) groupChildren.erase(key);
        drop.clear();
        for (auto& [childKey, child] : groupChildren.items()) {
            if (isCheckbox(child)) continue;
            if (child.is_object() && child.contains("children") && child["children"].is_object()) {
                Value& items = child["children"];
                std::vector<std::string> gone;
                for (const auto& [itemKey, item] : items.items()) {
                    if (!kept(statusOf(item), program)) gone.push_back(itemKey);
                }
                for (const auto& key : gone) items.erase(key);
                if (items.empty()) drop.push_back(childKey);
            } else {
                // With no children object there is nothing to choose from, so the child goes just
                // as an emptied layer does.
                drop.push_back(childKey);
            }
        }
        for (const auto& key : drop) groupChildren.erase(key);
        if (groupChildren.empty()) emptyGroups.push_back(groupKey);
    }
    for (const auto& key : emptyGroups) groups.erase(key);
}

// A relation {"1": [4], "2": [7, 4]} becomes [4] for programme 1 and [4, 7, 4] for programme 3;
// repeats stay in. Run it once per record, because afterwards the relation is a list without those
// two members.
void ProductSearchMatrix::relationLists(Value& record, int program)
{
    if (!record.is_object() || !record.contains("children") || !record["children"].is_object()) return;
    for (auto& [groupKey, group] : record["children"].items()) {
        if (!group.is_object() || !group.contains("children") || !group["children"].is_object()) continue;
        for (auto& [childKey, child] : group["children"].items()) {
            if (!child.is_object() || !child.contains("children") || !child["children"].is_object()) continue;
            for (auto& [itemKey, item] : child["children"].items()) {
                if (!item.is_object()) continue;
                const Value& relation = platform::member(item, "relation");
                const auto listOf = [&relation](const char* key) {
                    const Value& list = platform::member(relation, key);
                    return list.is_array() ? list : Value::array();
                };
                Value list = Value::array();
                if (program == PROGRAM_CURRENT || program == PROGRAM_HISTORICAL) {
                    list = listOf(program == PROGRAM_CURRENT ? "1" : "2");
                } else {
                    list = listOf("1");
                    for (const auto& key : listOf("2")) list.push_back(key);
                }
                // `relation` refers into this member, so the list has to be complete before the
                // assignment replaces it.
                item["relation"] = std::move(list);
            }
        }
    }
}

// Returns a pointer and not a copy, so the record must stay unchanged while it is used.
const Value* ProductSearchMatrix::getRelation(const Value& record, const std::string& layerKey,
                                              const std::string& itemKey)
{
    for (const auto& [groupKey, group] : children(record).items()) {
        const Value& layer = platform::member(children(group), layerKey);
        const Value& item = platform::member(children(layer), itemKey);
        if (item.is_object()) return &platform::member(item, "relation");
    }
    return nullptr;
}

std::optional<std::vector<std::string>> ProductSearchMatrix::available(const Value& record, const Value& options,
                                                                       platform::sql::Connection& connection,
                                                                       const std::string& productsTable)
{
    if (!options.is_object() || options.empty()) return std::nullopt;

    // 1. The relation lists of the choices that have a non-empty one.
    std::vector<Choice> recorded;
    std::vector<std::string> chosen;
    for (const auto& [layerKey, items] : options.items()) {
        if (!items.is_array()) continue;
        for (const auto& key : items) {
            const std::string itemKey = keyText(key);
            // Kept as bare item keys without their layer. A choice with no relation list is noted
            // here but takes no part in the compatibility and intersection steps.
            addOnce(chosen, itemKey);
            auto relation = keyList(getRelation(record, layerKey, itemKey));
            if (!relation.empty()) recorded.push_back({layerKey, itemKey, std::move(relation)});
        }
    }

    std::vector<std::string> result;

    // 2. One chosen layer: its related items and every item of the layer.
    if (options.size() == 1) {
        const std::string& layerKey = options.begin().key();
        for (const auto& choice : recorded) {
            for (const auto& key : choice.relation) addOnce(result, key);
        }
        // The whole chosen layer is offered again so the choice can be switched: a choice of 1
        // related to 5 and 6, in a layer of 1 and 2, gives 5, 6, 1, 2.
        for (const auto& [groupKey, group] : children(record).items()) {
            for (const auto& [itemKey, item] : children(platform::member(children(group), layerKey)).items()) {
                addOnce(result, itemKey);
            }
        }
        return result;
    }

    // 3.1 Compatibility: a choice stays when every recorded choice of every
    // other layer lists it.
    for (std::size_t n = 0; n < recorded.size();) {
        // Removal takes effect at once. If item 1 is read first and is missing from the list of
        // item 5 in another layer, 1 is dropped, and 5 then has no rival left to fail against.
        // Choices already passed need no second look, since a removal only takes tests away.
        bool compatible = true;
        for (std::size_t m = 0; m < recorded.size() && compatible; ++m) {
            if (recorded[m].layer != recorded[n].layer && !contains(recorded[m].relation, recorded[n].item)) {
                compatible = false;
            }
        }
        if (compatible) {
            ++n;
        } else {
            recorded.erase(recorded.begin() + std::ptrdiff_t(n));
        }
    }

    // 3.2 Intersection of the recorded lists, 3.3 plus the choices themselves.
    for (const auto& choice : recorded) {
        // With choice 1 listing [5, 9] and choice 5 of another layer listing [1, 9], 9 is in both
        // lists, and the result becomes 9, 1, 5.
        for (const auto& key : choice.relation) {
            const bool inAll = std::all_of(recorded.begin(), recorded.end(),
                                           [&key](const Choice& other) { return contains(other.relation, key); });
            if (inAll) addOnce(result, key);
        }
    }
    for (const auto& choice : recorded) addOnce(result, choice.item);

    // 3.4 Confirmation of every candidate that is not chosen, over the
    // sector's condition merged with those of the chosen items.
    Value base = conditionOf(record);
    eachItem(record, [&](const std::string& key, const Value& item) {
        if (contains(chosen, key)) base = application::utils::Helper::objectMerge(base, conditionOf(item));
    });
    // A table name cannot be bound as a parameter, so it is quoted into the text.
    const std::string statement = "SELECT `id` FROM main." + platform::sql::quoteIdentifier(productsTable) + " WHERE ";
    std::vector<std::string> confirmed;
    for (const auto& candidate : result) {
        if (contains(chosen, candidate)) {
            confirmed.push_back(candidate);
            continue;
        }
        const Value* candidateItem = nullptr;
        eachItem(record, [&](const std::string& key, const Value& item) {
            if (key == candidate) candidateItem = &item;
        });
        // A related key without an item in the record has no condition to test and is kept.
        if (!candidateItem) {
            confirmed.push_back(candidate);
            continue;
        }
        Value map = base;
        // The candidate's values replace the base list for the same column: [2] over [1, 3] leaves
        // [2].
        for (const auto& [column, values] : conditionOf(*candidateItem).items()) map[column] = values;
        const auto where = ProductSearchCondition::build(map);
        // A map that yields no condition confirms the candidate without a query. One matching row
        // is enough, hence the limit.
        if (!where || !connection.query(statement + where->sql + " LIMIT 1", where->params, 1).empty()) {
            confirmed.push_back(candidate);
        }
    }
    return confirmed;
}

} // namespace screen::component::productsearch
