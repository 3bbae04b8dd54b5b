/*
 * Builds the on-screen keyboard, slides it in and turns key presses into events. raise() puts the
 * shared instance on the app, where its first arrival on a stage runs build(); slideIn() then
 * moves the key area up and, at its end, sends "open" and starts listening for Back. A press goes
 * through onKey(), which dispatches it for the input line and other listeners to act on, or closes
 * the keyboard. The static _inTransition blocks close() while the slide runs, and _instance owns
 * the keyboard between raises, so only dispose() lets it go.
 */
#include "screen/component/keyboard/KeyboardField.h"
#include "screen/component/keyboard/SoftKeyboard.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/utils/ScaleUtil.h"
#include "platform/anim/Juggler.h"
#include "platform/anim/Tween.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "screen/ScreenMath.h"
#include "screen/component/keyboard/SoftKeyboardInput.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace screen::component::keyboard {

using application::utils::scaled;
using platform::anim::Juggler;
using platform::anim::Tween;
using platform::ui::Button;
using platform::ui::ButtonState;
using screen::theme::VelmoTheme;

std::shared_ptr<SoftKeyboard> SoftKeyboard::_instance;
// Points to the existing keyboard without owning it, whether or not instance() made it. The
// constructor tests it to refuse a second one.
SoftKeyboard* SoftKeyboard::_living = nullptr;
bool SoftKeyboard::_inTransition = false;

namespace {


std::vector<std::string> split(const char* letters)
{
    // Makes one key name per byte, so the letters must be plain ASCII: "ASD" gives "A", "S", "D".
    std::vector<std::string> keys;
    for (const char* c = letters; *c; ++c) keys.emplace_back(1, *c);
    return keys;
}

std::vector<std::string> withHyphen(const char* letters)
{
    auto keys = split(letters);
    // The word stands in for the sign because the name is also part of the picture's name,
    // "char-HYPHEN-skin"; onKey() turns it back into "-".
    keys.insert(keys.begin(), "HYPHEN");
    return keys;
}

} // namespace

SoftKeyboard::SoftKeyboard()
{
    // Throwing here leaves _living pointing at the first keyboard, since the destructor doesn't
    // run for an object whose constructor failed.
    if (_living) throw std::logic_error("Singleton class");
    _living = this;
    _initListener = platform::makeListener([this](platform::Event& e) {
        // An event from a child must not start the build, so only the keyboard's own arrival
        // counts.
        if (e.target() != this) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _initListener);
        build();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _initListener);
}

SoftKeyboard::~SoftKeyboard()
{
    // dispose() may have cleared _living already and a newer keyboard may have taken it, so only
    // the keyboard's own entry is removed.
    if (_living == this) _living = nullptr;
}

std::shared_ptr<SoftKeyboard> SoftKeyboard::instance()
{
    if (!_instance) {
        if (_living) {
            // Adopts a keyboard constructed directly instead of failing on a second one. It must
            // already be held by a shared_ptr for shared_from_this() to work.
            _instance = std::static_pointer_cast<SoftKeyboard>(_living->shared_from_this());
        } else {
            _instance = std::make_shared<SoftKeyboard>();
        }
    }
    return _instance;
}

std::vector<std::vector<std::string>> SoftKeyboard::letterRows(const std::string& language)
{
    // Each language gives exactly three rows, which build() relies on when it indexes rows 0 to 2.
    if (language == "deu") return {split("QWERTZUIOP"), split("ASDFGHJKL"), withHyphen("YXCVBNM")};
    if (language == "fra") return {split("AZERTYUIOP"), split("QSDFGHJKL"), withHyphen("WXCVBNM")};
    return {split("QWERTYUIOP"), split("ASDFGHJKL"), withHyphen("ZXCVBNM")};
}

