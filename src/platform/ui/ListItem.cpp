/*
 * Looks up an item's plain fields and its display objects by name.
 */
#include "platform/ui/ListItem.h"

namespace platform::ui {

std::string ListItem::text(std::string_view field) const
{
    const Value& v = member(fields, field);
    if (v.is_string()) return v.get<std::string>();
    // Strings are handled above because dump() would put quotes around them; here 12 gives 12 and
    // true gives true.
    if (v.is_number() || v.is_boolean()) return v.dump();
    return {};
}

std::shared_ptr<display::DisplayObject> ListItem::object(std::string_view name) const
{
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second;
}

} // namespace platform::ui
