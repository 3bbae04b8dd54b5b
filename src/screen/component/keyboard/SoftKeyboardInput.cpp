#include "screen/component/keyboard/KeyboardField.h"
#include "screen/component/keyboard/SoftKeyboardInput.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/component/keyboard/SoftKeyboard.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace screen::component::keyboard {

using application::utils::scaled;
using screen::theme::VelmoTheme;

namespace {


std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    // Text of nothing but blanks gives an empty string.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

} // namespace

// The keyboard is kept as a plain pointer and not owned; dispose() clears it.
SoftKeyboardInput::SoftKeyboardInput(SoftKeyboard& keyboard) : _keyboard(&keyboard)
{
    _initListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _initListener);
        build();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _initListener);
}

SoftKeyboardInput::~SoftKeyboardInput() = default;

void SoftKeyboardInput::build()
{
    if (_built) return;
    _built = true;
    const double s = keyboardScale();
    auto theme = VelmoTheme::current();
    if (auto background = fieldBackground(inputWidth, inputHeight)) addChild(background);

    const double x = scaled(18, s);
    const double y = scaled(12, s);
    const double width = std::max(0.0, inputWidth - 2 * x);
    // The label is cut at its own edge: the line neither wraps nor scrolls.
    _clip = std::make_shared<platform::display::Sprite>();
    _clip->setClipRect(QRectF(x, 0, width, inputHeight));
    addChild(_clip);
    _customInput = std::make_shared<platform::ui::Label>();
    auto& properties = _customInput->textProperties();
    properties.textFormat.font = VelmoTheme::FONT_MONOSPACED;
    properties.textFormat.size = int(std::floor(40 * s));
    properties.textFormat.color = TEXT_COLOUR;
    properties.wordWrap = false;
    properties.embedFonts = true;
    _customInput->setPosition(x, y);
    _customInput->setSize(width, std::max(0.0, inputHeight - y));
    _customInput->setTouchable(false);
    // Text set before the build has waited in _text until now.
    _customInput->setText(_text);
    _clip->addChild(_customInput);

    const int cursorWidth = std::max(1, int(scaled(2, s)));
    const int cursorHeight = int(std::max(1.0, roundHalfUp((inputHeight - y) / 2)));
    _cursorOn = platform::display::Texture::filled(cursorWidth, cursorHeight, 0xFF000000u | CURSOR_COLOUR);
    _cursorOff = platform::display::Texture::filled(cursorWidth, cursorHeight, 0x00000000u);
    // An opaque and a fully transparent frame of the same size, played in a loop, make the cursor
    // blink.
    _customCursor = std::make_shared<platform::display::MovieClip>(
        std::vector<std::shared_ptr<platform::display::Texture>>{_cursorOn, _cursorOff}, 2);
    _customCursor->setLoop(true);
    _customCursor->setTouchable(false);
    _customCursor->setY(roundHalfUp(y + 10 * s));
    addChild(_customCursor);
    _customCursor->play();

    // Brings the cursor back within the text before anything inserts at it.
    _customCursorPosition = std::min(_customCursorPosition, _text.size());
    validateCursorPosition();

    auto rule = platform::guarded(*this, [this](platform::Event&) { applyIRule(); });
    // Subscribed last, so the rule can't run on a half-built line.
    _subscriptions.listen(*this, EVENT_CHANGE, rule);
    _subscriptions.listen(*this, EVENT_CURSOR_MOVE, rule);
    _subscriptions.listen(*_keyboard, SoftKeyboard::EVENT_KEY,
                          platform::guarded(*this, [this](platform::Event& e) { onKey(e); }));
    _subscriptions.listen(*_keyboard, SoftKeyboard::EVENT_CTRL,
                          platform::guarded(*this, [this](platform::Event& e) { onCtrl(e); }));
}

void SoftKeyboardInput::show()
{
    if (_customInput) _customInput->setText(_text);
}

void SoftKeyboardInput::setText(const std::string& text)
{
    // Equal text sends no "change" and leaves the cursor where it is.
    if (text == _text) return;
    _text = text;
    show();
    // New text puts the cursor at the start, not the end; refresh() moves it to the end. It is
    // reset before the event so that listeners see a position that fits the new text.
    _customCursorPosition = 0;
    validateCursorPosition();
    dispatchEventWith(EVENT_CHANGE);
}

void SoftKeyboardInput::refresh()
{
    if (!stage()) return;
    // Sends no event, so the rule for "I" doesn't run again for this move.
    _customCursorPosition = _text.size();
    validateCursorPosition();
}

