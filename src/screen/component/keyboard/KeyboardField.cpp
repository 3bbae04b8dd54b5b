/*
 * Gives the keyboard's parts the current theme's scale and field picture, looking the theme up
 * afresh on each call.
 */
#include "screen/component/keyboard/KeyboardField.h"

#include "platform/display/DisplayObject.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::component::keyboard {

using screen::theme::VelmoTheme;

double keyboardScale()
{
    auto theme = VelmoTheme::current();
    return theme ? theme->scale() : 1.0;
}

std::shared_ptr<platform::display::DisplayObject> fieldBackground(double width, double height)
{
    auto theme = VelmoTheme::current();
    const auto* field = theme ? theme->getTexture("textinput-white") : nullptr;
    // Callers must handle none: SoftKeyboardInput then simply has no background behind its text.
    if (!field) return nullptr;
    auto background = field->makeSkin(theme->definitionScale());
    background->setWidth(width);
    background->setHeight(height);
    return background;
}

} // namespace screen::component::keyboard
