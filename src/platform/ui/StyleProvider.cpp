/*
 * Picks the styles for a control by its runtime class and its style names, and runs them on it.
 * The nameless style is only a fallback.
 */
#include "platform/ui/StyleProvider.h"

#include "platform/ui/Control.h"

namespace platform::ui {

StyleProvider& StyleProvider::global()
{
    static StyleProvider provider;
    return provider;
}

bool StyleProvider::applyStyles(Control& control) const
{
    // The reference yields the object's actual class, so the lookup matches the key setStyle()
    // made from that same class.
    const std::type_index type(typeid(control));
    bool applied = false;
    // Copies: a style may change the control's names or register styles.
    const std::vector<std::string> names = control.styleNames();
    for (const auto& name : names) {
        if (name.empty()) continue;
        auto it = _styles.find({type, name});
        if (it == _styles.end()) continue;
        auto style = it->second;
        style(control);
        applied = true;
    }
    if (applied) return true;
    // Reached also when the control has names but none is registered for its class.
    auto it = _styles.find({type, std::string()});
    if (it == _styles.end()) return false;
    auto style = it->second;
    style(control);
    return true;
}

} // namespace platform::ui
