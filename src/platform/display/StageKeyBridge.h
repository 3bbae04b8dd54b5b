#pragma once

#include "platform/core/Disposable.h"
#include "platform/runtime/Runtime.h"

namespace platform::display {

class Stage;

// Brings the runtime's key presses to a display stage: the bridge is one
// key-down listener of the runtime, at the priority it is given, and sends
// each press as the event "keyDown" (data: platform::KeyEvent*, valid while
// the event is dispatched) first to the stage's overlay layers, the top one
// first, and then to the stage itself. So what lies on top hears a key first
// (the pop-up layer before the screens beneath it), while the runtime still
// orders its own listeners by priority.
//
// A listener cancels the platform's reaction with preventDefault() on the
// key event. stopImmediatePropagation() on the "keyDown" event stops the
// press for every later listener: the rest of that layer's (or the stage's),
// the layers beneath, the stage and the runtime's later listeners.
// stopPropagation() on the "keyDown" event or on the key event lets the
// current layer's (or the stage's) other listeners hear it and stops it for
// everything after them.
//
// One bridge per stage: forStage() answers the stage's bridge over the
// current runtime and makes one on first use. Making a bridge for a stage
// that has one replaces that one (it is disposed), so no press reaches a
// stage twice.
class StageKeyBridge : public Disposable {
public:
    static constexpr const char* EVENT_KEY_DOWN = "keyDown";

    // The bridge of the stage over the current runtime: the one there is, or
    // else a new one at priority 0 that lives as long as the stage (or until
    // another runtime becomes current and is asked for). Null while no
    // runtime exists.
    static StageKeyBridge* forStage(Stage& stage);

    // The stage and the runtime must outlive the bridge, or the bridge must
    // be disposed first.
    StageKeyBridge(Stage& stage, Runtime& runtime, int priority = 0);
    ~StageKeyBridge() override;

    Runtime& runtime() const { return _runtime; }
    int priority() const { return _priority; }

    // Leaves the runtime.
    void dispose() override;

private:
    void onKeyDown(KeyEvent& key);

    Stage& _stage;
    Disposable::Lifeline _stageLife;
    Runtime& _runtime;
    Disposable::Lifeline _runtimeLife;
    int _priority;
    KeyListener _listener;
};

} // namespace platform::display
