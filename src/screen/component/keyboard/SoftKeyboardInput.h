#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform::display {
class MovieClip;
class Texture;
} // namespace platform::display
namespace platform::ui {
class Label;
}

namespace screen::component::keyboard {

class SoftKeyboard;

// The keyboard's input line: the code in the monospaced face on a white
// field, with a blinking cursor (shown 0.5 s, hidden 0.5 s) whose place is
// computed from its position, one fixed step round(24 x scale) a
// character. It turns the keyboard's "key" and "ctrl" events into edits at
// the cursor, and admits the letter I only behind a leading "EC-" (the I
// key is enabled only with the cursor behind that prefix; a text that does
// not begin with it loses every I and gets its cursor at the end).
//
// A text wider than the label is cut at the label's right edge, and the
// cursor stops at that edge.
//
// Events: "change" after an insert, a delete or a different text;
// "evt-cursor" after LEFT or RIGHT moved the cursor.
class SoftKeyboardInput final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr const char* EVENT_CURSOR_MOVE = "evt-cursor";
    static constexpr std::uint32_t TEXT_COLOUR = 0x797979;
    static constexpr std::uint32_t CURSOR_COLOUR = 0x575757;

    explicit SoftKeyboardInput(SoftKeyboard& keyboard);
    ~SoftKeyboardInput() override;

    // Set by the keyboard before the line first reaches the stage.
    double inputWidth = 0;
    double inputHeight = 0;

    const std::string& text() const { return _text; }
    // A different text: shown, the cursor at 0, "change". An equal text
    // changes nothing.
    void setText(const std::string& text);
    // On the stage: the cursor at the end of the text.
    void refresh();
    // The cursor position while on the stage and built; NaN otherwise.
    double getCursorPosition() const;

    const std::shared_ptr<platform::ui::Label>& label() const { return _customInput; }
    const std::shared_ptr<platform::display::MovieClip>& cursor() const { return _customCursor; }

    void dispose() override;

private:
    void build();
    void cursorInsertChar(const std::string& character);
    void cursorRemoveChar();
    void cursorLeft();
    void cursorRight();
    void validateCursorPosition();
    void applyIRule();
    void show();
    void onKey(platform::Event& event);
    void onCtrl(platform::Event& event);

    SoftKeyboard* _keyboard;
    std::string _text;
    std::size_t _customCursorPosition = 0;
    bool _built = false;
    std::shared_ptr<platform::display::Sprite> _clip;
    std::shared_ptr<platform::ui::Label> _customInput;
    std::shared_ptr<platform::display::MovieClip> _customCursor;
    std::shared_ptr<platform::display::Texture> _cursorOn;
    std::shared_ptr<platform::display::Texture> _cursorOff;
    platform::Listener _initListener;
    platform::Subscriptions _subscriptions;
};

} // namespace screen::component::keyboard
