#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace application::screen {

// Base of every full-area screen the navigator shows (every template).
//
// Adds to a plain container: its design size and UI scale, fixed at
// construction; a "start"/"stop" state with the guards subclasses test before
// they act; a hook that runs once, when the screen first reaches the stage;
// the "ready" protocol; and optional handlers for the device's Back, Menu and
// Search keys. The base draws nothing and lays nothing out: _initialize,
// draw, start and stop are for the subclasses to fill.
//
// Subclass pattern: _initialize builds the children (size and scale are known
// and the screen is on the stage); draw works only when _isDrawable(); an
// overriding start tests _isStartable() (and _isFirstStart() for first-time
// work), does its own starting, then calls Screen::start(); an overriding
// stop tests _isStopable(), does its own stopping, then calls Screen::stop().
//
// Ready protocol: a screen that must not be shown before its content is
// built sets dispatchesReadyState to true (normally in its constructor) and
// later sends "ready" on itself. From the moment the flag is set, isReady()
// is false until the first "ready" after it; the screen's own listener was
// attached first, so an owner's listener for the same "ready" already sees
// isReady() true. Owners that find dispatchesReadyState() true and isReady()
// false keep the screen hidden until its "ready". There is no time-out.
//
// Make screens with std::make_shared.
class Screen : public platform::display::Sprite {
public:
    static constexpr const char* STATE_START = "start";
    static constexpr const char* STATE_STOP = "stop";
    static constexpr const char* EVENT_READY = "ready";

    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

    // Where a screen made without a size or scale takes them from: the stage
    // of the display list, and the scale of the theme that the screen root
    // offers (NaN while it offers none). The application object sets both
    // once it has its stage and its screen root; unset, a missing size is 0
    // and a missing scale 1.
    static void setDefaultStage(std::weak_ptr<const platform::display::Stage> stage);
    static void setThemeScaleSource(std::function<double()> source);

    // A NaN width or height takes the stage's (unrounded); a given one is
    // rounded, halves upward. A NaN scale takes the theme's, else 1; any
    // given scale, 0 included, is kept.
    explicit Screen(double width = NONE, double height = NONE, double scale = NONE);
    ~Screen() override;

    double screenWidth() const { return _screenWidth; }
    double screenHeight() const { return _screenHeight; }
    double scale() const { return _scale; }
    // For owners that size a screen after it was made (the navigator sizes
    // the templates the factory built): as the constructor takes them, a NaN
    // side from the stage, a given one rounded.
    void setScreenSize(double width, double height);
    // The height alone, rounded; NaN stays NaN: a screen without a height of
    // its own, as tall as its content (a content page inside a slide).
    void setScreenHeight(double height);
    void setScreenScale(double scale) { _scale = scale; }
    // A free label; nothing here sets or reads it.
    std::string screenName;

    const std::string& state() const { return _state; }
    bool isReady() const { return _isReady; }
    bool dispatchesReadyState() const { return _dispatchesReadyState; }
    void setDispatchesReadyState(bool dispatches);

    // Layout; owners call it after adding the screen and on size changes.
    virtual void draw() {}
    // On the stage and not started: state "start", first start over.
    virtual void start();
    // Not stopped: state "stop". Works off the stage too.
    virtual void stop();

    void dispose() override;

protected:
    virtual bool _isFirstStart() const { return _firstStart; }
    virtual bool _isDrawable() const { return stage() != nullptr; }
    virtual bool _isStartable() const { return stage() != nullptr && _state != STATE_START; }
    virtual bool _isStopable() const { return _state != STATE_STOP; }
    // Runs once in the screen's life, when it first reaches the stage.
    virtual void _initialize() {}

    std::string _state = STATE_STOP;
    bool _isReady = true;
    bool _dispatchesReadyState = false;

    // Called on the device's keys while the screen is started and on the
    // stage (they come through the stage's key bridge, after the pop-ups).
    // Back also stops the key from reaching anyone else; all three cancel
    // the platform's own reaction to the key.
    std::function<void()> _onBackButton;
    std::function<void()> _onMenuButton;
    std::function<void()> _onSearchButton;

private:
    void _onStageAdd();
    void _onStageAddInit();
    void _onStageRemove();
    void _onStageKeyDown(platform::KeyEvent& event);
    void detachKeys();

    double _screenWidth;
    double _screenHeight;
    double _scale;
    bool _firstStart = true;
    platform::Listener _stageAddListener;
    platform::Listener _stageAddInitListener;
    platform::Listener _stageRemoveListener;
    platform::Listener _readyListener;
    platform::Subscriptions _readySubscription;
    // The stage's "keyDown" while on the stage.
    platform::Subscriptions _keySubscriptions;
};

} // namespace application::screen
