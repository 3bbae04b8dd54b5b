#pragma once

#include "platform/core/Value.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform::display {
class DisplayObject;
}

namespace platform::ui {

// One data item of a list or picker list: named plain fields ("text",
// "enabled", "id", ...) and named display objects ("icon", "accessory").
// The display objects belong to whoever made the item; a renderer shows
// them while it shows the item and never disposes them.
struct ListItem {
    Value fields = Value::object();
    std::map<std::string, std::shared_ptr<display::DisplayObject>, std::less<>> objects;

    ListItem() = default;
    explicit ListItem(Value values) : fields(std::move(values)) {}

    // The field as text: a string as it is, a number or boolean written out,
    // anything else (or no such field) empty.
    std::string text(std::string_view field) const;
    // The display object of that name, or null.
    std::shared_ptr<display::DisplayObject> object(std::string_view name) const;
};

} // namespace platform::ui
