#pragma once

#include "platform/display/Sprite.h"
#include "platform/runtime/Runtime.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::display {
class Quad;
}
namespace platform::ui {
class Button;
}

namespace screen::component::keyboard {

class SoftKeyboardInput;

// The app's own full-screen keyboard for loyalty codes: a black backdrop
// that takes every touch, the input line in the upper band and, at the
// bottom, the key area (digits, three rows of capital letters with the
// hyphen and the cursor keys, and CLOSE, OK, DEL) that slides in from below
// over 0.2 s. One keyboard serves the whole app; it is built the first time
// it is raised and kept, with its input line's text, until disposeAll().
//
// The keys edit nothing themselves: character keys send "key" (the
// character), LEFT, RIGHT, OK and DEL send "ctrl" ("left", "right", "ok",
// "del"); CLOSE closes. "open" follows the end of the slide-in, "close"
// (the line's text) the close. From "open" to the close the device's Back
// key is taken before every other key listener and closes the keyboard.
//
// The letter rows follow the app language at build time: QWERTZ for
// "deu", AZERTY for "fra", QWERTY otherwise. Key pictures are the theme's
// assets "<stem>-skin" (required), "-skin-down" and "-skin-disabled".
class SoftKeyboard final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_KEY = "key";
    static constexpr const char* EVENT_CTRL = "ctrl";
    static constexpr const char* EVENT_OPEN = "open";
    static constexpr const char* EVENT_CLOSE = "close";
    static constexpr const char* CTRL_LEFT = "left";
    static constexpr const char* CTRL_RIGHT = "right";
    static constexpr const char* CTRL_OK = "ok";
    static constexpr const char* CTRL_DEL = "del";
    static constexpr double SLIDE_SECONDS = 0.2;
    static constexpr const char* BACKGROUND = "keyboard-background";

    // Fails with std::logic_error "Singleton class" while a keyboard exists.
    SoftKeyboard();
    ~SoftKeyboard() override;

    // The one keyboard; makes a new, unbuilt one when there is none.
    static std::shared_ptr<SoftKeyboard> instance();
    static bool isSupported() { return true; }
    // Raises the keyboard with `text` in its line; when it is up already (or
    // sliding in) closes it instead. Answers the keyboard.
    static std::shared_ptr<SoftKeyboard> raise(const std::string& text);
    // Takes a raised keyboard off the stage and sends "close"; nothing
    // during the slide-in or while it is not up.
    static void close();
    static bool isRaised();
    static void disposeAll();
    // Whether the slide-in runs.
    static bool inTransition() { return _inTransition; }
    // The letter rows of a language (ISO 639-2), top to bottom, by key name.
    static std::vector<std::vector<std::string>> letterRows(const std::string& language);

    std::string getText() const;
    void setText(const std::string& text);
    // The key under its name (digit, capital letter, "HYPHEN", "left",
    // "right", "close", "ok", "del"), or none (also after disposal).
    std::shared_ptr<platform::ui::Button> getKeyObject(const std::string& name) const;

    const std::shared_ptr<SoftKeyboardInput>& input() const { return _input; }
    const std::shared_ptr<platform::display::Sprite>& keyArea() const { return _keyboard; }
    const std::shared_ptr<platform::display::Quad>& overlay() const { return _overlay; }
    // The key area's top when it rests (it places the input line and sizes
    // the background); the raised key area stands at round(230 x scale).
    double restingTop() const { return _restingTop; }

    // Stops the slide-in, takes the keyboard off the stage, clears the
    // transition flag and the instance, then disposes the tree.
    void dispose() override;

private:
    void build();
    std::shared_ptr<platform::ui::Button> makeKey(const std::string& stem, const std::string& name);
    // Lays keys out in a row from x; answers the row's width (advances less one gap).
    double layoutRow(const std::vector<std::string>& names, double x, double y, double gap,
                     platform::display::Sprite& into);
    void onKey(const std::string& name);
    void slideIn();
    void listenForBack(bool on);
    void onKeyDown(platform::KeyEvent& key);

    static std::shared_ptr<SoftKeyboard> _instance;
    static SoftKeyboard* _living;
    static bool _inTransition;

    std::shared_ptr<platform::display::Quad> _overlay;
    std::shared_ptr<SoftKeyboardInput> _input;
    std::shared_ptr<platform::display::Sprite> _keyboard;
    std::map<std::string, std::shared_ptr<platform::ui::Button>, std::less<>> _keys;
    std::string _language;
    double _restingTop = 0;
    bool _built = false;
    platform::KeyListener _backListener;
    platform::Listener _initListener;
};

} // namespace screen::component::keyboard
