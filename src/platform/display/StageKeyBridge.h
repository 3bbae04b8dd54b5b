#pragma once

#include "platform/core/Disposable.h"
#include "platform/runtime/Runtime.h"

namespace platform::display {

class Stage;

// Brings the runtime's key presses to a display stage: the bridge is one
// key-down listener of the runtime, at the priority it is given, and sends
// each press to the stage as the event "keyDown" (data: platform::KeyEvent*,
// valid while the event is dispatched). So display code listens on the stage
// while the runtime still orders its own listeners by priority.
//
// A stage listener cancels the platform's reaction with preventDefault() on
// the key event. stopImmediatePropagation() on the stage event stops the
// press for every later listener, those of the stage and those of the
// runtime; stopPropagation() on either the stage event or the key event
// stops it for the runtime's later listeners only.
class StageKeyBridge : public Disposable {
public:
    static constexpr const char* EVENT_KEY_DOWN = "keyDown";

    // The stage and the runtime must outlive the bridge, or the bridge must
    // be disposed first.
    StageKeyBridge(Stage& stage, Runtime& runtime, int priority = 0);
    ~StageKeyBridge() override;

    // Leaves the runtime.
    void dispose() override;

private:
    void onKeyDown(KeyEvent& key);

    Stage& _stage;
    Disposable::Lifeline _stageLife;
    Runtime& _runtime;
    Disposable::Lifeline _runtimeLife;
    KeyListener _listener;
};

} // namespace platform::display
