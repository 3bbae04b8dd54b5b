#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"

#include <any>
#include <string>

namespace application::screen {

// Base of the screen root: the single child of the application object under
// which every screen, popup and splash of the app shows. It has a
// three-state life cycle ("idle", "run", "paused"), initialises itself once
// when it first reaches the stage (which removes the start-up picture unless
// the run configuration keeps it, then sends "initialized"), shows the
// engine's statistics while running when the configuration's debug is on,
// and removes itself from the display list exactly once when disposed.
//
// On every "resize" of the stage it runs draw() and then sends "resize".
class Dispatcher : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_INITIALIZED = "initialized";
    static constexpr const char* EVENT_RUN = "run";
    static constexpr const char* EVENT_PAUSED = "paused";
    // Defined, never sent.
    static constexpr const char* EVENT_READY = "ready";
    static constexpr const char* EVENT_RESIZE = "resize";

    static constexpr const char* STATE_IDLE = "idle";
    static constexpr const char* STATE_RUN = "run";
    static constexpr const char* STATE_PAUSED = "paused";
    // Defined, never entered.
    static constexpr const char* STATE_BUSY = "busy";

    Dispatcher();
    ~Dispatcher() override;

    // When startable: state "run", draw(), "run" sent.
    virtual void start();
    // The same steps as start(); subclasses that change start() keep this.
    virtual void resume();
    // When running: state "paused", "paused" sent.
    virtual void stop();
    // Shows the engine's statistics when drawable and debug is on.
    virtual void draw();

    // Once: removes the root from its parent with disposal, which enters
    // dispose() a second time (overrides see _isInDisposalChain() then and
    // must be safe to run twice), and releases its children and listeners.
    void dispose() override;

    const std::string& state() const { return _state; }

protected:
    // The life-cycle steps with their guards, for subclasses that change
    // start(), resume() or stop(). When startable: state "run", draw(),
    // "run" sent.
    void _enterRun();
    // When stopable: state "paused", "paused" sent.
    void _enterPaused();

    bool _isInDisposalChain() const { return _inDisposalChain; }
    // On the stage and running.
    virtual bool _isDrawable() const;
    // On the stage and idle, or paused (on the stage or not).
    virtual bool _isStartable() const;
    virtual bool _isStopable() const;
    // Once, when the root first reaches the stage. Overrides that wait for
    // something (the theme's assets) call the base when ready.
    virtual void _initialize();
    // The first addition to the stage.
    void _onAdd();

    // A slot for the theme; the base never reads it.
    std::any _theme;

private:
    std::string _state = STATE_IDLE;
    bool _inDisposalChain = false;
    platform::Listener _addedListener;
    platform::Subscriptions _stageSubscriptions;
};

} // namespace application::screen