double SoftKeyboardInput::getCursorPosition() const
{
    // NaN marks a line that isn't built or isn't on the stage. It equals nothing, not even itself,
    // so callers need std::isnan().
    if (!stage() || !_built) return std::numeric_limits<double>::quiet_NaN();
    return double(_customCursorPosition);
}

void SoftKeyboardInput::validateCursorPosition()
{
    if (!_customCursor || !_customInput) return;
    const double s = keyboardScale();
    // One fixed step per character works because the font is monospaced. At scale 1 with the label
    // at 18, position 3 gives 20 + 3 x 24 = 92.
    const double x = roundHalfUp(_customInput->x() + 2) + double(_customCursorPosition) * scaled(24, s);
    // Past the label's edge the cursor stays at that edge.
    const double edge = _customInput->x() + _customInput->explicitWidth() - _customCursor->width();
    // With a label 444 wide and a cursor 2 wide the edge is 460, so position 19 (476) is drawn
    // there while the index itself stays 19. The inner maximum covers a label narrower than the
    // cursor.
    _customCursor->setX(std::min(x, std::max(_customInput->x(), edge)));
}

void SoftKeyboardInput::cursorInsertChar(const std::string& character)
{
    // Only a single byte is taken, which keeps one cursor step equal to one character; empty or
    // longer data is ignored.
    if (character.size() != 1) return;
    _text.insert(_customCursorPosition, character);
    ++_customCursorPosition;
    show();
    validateCursorPosition();
    dispatchEventWith(EVENT_CHANGE);
}

void SoftKeyboardInput::cursorRemoveChar()
{
    if (_customCursorPosition == 0) return;
    // Removes the character before the cursor: "EC-1" at position 3 becomes "EC1" at position 2.
    _text.erase(_customCursorPosition - 1, 1);
    --_customCursorPosition;
    show();
    validateCursorPosition();
    dispatchEventWith(EVENT_CHANGE);
}

void SoftKeyboardInput::cursorLeft()
{
    if (_customCursorPosition == 0) return;
    --_customCursorPosition;
    validateCursorPosition();
    dispatchEventWith(EVENT_CURSOR_MOVE);
}

void SoftKeyboardInput::cursorRight()
{
    if (_customCursorPosition >= _text.size()) return;
    ++_customCursorPosition;
    validateCursorPosition();
    dispatchEventWith(EVENT_CURSOR_MOVE);
}

void SoftKeyboardInput::applyIRule()
{
    auto key = _keyboard ? _keyboard->getKeyObject("I") : nullptr;
    if (!key) return;
    // Disabled first, so each path that doesn't meet the conditions below leaves it off.
    key->setEnabled(false);
    const std::string t = trimmed(_text);
    const bool prefixed = t.size() >= 3 && t.compare(0, 3, "EC-") == 0;
    // The prefix is looked for in the trimmed text, but the cursor is counted in the full text.
    // For "EC-1" the key is off at position 2 and on at position 3.
    if (!_text.empty() && _customCursorPosition >= 3 && prefixed) key->setEnabled(true);
    const auto i = _text.find('I');
    if (!prefixed && i != std::string::npos) {
        // Worked on as a copy, because setText() ignores text equal to _text and would send no
        // "change".
        std::string without = _text;
        without.erase(i, 1);
        // Sends "change", which runs this rule again for the next I.
        setText(without);
        refresh();
    }
}

void SoftKeyboardInput::onKey(platform::Event& event)
{
    if (const auto* character = event.dataAs<std::string>()) cursorInsertChar(*character);
}

void SoftKeyboardInput::onCtrl(platform::Event& event)
{
    const auto* ctrl = event.dataAs<std::string>();
    // Data of another type is ignored. "ok" changes nothing here and is left to other listeners.
    if (!ctrl) return;
    if (*ctrl == SoftKeyboard::CTRL_DEL) {
        cursorRemoveChar();
    } else if (*ctrl == SoftKeyboard::CTRL_LEFT) {
        cursorLeft();
    } else if (*ctrl == SoftKeyboard::CTRL_RIGHT) {
        cursorRight();
    }
}

void SoftKeyboardInput::dispose()
{
    if (isDisposed()) return;
    // Cut off first, so no key event or rule reaches the parts being taken down.
    _subscriptions.clear();
    // The cursor goes before the two textures it draws.
    if (_customCursor) _customCursor->dispose();
    if (_cursorOn) _cursorOn->dispose();
    if (_cursorOff) _cursorOff->dispose();
    _customCursor.reset();
    _cursorOn.reset();
    _cursorOff.reset();
    if (_customInput) _customInput->dispose();
    _customInput.reset();
    _clip.reset();
    _keyboard = nullptr;
    Sprite::dispose();
}

} // namespace screen::component::keyboard
