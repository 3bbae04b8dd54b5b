#pragma once

#include <memory>

namespace platform::display {
class DisplayObject;
}

// What the keyboard's line and the trigger field share.
namespace screen::component::keyboard {

// The theme's UI scale, 1 without a theme.
double keyboardScale();
// The white text-input field ("textinput-white" at the definition scale)
// of that size, or none without the theme's texture.
std::shared_ptr<platform::display::DisplayObject> fieldBackground(double width, double height);

} // namespace screen::component::keyboard
