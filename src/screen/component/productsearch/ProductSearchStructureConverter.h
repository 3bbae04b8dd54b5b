#pragma once

#include "platform/core/Value.h"

namespace screen::component::productsearch {

// Orders a sector record for display: groups in record order, the children
// of each top-level group by `order` (those without last), the items of a
// layer by lower-cased name in the locale's order (except in a
// "showerdiameter" layer, which keeps data order). Ties keep data order.
class ProductSearchStructureConverter final {
public:
    ProductSearchStructureConverter() = delete;

    // The converted structure: `ident`, `type` and a `children` list of
    // groups; a group or layer as `id` (its key), `type`, `ident`, `name`
    // (name, else ident, else key), `order` and a `children` list; an item as
    // `id`, `type`, `status`, `sap`, `relation`, `ident`, `name` and `order`.
    // The record is not changed.
    static platform::Value convert(const platform::Value& record);
};

} // namespace screen::component::productsearch
