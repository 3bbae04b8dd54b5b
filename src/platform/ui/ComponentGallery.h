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

// A scene that shows every control of the component set in its states, with
// placeholder skins drawn on the spot: for looking at the set (headless as a
// picture, or in a window with the ui gallery tool). The scene needs a
// 1024 x 768 stage with a scheduler; build() makes it the stage's root.
class ComponentGallery {
public:
    struct Parts {
        std::shared_ptr<display::Sprite> root;
        // The button to hold down to show the pressed state.
        std::shared_ptr<Button> pressable;
        std::shared_ptr<List> list;
        std::shared_ptr<PickerList> picker;
        std::shared_ptr<ScrollContainer> scroller;
        std::shared_ptr<TextInput> input;
        std::shared_ptr<Callout> callout;
        // The radios' group (radios hold their group weakly).
        std::shared_ptr<ToggleGroup> radios;
        // Opens a modal dialog over the gallery.
        std::shared_ptr<Button> dialogButton;
    };

    static Parts build(display::Stage& stage);
    // The modal dialog the dialog button opens (also for the picture of it).
    static void openDialog(display::Stage& stage);
};

} // namespace platform::ui
