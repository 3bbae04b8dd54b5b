#pragma once

#include <string_view>

namespace screen::component::productsearch {

// The invariants of the sector-record reader over an arbitrary text, for
// replaying hostile inputs: reading, programme flags, reduction, relation
// lists and conversion never throw, and every condition the builder makes
// from the record's condition maps is statement text of quoted plain names,
// numeric literals, operators and one "?" per bound value.
class ProductSearchRecordCheck final {
public:
    ProductSearchRecordCheck() = delete;

    // Whether the invariants hold for `text`; a text that is no JSON object
    // holds them trivially.
    static bool check(std::string_view text);
    // Whether `sql` with `parameterCount` bound values has only the pieces
    // the condition builder writes.
    static bool isConditionText(std::string_view sql, std::size_t parameterCount);
};

} // namespace screen::component::productsearch
