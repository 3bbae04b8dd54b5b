#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace platform::ui {

class Control;

// The named styles of the app's look. A style is registered for an exact
// control class (a style for a base class does not reach its subclasses)
// and a style name, or with the empty name as the class's nameless style.
//
// A control is styled once, when it is first added to the stage (directly or
// inside a container that is added), after whatever its creator set before:
// every style registered for its class under one of its style names runs, in
// the order of its names; a control none of whose names has a style gets its
// class's nameless style, if there is one. A setting that a style makes
// therefore replaces one that the creator made before adding the control.
class StyleProvider {
public:
    // The provider every control is styled by.
    static StyleProvider& global();

    StyleProvider() = default;
    StyleProvider(const StyleProvider&) = delete;
    StyleProvider& operator=(const StyleProvider&) = delete;

    // Registers (or replaces) the style of class C under a name; the empty
    // name registers the nameless style.
    template <class C>
    void setStyle(const std::string& styleName, std::function<void(C&)> style)
    {
        auto key = std::make_pair(std::type_index(typeid(C)), styleName);
        if (!style) {
            _styles.erase(key);
            return;
        }
        _styles[key] = [style = std::move(style)](Control& c) { style(static_cast<C&>(c)); };
    }
    template <class C>
    void setDefaultStyle(std::function<void(C&)> style)
    {
        setStyle<C>(std::string(), std::move(style));
    }
    template <class C>
    bool hasStyle(const std::string& styleName = {}) const
    {
        return _styles.count({std::type_index(typeid(C)), styleName}) > 0;
    }

    void clear() { _styles.clear(); }

    // Runs the styles that match the control (see above); false when none did.
    bool applyStyles(Control& control) const;

private:
    std::map<std::pair<std::type_index, std::string>, std::function<void(Control&)>> _styles;
};

} // namespace platform::ui
