#pragma once

#include "platform/core/Event.h"
#include "platform/display/Sprite.h"

#include <limits>
#include <string>

namespace screen::tmpl::content {

// What the content blocks and the items inside them share: a "start"/"stop"
// state switched only from the other state, a build step that runs once,
// when the sprite first reaches the stage, and flattening on the next frame.
class TemplateBlockSprite : public platform::display::Sprite {
public:
    static constexpr const char* STATE_START = "start";
    static constexpr const char* STATE_STOP = "stop";
    static constexpr const char* EVENT_READY = "ready";
    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

    TemplateBlockSprite();
    ~TemplateBlockSprite() override;

    const std::string& state() const { return _state; }
    // When true, the sprite sends "ready" exactly once, when its content is
    // complete (or has failed), and its owner waits for it.
    bool dispatchesReadyState = false;

    // Does nothing here: blocks and items never lay themselves out again.
    virtual void draw() {}
    // On the stage and not started: "start". Not stopped: "stop".
    virtual void start();
    virtual void stop();

protected:
    virtual bool _isDrawable() const { return stage() != nullptr; }
    virtual bool _isStartable() const { return stage() != nullptr && _state != STATE_START; }
    virtual bool _isStopable() const { return _state != STATE_STOP; }
    // Runs once, at the first stage add (after _onFirstStageAdd's own work).
    virtual void _initialize() {}
    // On the next display frame flattens `container` (or this sprite) unless
    // it is flattened already. Nothing runs for a sprite disposed meanwhile.
    void _flattenOnNextFrame(platform::display::Sprite* container = nullptr);
    // Sends "ready" once; later calls do nothing.
    void _dispatchReady();

    std::string _state = STATE_STOP;

private:
    // The base's part of the first arrival; the block base makes its content
    // layer here.
    virtual void _onFirstStageAdd() { _initialize(); }

    platform::Listener _addedListener;
    bool _readySent = false;
};

} // namespace screen::tmpl::content
