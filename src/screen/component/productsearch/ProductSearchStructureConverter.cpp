/*
 * Turns a raw sector record into a new tree of groups, layers and items in display order.
 * convert() works in two passes: convertMember() first copies each top-level member and,
 * recursively, its children into new nodes, and only then are lists sorted. The children of a
 * top-level group are sorted by their `order`; sortItems() then goes down from each of them and
 * sorts layers by name. Both sorts are stable, and the record is only read.
 */
#include "screen/component/productsearch/ProductSearchStructureConverter.h"

#include "screen/component/productsearch/ProductSearchMatrix.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>

namespace screen::component::productsearch {

using platform::Value;

namespace {

constexpr const char* IDENT_KEEP_ORDER = "showerdiameter";

bool isContainer(const Value& node)
{
    const Value& type = platform::member(node, "type");
    return type.is_string() && (type.get_ref<const std::string&>() == "group" || type.get_ref<const std::string&>() == "layer");
}

// A key that is there with a null value is copied as well; an absent one stays absent in the
// result.
void copyIfPresent(Value& to, const Value& from, const char* key)
{
    if (from.is_object() && from.contains(key)) to[key] = from[key];
}

// Only null moves on to the next choice, so an empty name is kept as it is.
Value displayName(const Value& node, const std::string& key)
{
    const Value& name = platform::member(node, "name");
    if (!name.is_null()) return name;
    const Value& ident = platform::member(node, "ident");
    if (!ident.is_null()) return ident;
    return key;
}

Value convertMember(const std::string& key, const Value& node)
{
    Value out = Value::object();
    out["id"] = key;
    out["type"] = platform::member(node, "type");
    if (isContainer(node)) {
        copyIfPresent(out, node, "ident");
        out["name"] = displayName(node, key);
        copyIfPresent(out, node, "order");
        if (node.contains("children")) {
            Value list = Value::array();
            for (const auto& [childKey, child] : ProductSearchMatrix::children(node).items()) {
                if (child.is_object()) list.push_back(convertMember(childKey, child));
            }
            out["children"] = std::move(list);
        }
    } else {
        // These three are written even when the node lacks them, as null. Children under an item
        // are not carried over.
        out["status"] = platform::member(node, "status");
        out["sap"] = platform::member(node, "sap");
        out["relation"] = platform::member(node, "relation");
        copyIfPresent(out, node, "ident");
        out["name"] = displayName(node, key);
        copyIfPresent(out, node, "order");
    }
    return out;
}

std::optional<double> orderOf(const Value& node)
{
    const Value& order = platform::member(node, "order");
    if (order.is_number()) return order.get<double>();
    return std::nullopt;
}

QString lowerName(const Value& node)
{
    const Value& name = platform::member(node, "name");
    const QString text = name.is_string() ? QString::fromStdString(name.get<std::string>())
                                          : QString::fromStdString(ProductSearchMatrix::keyText(name));
    return QLocale().toLower(text);
}

void sortItems(Value& node)
{
    if (!node.contains("children") || !node["children"].is_array()) return;
    Value& list = node["children"];
    const Value& type = platform::member(node, "type");
    // A layer ends the descent: what lies below its items keeps data order, as do the items of a
    // layer whose ident is missing, empty or no string.
    if (type == "layer") {
        const Value& ident = platform::member(node, "ident");
        const bool byName = ident.is_string() && !ident.get_ref<const std::string&>().empty() &&
                            ident.get_ref<const std::string&>() != IDENT_KEEP_ORDER;
        if (byName) {
            QCollator collator{QLocale()};
            std::vector<std::pair<QString, Value>> items;
            // The lower-cased name is worked out once per item, before the item is moved. "Alpha"
            // and "alpha" compare equal and so keep their data order.
            for (auto& item : list) items.emplace_back(lowerName(item), std::move(item));
            std::stable_sort(items.begin(), items.end(), [&collator](const auto& a, const auto& b) {
                return collator.compare(a.first, b.first) < 0;
            });
            Value sorted = Value::array();
            for (auto& [name, item] : items) sorted.push_back(std::move(item));
            list = std::move(sorted);
        }
        return;
    }
    // The list of a nested group is not reordered; the calls only look for layers further down.
    for (auto& child : list) sortItems(child);
}

} // namespace

Value ProductSearchStructureConverter::convert(const Value& record)
{
    Value root = Value::object();
    root["ident"] = platform::member(record, "ident");
    root["type"] = platform::member(record, "type");
    Value groups = Value::array();
    for (const auto& [key, group] : ProductSearchMatrix::children(record).items()) {
        if (group.is_object()) groups.push_back(convertMember(key, group));
    }
    for (auto& group : groups) {
        // Reading a missing "children" through operator[] would add a null entry to the group, so
        // such groups are passed over.
        if (group["type"].is_null() || !group.contains("children")) continue;
        Value& list = group["children"];
        std::vector<Value> children(list.begin(), list.end());
        // Numbers come before missing orders: 2, none, 1 becomes 1, 2, none. Two children without
        // an order compare equal in both directions, as std::stable_sort needs.
        std::stable_sort(children.begin(), children.end(), [](const Value& a, const Value& b) {
            const auto left = orderOf(a);
            const auto right = orderOf(b);
            if (left && right) return *left < *right;
            return left.has_value() && !right.has_value();
        });
        list = Value::array();
        for (auto& child : children) {
            sortItems(child);
            list.push_back(std::move(child));
        }
    }
    root["children"] = std::move(groups);
    return root;
}

} // namespace screen::component::productsearch
