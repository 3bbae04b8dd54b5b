/*
 * Gives every screen its size and scale, its start and stop state, its ready flag and its key
 * handling. Size and scale are settled in the constructor from the arguments or from shared
 * defaults, which therefore have to be set before a screen that relies on them is made. Joining
 * the stage subscribes the screen to the stage's keys and, the first time, calls _initialize();
 * leaving it or being disposed drops the keys. Handlers run only while the state is "start".
 */
#include "application/screen/Screen.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/StageKeyBridge.h"

#include <cmath>
#include <utility>

namespace application::screen {

namespace {

struct Defaults {
    // Weak, so the default never keeps a stage alive; once the stage is gone a missing size
    // becomes 0.
    std::weak_ptr<const platform::display::Stage> stage;
    std::function<double()> themeScale;
};

Defaults& defaults()
{
    static Defaults d;
    return d;
}

double roundHalfUp(double v)
{
    // 2.5 becomes 3 and -2.5 becomes -2, where std::round would give -3.
    return std::floor(v + 0.5);
}

} // namespace

void Screen::setDefaultStage(std::weak_ptr<const platform::display::Stage> stage)
{
    defaults().stage = std::move(stage);
}

void Screen::setThemeScaleSource(std::function<double()> source)
{
    defaults().themeScale = std::move(source);
}

Screen::Screen(double width, double height, double scaleGiven)
{
    using platform::makeListener;
    using platform::display::DisplayObject;

    // The stage-add handler first, the one-time initialiser after it.
    _stageAddListener = makeListener([this](platform::Event&) { _onStageAdd(); });
    _stageAddInitListener = makeListener([this](platform::Event& e) {
        if (e.target() == this) _onStageAddInit();
    });
    _stageRemoveListener = makeListener([this](platform::Event&) { _onStageRemove(); });
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _stageAddListener);
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _stageAddInitListener);

    setScreenSize(width, height);

    if (!std::isnan(scaleGiven)) {
        _scale = scaleGiven;
    } else {
        const double theme = defaults().themeScale ? defaults().themeScale() : NONE;
        _scale = std::isnan(theme) ? 1.0 : theme;
    }
}

void Screen::setScreenSize(double width, double height)
{
    auto stage = defaults().stage.lock();
    // Each side is decided alone: with 480.5 and NaN on an 800 by 600 stage the size becomes 481
    // by 600.
    _screenWidth = std::isnan(width) ? (stage ? stage->stageWidth() : 0.0) : roundHalfUp(width);
    _screenHeight = std::isnan(height) ? (stage ? stage->stageHeight() : 0.0) : roundHalfUp(height);
}

void Screen::setScreenHeight(double height)
{
    _screenHeight = std::isnan(height) ? height : roundHalfUp(height);
}

Screen::~Screen()
{
    detachKeys();
}

void Screen::setDispatchesReadyState(bool dispatches)
{
    if (dispatches == _dispatchesReadyState) return;
    if (dispatches) {
        _isReady = false;
        // A one-shot listener of the screen's own: attached now, before any
        // owner listens, so it runs first.
        _readyListener = _readySubscription.listenOnce(*this, EVENT_READY, [this](platform::Event&) {
            // Emptied so that switching the flag off later does not try to remove a listener that
            // has already fired.
            _readyListener.reset();
            _isReady = true;
        });
        _dispatchesReadyState = true;
    } else {
        // _isReady keeps its value here: switched off before "ready" it stays false, so owners
        // have to test both flags together.
        _dispatchesReadyState = false;
        if (_readyListener) {
            _readySubscription.unlisten(*this, EVENT_READY, _readyListener);
            _readyListener.reset();
        }
    }
}

void Screen::start()
{
    if (!_isStartable()) return;
    _state = STATE_START;
    _firstStart = false;
}

void Screen::stop()
{
    if (!_isStopable()) return;
    _state = STATE_STOP;
}

void Screen::dispose()
{
    detachKeys();
    _readySubscription.clear();
    _readyListener.reset();
    Sprite::dispose();
}

void Screen::_onStageAdd()
{
    addEventListener(platform::display::DisplayObject::EVENT_REMOVED_FROM_STAGE, _stageRemoveListener);
    using platform::display::StageKeyBridge;
    platform::display::Stage* onStage = stage();
    if (!onStage) return;
    // The keys reach the stage through its bridge over the current runtime.
    StageKeyBridge::forStage(*onStage);
    // Attached again after the listeners that came meanwhile.
    detachKeys();
    _keySubscriptions.listen(*onStage, StageKeyBridge::EVENT_KEY_DOWN,
                             platform::guarded(*this, [this](platform::Event& e) {
                                 auto* const* key = e.dataAs<platform::KeyEvent*>();
                                 if (!key || !*key) return;
                                 _onStageKeyDown(**key);
                                 // A key this screen stopped reaches no other screen on the stage.
                                 if ((*key)->isPropagationStopped()) e.stopImmediatePropagation();
                             }));
}

void Screen::_onStageAddInit()
{
    // Removed before the hook runs, so being taken off and added again, even from inside
    // _initialize(), does not run it twice.
    removeEventListener(platform::display::DisplayObject::EVENT_ADDED_TO_STAGE, _stageAddInitListener);
    _initialize();
}

void Screen::_onStageRemove()
{
    removeEventListener(platform::display::DisplayObject::EVENT_REMOVED_FROM_STAGE, _stageRemoveListener);
    detachKeys();
}

void Screen::_onStageKeyDown(platform::KeyEvent& event)
{
    using platform::Key;
    // A stopped screen stays subscribed but ignores the keys and lets them pass on to the others.
    if (_state != STATE_START) return;
    if (_onBackButton && event.key() == Key::Back) {
        event.stopPropagation();
        event.preventDefault();
        // Called through a copy, since the handler may replace or clear _onBackButton while it
        // runs, which would destroy the function being executed.
        auto handler = _onBackButton;
        handler();
    }
    if (_onMenuButton && event.key() == Key::Menu) {
        event.preventDefault();
        // The event is not stopped here, so other listeners can still get the Menu key.
        auto handler = _onMenuButton;
        handler();
    }
    if (_onSearchButton && event.key() == Key::Search) {
        event.preventDefault();
        auto handler = _onSearchButton;
        handler();
    }
}

void Screen::detachKeys()
{
    _keySubscriptions.clear();
}

} // namespace application::screen
