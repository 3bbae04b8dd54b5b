/*
 * Shows a tappable label in place of a text input and fetches its text from the shared on-screen
 * keyboard. A tap or setFocus() leads to raiseSoftKeyboard(), which subscribes to the keyboard's
 * opening and then raises it with the current text. Once it is open, the field listens for OK and
 * for the closing, and the closing hands the typed text to setText(). _text is the one source of
 * what is shown; the label only mirrors it and does not exist until the field has reached the
 * stage.
 */
#include "screen/component/keyboard/KeyboardField.h"
#include "screen/component/keyboard/SoftKeyboardTriggerInput.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/GestureManager.h"
#include "platform/display/Stage.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Label.h"
#include "screen/component/keyboard/SoftKeyboard.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>

namespace screen::component::keyboard {

using application::utils::scaled;
using screen::theme::VelmoTheme;

namespace {


// Starts from fresh properties, so nothing of a format applied earlier, such as the preset's,
// survives.
void ownFormat(platform::ui::TextRendererProperties& properties, double s)
{
    properties = platform::ui::TextRendererProperties{};
    properties.textFormat.font = VelmoTheme::FONT_ARIAL;
    properties.textFormat.size = scaled(13, s);
    properties.textFormat.color = SoftKeyboardTriggerInput::TEXT_COLOUR;
    properties.textFormat.bold = true;
    properties.wordWrap = false;
    properties.embedFonts = false;
}

} // namespace

SoftKeyboardTriggerInput::SoftKeyboardTriggerInput()
{
    _initListener = platform::makeListener([this](platform::Event& e) {
        // Only the field's own arrival counts. The sizes and the preset are read in build(), so
        // they must be set by then.
        if (e.target() != this) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _initListener);
        build();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _initListener);
}

SoftKeyboardTriggerInput::~SoftKeyboardTriggerInput() = default;

void SoftKeyboardTriggerInput::build()
{
    if (_built) return;
    _built = true;
    const double s = keyboardScale();
    auto theme = VelmoTheme::current();
    if (auto background = fieldBackground(inputWidth, inputHeight)) addChild(background);
    const double x = scaled(10, s);
    const double y = scaled(12, s);
    _customInput = std::make_shared<platform::ui::Label>();
    ownFormat(_customInput->textProperties(), s);
    _customInput->setPosition(x, y);
    // The side margin is taken off twice, the top margin once: with x = 10 and y = 12, a 300 x 40
    // field gets a 280 x 28 label. A field smaller than its margins gives 0, not a negative size.
    _customInput->setSize(std::max(0.0, inputWidth - 2 * x), std::max(0.0, inputHeight - y));
    // The whole label takes the tap, also while it is empty.
    _customInput->setTouchable(true);
    _customInput->setMinTouchWidth(_customInput->explicitWidth());
    _customInput->setMinTouchHeight(_customInput->explicitHeight());
    if (defaultLabel) {
        // The flag tells the first raise that the shown text is a preset to be cleared.
        _presetShows = true;
        _text = *defaultLabel;
        if (theme)
            theme->applyNamedFormatOnProperties(_customInput->textProperties(), false, std::string("arial-bold-gray"));
    }
    _customInput->setText(_text);
    addChild(_customInput);

    if (platform::display::GestureManager::hasCurrent()) {
        _customInputGesture = std::make_shared<platform::display::TapGesture>(*_customInput);
        _customInputGesture->addEventListener(
            platform::display::Gesture::EVENT_RECOGNIZED,
            platform::makeListener(platform::guarded(*this, [this](platform::Event&) { raiseSoftKeyboard(); })));
    }
}

void SoftKeyboardTriggerInput::setText(const std::string& text)
{
    if (text == _text) return;
    _text = text;
    // A text set from outside replaces the preset, so the next raise must not wipe it.
    _presetShows = false;
    if (_customInput) _customInput->setText(_text);
    dispatchEventWith(EVENT_CHANGE);
}

void SoftKeyboardTriggerInput::setFocus()
{
    if (stage()) raiseSoftKeyboard();
}

void SoftKeyboardTriggerInput::raiseSoftKeyboard()
{
    if (SoftKeyboard::isRaised()) return;
    // Handlers that run inside raise() may dispose this field; the pin keeps the object alive for
    // the isDisposed() check after it.
    auto pin = lifeline().pin();
    auto keyboard = SoftKeyboard::instance();
    // Drops what an earlier round left behind, so that one closing is not handled twice.
    _keyboardSubscriptions.clear();
    // The stored handlers hold the keyboard weakly and so do not prolong its life.
    std::weak_ptr<SoftKeyboard> weak = keyboard;
    // Subscribed before raise(), so that an opening announced during that call is not missed.
    _keyboardSubscriptions.listenOnce(*keyboard, SoftKeyboard::EVENT_OPEN, platform::guarded(*this, [this, weak](platform::Event&) {
        auto source = weak.lock();
        if (!source) return;
        // Each opening starts without OK; otherwise an OK from the last round would send "enter"
        // again.
        _okPressed = false;
        _ctrlListener = _keyboardSubscriptions.listen(*source, SoftKeyboard::EVENT_CTRL,
                                                      platform::guarded(*this, [this](platform::Event& ctrl) {
                                                          const auto* name = ctrl.dataAs<std::string>();
                                                          if (!name || *name != SoftKeyboard::CTRL_OK) return;
                                                          // Set before close(), because the close handler
                                                          // reads it.
                                                          _okPressed = true;
                                                          SoftKeyboard::close();
                                                      }));
        _keyboardSubscriptions.listenOnce(*source, SoftKeyboard::EVENT_CLOSE,
                                          platform::guarded(*this, [this, weak](platform::Event& closed) {
                                              auto hold = lifeline().pin();
                                              if (auto k = weak.lock(); k && _ctrlListener)
                                                  _keyboardSubscriptions.unlisten(*k, SoftKeyboard::EVENT_CTRL,
                                                                                  _ctrlListener);
                                              _ctrlListener.reset();
                                              const auto* typed = closed.dataAs<std::string>();
                                              // A closing without a string counts as an empty
                                              // text.
                                              setText(typed ? *typed : std::string());
                                              // A "change" listener may have disposed the field;
                                              // "enter" is then not sent.
                                              if (isDisposed()) return;
                                              if (_okPressed) dispatchEventWith(EVENT_ENTER);
                                          }));
    }));
    // Compared by text: with the preset "CODE" and _text "CODE" the keyboard opens empty, with any
    // other text it opens with that text.
    const bool preset = defaultLabel && _text == *defaultLabel;
    SoftKeyboard::raise(preset ? std::string() : _text);
    if (isDisposed()) return;
    if (_presetShows) {
        // The preset goes for good with the first tap, without "change".
        _presetShows = false;
        // As _text is now empty, closing the keyboard with nothing typed is an equal text and
        // sends no "change".
        _text.clear();
        if (_customInput) {
            // The preset may wear the theme's gray format; the typed text needs the field's own.
            ownFormat(_customInput->textProperties(), keyboardScale());
            _customInput->setText(_text);
        }
    }
}

void SoftKeyboardTriggerInput::dispose()
{
    if (isDisposed()) return;
    // Cut first, so that a keyboard still open cannot report its closing to a disposed field.
    _keyboardSubscriptions.clear();
    if (_customInputGesture) _customInputGesture->dispose();
    _customInputGesture.reset();
    _customInput.reset();
    Sprite::dispose();
}

} // namespace screen::component::keyboard
