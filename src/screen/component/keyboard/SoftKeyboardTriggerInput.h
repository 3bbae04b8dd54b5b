#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class TapGesture;
}
namespace platform::ui {
class Label;
}

namespace screen::component::keyboard {

// The field a screen lays out where a code is typed: it looks like a text
// input, raises the on-screen keyboard when tapped (or by setFocus) and
// takes the keyboard's text when it closes. A preset text shows until the
// first tap, which clears it for good.
//
// Events: "change" after a different text (a close with another text
// included); "enter" after the keyboard was closed with OK (after "change"
// when both come).
class SoftKeyboardTriggerInput final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr const char* EVENT_ENTER = "enter";
    static constexpr std::uint32_t TEXT_COLOUR = 0xB4B4B4;

    SoftKeyboardTriggerInput();
    ~SoftKeyboardTriggerInput() override;

    // Set before the field first reaches the stage.
    double inputWidth = 0;
    double inputHeight = 0;
    std::optional<std::string> defaultLabel;

    // The shown text; the preset while it shows.
    const std::string& text() const { return _text; }
    // A different text: shown, "change". An equal text sends nothing.
    void setText(const std::string& text);
    // On the stage: raises the keyboard as a tap does.
    void setFocus();

    const std::shared_ptr<platform::ui::Label>& label() const { return _customInput; }

    void dispose() override;

private:
    void build();
    void raiseSoftKeyboard();

    std::string _text;
    bool _presetShows = false;
    bool _built = false;
    bool _okPressed = false;
    std::shared_ptr<platform::ui::Label> _customInput;
    std::shared_ptr<platform::display::TapGesture> _customInputGesture;
    platform::Listener _initListener;
    platform::Listener _ctrlListener;
    platform::Subscriptions _keyboardSubscriptions;
};

} // namespace screen::component::keyboard
