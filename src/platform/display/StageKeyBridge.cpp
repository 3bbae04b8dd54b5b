#include "platform/display/StageKeyBridge.h"

#include "platform/display/Stage.h"

namespace platform::display {

StageKeyBridge::StageKeyBridge(Stage& stage, Runtime& runtime, int priority)
    : _stage(stage), _stageLife(stage.lifeline()), _runtime(runtime), _runtimeLife(runtime.lifeline())
{
    _listener = makeKeyListener([life = lifeline(), this](KeyEvent& key) {
        auto pin = life.pin();
        if (pin) onKeyDown(key);
    });
    _runtime.addKeyDownListener(_listener, priority);
}

StageKeyBridge::~StageKeyBridge()
{
    if (_listener && _runtimeLife.alive()) _runtime.removeKeyDownListener(_listener);
}

void StageKeyBridge::onKeyDown(KeyEvent& key)
{
    auto stagePin = _stageLife.pin();
    if (!stagePin) return;
    Event event(EVENT_KEY_DOWN, false, &key);
    _stage.dispatchEvent(event);
    if (event.isPropagationStopped()) key.stopPropagation();
}

void StageKeyBridge::dispose()
{
    if (isDisposed()) return;
    if (_listener && _runtimeLife.alive()) _runtime.removeKeyDownListener(_listener);
    _listener.reset();
    Disposable::dispose();
}

} // namespace platform::display
