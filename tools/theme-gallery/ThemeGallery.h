#pragma once

#include <memory>
#include <vector>

namespace platform::display {
class MovieClip;
class Sprite;
class Stage;
} // namespace platform::display

namespace platform::ui {
class Button;
class TextInput;
class ToggleGroup;
} // namespace platform::ui

namespace screen::theme {
class VelmoTheme;
class VelmoThemePickerList;
} // namespace screen::theme

namespace themegallery {

// A scene of every control the theme's factories make, in its states, every
// label style and the loader animation: for looking at the theme (headless
// as a picture, or in a window with the theme gallery tool). It is laid out
// in design pixels times the theme's scale, so a 2048 x 1536 stage shows the
// "hd" pictures at the same places. The theme must have completed; build()
// makes the scene the stage's root.
class ThemeGallery {
public:
    struct Parts {
        std::shared_ptr<platform::display::Sprite> root;
        // A blue button to hold down to show the pressed state.
        std::shared_ptr<platform::ui::Button> pressable;
        std::shared_ptr<screen::theme::VelmoThemePickerList> picker;
        std::shared_ptr<platform::ui::TextInput> presetInput;
        std::shared_ptr<platform::display::MovieClip> loader;
        // The radios' group (radios hold their group weakly).
        std::shared_ptr<platform::ui::ToggleGroup> radios;
    };

    static Parts build(screen::theme::VelmoTheme& theme, platform::display::Stage& stage);
};

} // namespace themegallery
