#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::sql {
class Connection;
}

namespace screen::component::productsearch {

// The sector records of the matrix table (groups of layers and checkboxes,
// layers of items, each item with its product condition and relations) and
// the rules over them: programme flags, programme reduction, relation lists
// and availability. Records are read in document order; item keys are
// compared as texts; a missing member counts as empty.
class ProductSearchMatrix final {
public:
    ProductSearchMatrix() = delete;

    static constexpr int PROGRAM_CURRENT = 1;
    static constexpr int PROGRAM_HISTORICAL = 2;
    static constexpr int PROGRAM_ALL = 3;
    static constexpr int FLAG_CURRENT = 1;
    static constexpr int FLAG_HISTORICAL = 2;

    // An item key as text: a text as it is, an integral number in decimal
    // ("5", never "5.0"), any other number in its shortest form, anything
    // else as its JSON text.
    static std::string keyText(const platform::Value& key);

    // The member's children object, or an empty object.
    static const platform::Value& children(const platform::Value& node);

    // Bit 1: an item (or checkbox) of status 1 exists; bit 2: one of status 2.
    static int availablePrograms(const platform::Value& record);

    // Drops what programme 1 or 2 does not show: checkboxes and items whose
    // status is neither 3 nor the programme, children left without items and
    // groups left without children. Programme 3 (or any other) keeps all.
    static void reduce(platform::Value& record, int program);

    // Replaces every item's relation object by one list for the programme:
    // "1" then "2" for programme 3, else the programme's own list.
    static void relationLists(platform::Value& record, int program);

    // The relation list of item `itemKey` of layer `layerKey` in the first
    // group whose layer holds that item; none when there is no such item.
    static const platform::Value* getRelation(const platform::Value& record, const std::string& layerKey,
                                              const std::string& itemKey);

    // The item keys that can still be chosen beside the choices of `options`
    // (layer key to list of item keys), over a record after relationLists.
    // None when no layer has a choice (everything is available). With two or
    // more chosen layers, each candidate is confirmed by one LIMIT 1 query
    // on `productsTable` (a plain name) of the open `connection`; a query the
    // engine refuses is thrown as platform::sql::SqlError.
    static std::optional<std::vector<std::string>> available(const platform::Value& record,
                                                             const platform::Value& options,
                                                             platform::sql::Connection& connection,
                                                             const std::string& productsTable);
};

} // namespace screen::component::productsearch
