#pragma once

#include <memory>

namespace platform::display {
class Sprite;
class Stage;
} // namespace platform::display

namespace platform::ui {
class Button;
class Callout;
class List;
class PickerList;
class ScrollContainer;
class TextInput;
class ToggleGroup;
} // namespace platform::ui

namespace uigallery {

// A scene that shows every control of the component set in its states, with
// placeholder skins drawn on the spot: for looking at the set (headless as a
// picture, or in a window with the ui gallery tool). The scene needs a
// 1024 x 768 stage with a scheduler; build() makes it the stage's root.
class ComponentGallery {
public:
    struct Parts {
        std::shared_ptr<platform::display::Sprite> root;
        // The button to hold down to show the pressed state.
        std::shared_ptr<platform::ui::Button> pressable;
        std::shared_ptr<platform::ui::List> list;
        std::shared_ptr<platform::ui::PickerList> picker;
        std::shared_ptr<platform::ui::ScrollContainer> scroller;
        std::shared_ptr<platform::ui::TextInput> input;
        std::shared_ptr<platform::ui::Callout> callout;
        // The radios' group (radios hold their group weakly).
        std::shared_ptr<platform::ui::ToggleGroup> radios;
        // Opens a modal dialog over the gallery.
        std::shared_ptr<platform::ui::Button> dialogButton;
    };

    static Parts build(platform::display::Stage& stage);
    // The modal dialog the dialog button opens (also for the picture of it).
    static void openDialog(platform::display::Stage& stage);
};

} // namespace uigallery
