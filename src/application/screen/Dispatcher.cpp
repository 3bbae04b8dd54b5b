/*
 * Drives the screen root from its first arrival on the stage through running and paused to
 * disposal. The constructor listens for that arrival, which subscribes to stage resizes and runs
 * _initialize() once; start(), resume() and stop() then go through two guarded steps that change
 * the state and announce it. The same state decides whether draw() does anything.
 */
#include "application/screen/Dispatcher.h"

#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/DisplayEngine.h"
#include "platform/display/Stage.h"

namespace application::screen {

Dispatcher::Dispatcher()
{
    _addedListener = platform::makeListener(platform::guarded(*this, [this](platform::Event& e) {
        if (e.target() == this) _onAdd();
    }));
    addEventListener(EVENT_ADDED_TO_STAGE, _addedListener);
}

Dispatcher::~Dispatcher() = default;

void Dispatcher::_onAdd()
{
    // Removed first, so a later return to the stage neither initialises again nor adds a second
    // resize subscription.
    removeEventListener(EVENT_ADDED_TO_STAGE, _addedListener);
    if (auto* s = stage()) {
        _stageSubscriptions.listen(*s, platform::display::Stage::EVENT_RESIZE, [this](platform::Event&) {
            draw();
            dispatchEventWith(EVENT_RESIZE);
        });
    }
    _initialize();
}

void Dispatcher::_initialize()
{
    if (auto* boot = core::Boot::instance(); boot && !boot->keepsStartupBackground()) boot->removeStartupBackground();
    dispatchEventWith(EVENT_INITIALIZED);
}

bool Dispatcher::_isDrawable() const
{
    return stage() != nullptr && _state == STATE_RUN;
}

bool Dispatcher::_isStartable() const
{
    return (stage() != nullptr && _state == STATE_IDLE) || _state == STATE_PAUSED;
}

bool Dispatcher::_isStopable() const
{
    return _state == STATE_RUN;
}

void Dispatcher::start()
{
    _enterRun();
}

void Dispatcher::resume()
{
    // Not start(): a subclass's start() is its own business.
    _enterRun();
}

void Dispatcher::stop()
{
    _enterPaused();
}

void Dispatcher::_enterRun()
{
    if (!_isStartable()) return;
    // Set before draw(), which does nothing unless the state is already running.
    _state = STATE_RUN;
    draw();
    dispatchEventWith(EVENT_RUN);
}

void Dispatcher::_enterPaused()
{
    if (!_isStopable()) return;
    _state = STATE_PAUSED;
    dispatchEventWith(EVENT_PAUSED);
}

void Dispatcher::draw()
{
    if (!_isDrawable()) return;
    auto* app = core::Application::instance();
    if (!app || !app->configuration() || !app->configuration()->debug) return;
    if (auto* engine = core::DisplayEngine::current()) engine->showStats();
}

void Dispatcher::dispose()
{
    // The second entry, made by removeFromParent(true) below, ends here, so the base disposal runs
    // once, from the first call.
    if (_inDisposalChain || isDisposed()) return;
    auto pin = lifeline().pin();
    _stageSubscriptions.clear();
    if (stage()) {
        _inDisposalChain = true;
        // Enters dispose() again; the flag stops the base there.
        removeFromParent(true);
    }
    // Covers a root that is off the stage, where the branch above did not set the flag.
    _inDisposalChain = true;
    platform::display::Sprite::dispose();
}

} // namespace application::screen
