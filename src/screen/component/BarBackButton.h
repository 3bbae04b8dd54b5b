#pragma once

#include "platform/core/Disposable.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class Button;
}
namespace screen::navigator {
class ContextMenu;
class HorizontalScreenNavigator;
}

namespace screen::component {

// A template's own back button in the navigator's context-menu bar, under a
// fixed key, shown while its inner navigator's shown screen has a
// predecessor in the swipe order and hidden otherwise. The screen navigator
// disposes the bar's controls when another template covers this one, so a
// button the bar no longer holds is made and added anew before it shows;
// at disposal it is taken off the bar only while the bar still holds it.
class BarBackButton final {
public:
    using Bar = std::function<std::shared_ptr<navigator::ContextMenu>()>;

    BarBackButton(std::string key, double scale, Bar bar);
    BarBackButton(const BarBackButton&) = delete;
    BarBackButton& operator=(const BarBackButton&) = delete;

    // Shows or hides the button at every "change" of the navigator, whose
    // back() a tap calls; the listener lives as long as `owner`.
    void follow(navigator::HorizontalScreenNavigator& screens, const platform::Disposable& owner);

    void show();
    void hide();
    const std::shared_ptr<platform::ui::Button>& button() const { return _button; }
    void dispose();

private:
    std::string _key;
    double _scale;
    Bar _bar;
    std::function<void()> _back;
    std::shared_ptr<platform::ui::Button> _button;
};

} // namespace screen::component