std::shared_ptr<Button> SoftKeyboard::makeKey(const std::string& stem, const std::string& name)
{
    auto theme = VelmoTheme::current();
    auto normal = theme ? theme->getAsset(stem + "-skin") : nullptr;
    // This also covers a missing theme, so theme can be dereferenced from here on. The down and
    // disabled pictures are optional.
    if (!normal) throw std::runtime_error("The keyboard has no picture " + stem + "-skin");
    const double ds = theme->definitionScale();
    auto skin = [ds](const std::shared_ptr<platform::display::Texture>& texture) {
        auto image = std::make_shared<platform::display::Image>(texture);
        image->setScale(ds);
        return image;
    };
    auto key = std::make_shared<Button>();
    key->setDefaultSkin(skin(normal));
    if (auto down = theme->getAsset(stem + "-skin-down")) key->setSkin(ButtonState::Down, skin(down));
    if (auto disabled = theme->getAsset(stem + "-skin-disabled")) key->setSkin(ButtonState::Disabled, skin(disabled));
    // The size is set explicitly because layoutRow() reads explicitWidth() while the key is still
    // off the stage.
    key->setSize(normal->width() * ds, normal->height() * ds);
    key->addEventListener(Button::EVENT_TRIGGERED, platform::makeListener(platform::guarded(
                                                       *this, [this, name](platform::Event&) { onKey(name); })));
    _keys[name] = key;
    return key;
}

double SoftKeyboard::layoutRow(const std::vector<std::string>& names, double x, double y, double gap,
                               platform::display::Sprite& into)
{
    double advance = 0;
    for (const auto& name : names) {
        auto it = _keys.find(name);
        // A name without a key is skipped and leaves no gap in the row.
        if (it == _keys.end()) continue;
        auto& key = *it->second;
        key.setPosition(x + advance, y);
        into.addChild(it->second);
        // The key's own size: it is laid out before it reaches the stage.
        advance += std::floor(key.explicitWidth() + gap);
    }
    return advance - gap;
}

