#pragma once

#include <memory>

namespace platform::ui {
class Button;
class TextInput;
} // namespace platform::ui

namespace screen::theme {

// A preset button laid over a text input as its hint: it shows a text in the
// input's place until the user taps it (it hides, the input takes the focus)
// and comes back when the user leaves the input blank.
//
// The button joins the input's parent, just above the input and at its place
// and size, the first time the input reaches the stage. The first time the
// input leaves the stage the button is taken away and disposed, and from
// then on the input is a plain one. The state lives in the input's own
// listeners, so it goes with the input.
class PresetInput {
public:
    static void attach(const std::shared_ptr<platform::ui::TextInput>& input,
                       std::shared_ptr<platform::ui::Button> preset);
};

} // namespace screen::theme
