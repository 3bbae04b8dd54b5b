#pragma once

#include "platform/core/Subscriptions.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Runtime.h"

#include <memory>
#include <optional>
#include <string>

namespace screen::popup {

class PopupBase;

// Whoever stacks full-screen popups: a connected popup that closes asks it
// to take exactly that popup off.
class PopupOwner {
public:
    virtual ~PopupOwner() = default;
    virtual void popPopup(PopupBase& leaving) = 0;
};

// The life cycle every popup shares: a "start"/"stop" state switched once per
// change, one-time building when it first reaches the stage (_initialize),
// draw() on every layout of its owner, close(), and the device's Back key.
//
// While on the stage the popup follows the stage's "keyDown" (through the
// stage's key bridge): Back closes it when _isCloseable() (started, visible
// and connected), and then the key is stopped for every later listener and
// its platform reaction (leaving the app) cancelled. Dialogs are never
// connected, so Back never closes one.
//
// Make popups with std::make_shared.
class PopupBase : public platform::display::Sprite {
public:
    static constexpr const char* STATE_START = "start";
    static constexpr const char* STATE_STOP = "stop";
    static constexpr const char* EVENT_CLOSE = "close";

    PopupBase();
    ~PopupBase() override;

    // A free label that nothing here reads.
    std::optional<std::string> popupName;
    // The root that stacked a full-screen popup; never set for dialogs.
    std::weak_ptr<PopupOwner> connected;
    // The header title of a full-screen popup, read once when it first
    // reaches the stage.
    std::optional<std::string> title;

    const std::string& state() const { return _state; }

    virtual void draw() {}
    virtual void start();
    virtual void stop();
    // When closeable or forced: "close" (when on the stage and listened
    // for), then the connected owner takes this popup off its stack.
    virtual void close(bool force = false);

    void dispose() override;

protected:
    virtual bool _isDrawable() const { return stage() != nullptr; }
    virtual bool _isStartable() const { return stage() != nullptr && _state != STATE_START; }
    virtual bool _isStopable() const { return _state != STATE_STOP; }
    virtual bool _isCloseable() const;
    // Once, when the popup first reaches the stage.
    virtual void _initialize() {}

    std::string _state = STATE_STOP;

private:
    void onStageAdd();
    void onStageRemove();
    void onKeyDown(platform::Event& event);

    platform::Listener _stageAddListener;
    platform::Listener _initListener;
    platform::Listener _stageRemoveListener;
    platform::Subscriptions _keySubscriptions;
};

} // namespace screen::popup