void SoftKeyboard::build()
{
    auto* onStage = stage();
    if (!onStage || _built) return;
    _built = true;
    const double W = onStage->stageWidth();
    const double H = onStage->stageHeight();
    const double s = keyboardScale();
    auto* kol = app::KolApp::instance();
    _language = kol ? kol->getLanguage() : VelmoTheme::appLanguage();

    // The backdrop goes in first so that it lies beneath the input line and the key area.
    _overlay = std::make_shared<platform::display::Quad>(W, H, 0x000000);
    addChild(_overlay);

    const double inputWidth = roundHalfUp(W * 0.375);
    const double inputHeight = scaled(74, s);
    _input = std::make_shared<SoftKeyboardInput>(*this);
    // The size must be set before addChild(), because the line reads it when it builds itself on
    // reaching the stage. It stays hidden until its place is known at the end.
    _input->inputWidth = inputWidth;
    _input->inputHeight = inputHeight;
    _input->setVisible(false);
    addChild(_input);

    _keyboard = std::make_shared<platform::display::Sprite>();
    addChild(_keyboard);
    // At least 1, so the rule along the top doesn't vanish at a small scale.
    const double lineHeight = std::max(1.0, double(scaled(1, s)));
    _keyboard->addChild(std::make_shared<platform::display::Quad>(W, lineHeight, 0x6A6A6A));

    // The keys, named as the key table names them.
    const std::vector<std::string> digits = split("1234567890");
    for (const auto& d : digits) makeKey("num-" + d, d);
    const auto rows = letterRows(_language);
    for (const auto& row : rows)
        for (const auto& name : row) makeKey("char-" + name, name);
    const std::vector<std::string> cursor{"left", "right"};
    const std::vector<std::string> controls{"close", "ok", "del"};
    for (const auto& name : cursor) makeKey(name == "left" ? "btn-LEFT" : "btn-RIGHT", name);
    for (const auto& name : controls) {
        std::string stem = name;
        // Only the picture's name is in capitals ("btn-CLOSE"); the key keeps its lower-case name,
        // which onKey() compares. The unsigned char keeps toupper() within its valid range.
        std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        makeKey("btn-" + stem, name);
    }

    // Digit row, centred (floor).
    auto digitRow = std::make_shared<platform::display::Sprite>();
    digitRow->setY(lineHeight + scaled(26, s));
    const double digitWidth = layoutRow(digits, 0, 0, std::floor(15 * s), *digitRow);
    digitRow->setX(std::floor((W - digitWidth) / 2));
    _keyboard->addChild(digitRow);

    // Letter block: rows left-aligned inside it, the block centred.
    auto block = std::make_shared<platform::display::Sprite>();
    block->setY(digitRow->y() + scaled(112, s));
    const double letterGap = std::floor(14 * s);
    const double rowStep = scaled(94, s);
    double blockWidth = layoutRow(rows[0], 0, 0, letterGap, *block);
    const double indent = scaled(50, s);
    // The block is as wide as its widest row, the second one counted with its indent. At scale 1
    // with keys 80 wide, the rows measure 10 x 94 - 14 = 926, 50 + 9 x 94 - 14 = 882 and, with the
    // cursor keys, 926; on a stage 1280 wide the block starts at 177.
    blockWidth = std::max(blockWidth, indent + layoutRow(rows[1], indent, rowStep, letterGap, *block));
    auto third = rows[2];
    third.insert(third.end(), cursor.begin(), cursor.end());
    blockWidth = std::max(blockWidth, layoutRow(third, 0, 2 * rowStep, letterGap, *block));
    block->setX(roundHalfUp((W - blockWidth) / 2));
    _keyboard->addChild(block);

    auto controlRow = std::make_shared<platform::display::Sprite>();
    controlRow->setY(block->y() + scaled(285, s));
    const double controlWidth = layoutRow(controls, 0, 0, letterGap, *controlRow);
    controlRow->setX(roundHalfUp((W - controlWidth) / 2));
    _keyboard->addChild(controlRow);

    const double areaHeight = controlRow->y() + controlRow->height();
    // At scale 1 the control row starts at 1 + 26 + 112 + 285 = 424; with keys 80 high on a stage
    // 1080 high, the top is 1080 - 504 - 26 = 550. The input line, 74 high, is then centred above
    // it at y 238.
    _restingTop = roundHalfUp(H - areaHeight - 26 * s);
    _keyboard->setY(_restingTop);

    auto theme = VelmoTheme::current();
    auto backgroundTexture = theme ? theme->getAsset(BACKGROUND) : nullptr;
    if (!backgroundTexture) throw std::runtime_error(std::string("The keyboard has no picture ") + BACKGROUND);
    auto background = std::make_shared<platform::display::Image>(backgroundTexture);
    background->setWidth(W);
    background->setHeight(std::ceil(W - _restingTop));
    // Index 0 puts the background beneath the keys although it is added last.
    _keyboard->addChildAt(background, 0);

    _input->setPosition(roundHalfUp((W - inputWidth) / 2), roundHalfUp((_restingTop - inputHeight) / 2));
    _input->setVisible(true);

    // The text is still empty here, so "I" starts disabled; the input line's rule enables it once
    // the text begins with "EC-" and the cursor is past that prefix.
    if (auto i = getKeyObject("I")) i->setEnabled(false);
}

std::shared_ptr<Button> SoftKeyboard::getKeyObject(const std::string& name) const
{
    auto it = _keys.find(name);
    return it == _keys.end() ? nullptr : it->second;
}

std::string SoftKeyboard::getText() const
{
    return _input ? _input->text() : std::string();
}

void SoftKeyboard::setText(const std::string& text)
{
    if (_input) _input->setText(text);
}

void SoftKeyboard::onKey(const std::string& name)
{
    // Pinned because a listener called below may dispose the keyboard.
    auto pin = lifeline().pin();
    if (name == "close") {
        // close() is static and acts on _instance, so a keyboard that isn't the shared one must
        // not close another.
        if (_instance.get() == this) close();
        return;
    }
    if (name == "left" || name == "right" || name == "ok" || name == "del") {
        dispatchEventWith(EVENT_CTRL, false, name);
        return;
    }
    dispatchEventWith(EVENT_KEY, false, name == "HYPHEN" ? std::string("-") : name);
}

