#pragma once

#include "platform/display/Sprite.h"

#include <limits>
#include <string>

namespace screen::component {

// The base of sized display components that are not screens: a size and a
// UI scale as given (not rounded), a "start"/"stop" state switched once per
// change, and children built once in _initialize when the component first
// reaches the stage. That first arrival fails with "Width and Height cannot
// be NaN" when neither size is given and with "Scale cannot be NaN" without
// a scale; the error reaches the code that added the component.
class DrawableBase : public platform::display::Sprite {
public:
    static constexpr const char* STATE_START = "start";
    static constexpr const char* STATE_STOP = "stop";
    static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

    explicit DrawableBase(double width = NONE, double height = NONE, double scale = NONE);
    ~DrawableBase() override;

    double elementWidth;
    double elementHeight;
    double scale;

    const std::string& state() const { return _state; }
    virtual void draw() {}
    virtual void start();
    virtual void stop();

protected:
    virtual bool _isDrawable() const { return stage() != nullptr; }
    virtual bool _isStartable() const { return stage() != nullptr && _state != STATE_START; }
    virtual bool _isStopable() const { return _state != STATE_STOP; }
    virtual void _initialize() {}
    // At the next frame, once: flattens the container (or this component)
    // unless it is flattened already.
    virtual void _flattenOnNextFrame(platform::display::Sprite* container = nullptr);

    std::string _state = STATE_STOP;

private:
    platform::Listener _addedListener;
};

// A container that stacks its children one under another (layout
// "layout-vertical") and reports the height they take. Invisible children
// take their height like visible ones.
class DisplayObjectLayoutContainer final : public platform::display::Sprite {
public:
    static constexpr const char* LAYOUT_VERTICAL = "layout-vertical";

    void setLayout(std::string name) { _layout = std::move(name); }
    // The height of the last vertical layout; 0 before the first.
    double contentHeight() const { return _contentHeight; }
    // With "layout-vertical": child i at y = the heights of children 0..i-1
    // (x untouched); any other layout changes nothing.
    void layout();

private:
    std::string _layout;
    double _contentHeight = 0;
};

} // namespace screen::component