std::shared_ptr<SoftKeyboard> SoftKeyboard::raise(const std::string& text)
{
    // During the slide-in close() returns at once, so a second call then changes nothing and only
    // answers the keyboard.
    if (_inTransition || isRaised()) {
        close();
        return _instance;
    }
    auto* app = application::core::Application::instance();
    auto keyboard = instance();
    if (!app || !app->stage()) return keyboard;
    keyboard->setVisible(false);
    // On the first raise this runs build(). The text has to follow it, since setText() drops its
    // argument while there is no input line.
    app->addChild(keyboard);
    if (!keyboard->_keyboard) return keyboard;
    // Hidden until the tween starts, so the keys don't show at their old place before sliding in.
    keyboard->_keyboard->setVisible(false);
    keyboard->setText(text);
    keyboard->setVisible(true);
    keyboard->slideIn();
    return keyboard;
}

void SoftKeyboard::slideIn()
{
    auto* onStage = stage();
    if (!onStage || !_keyboard) return;
    const double H = onStage->stageHeight();
    auto area = _keyboard;
    auto tween = Tween::create(*_keyboard, SLIDE_SECONDS, platform::anim::transitions::linear);
    tween->to("y", scaled(230, keyboardScale()));
    tween->onStart(platform::guarded(*this, [area, H] {
        _inTransition = true;
        // Starts just below the stage's bottom edge, on each raise anew.
        area->setY(H);
        area->setVisible(true);
    }));
    tween->onComplete(platform::guarded(*this, [this] {
        auto pin = lifeline().pin();
        dispatchEventWith(EVENT_OPEN);
        // A listener of "open" may dispose the keyboard; going on would register a Back listener
        // that dispose() could no longer remove. The flag is still set during the dispatch, so
        // close() called from such a listener does nothing.
        if (isDisposed()) return;
        listenForBack(true);
        _inTransition = false;
    }));
    Juggler::main().add(tween);
}

void SoftKeyboard::listenForBack(bool on)
{
    auto& runtime = platform::Runtime::current();
    if (!on) {
        if (_backListener) runtime.removeKeyDownListener(_backListener);
        _backListener.reset();
        return;
    }
    // The listener is made once and kept until listening stops, because removal needs the same
    // object.
    if (!_backListener)
        _backListener = platform::makeKeyListener(
            platform::guarded(*this, [this](platform::KeyEvent& key) { onKeyDown(key); }));
    runtime.addKeyDownListener(_backListener, std::numeric_limits<int>::max());
}

void SoftKeyboard::onKeyDown(platform::KeyEvent& key)
{
    if (key.key() != platform::Key::Back) return;
    // Back is consumed before closing so that it has no further effect; other keys pass untouched.
    key.stopPropagation();
    key.preventDefault();
    auto pin = lifeline().pin();
    close();
}

void SoftKeyboard::close()
{
    if (_inTransition || !_instance || !_instance->stage()) return;
    // This copy keeps the keyboard alive if a "close" listener calls disposeAll(), which gives up
    // _instance.
    auto keyboard = _instance;
    // Off the stage before the event, so listeners already see isRaised() as false. Passing false
    // keeps the tree for the next raise.
    keyboard->removeFromParent(false);
    keyboard->dispatchEventWith(EVENT_CLOSE, false, keyboard->getText());
    keyboard->listenForBack(false);
    _inTransition = false;
}

bool SoftKeyboard::isRaised()
{
    return _instance && _instance->stage() != nullptr;
}

void SoftKeyboard::disposeAll()
{
    if (_instance) _instance->dispose();
}

void SoftKeyboard::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    // A slide-in under way must neither move a disposed key area nor leave
    // an opaque keyboard over the app or the flag set.
    if (_keyboard) Juggler::main().removeTweens(_keyboard.get());
    _inTransition = false;
    // The runtime may already be gone when the app shuts down.
    if (platform::Runtime::hasCurrent()) listenForBack(false);
    if (parent()) removeFromParent(false);
    std::shared_ptr<SoftKeyboard> self;
    // Holds what may be the last reference until the end of this method, while the statics are
    // already free for a new keyboard.
    if (_instance.get() == this) self = std::move(_instance);
    _instance.reset();
    if (_living == this) _living = nullptr;
    _keys.clear();
    _keyboard.reset();
    _overlay.reset();
    _input.reset();
    Sprite::dispose();
}

} // namespace screen::component::keyboard
