#pragma once

#include "platform/display/DisplayObject.h"

#include <memory>

namespace platform::ui {

class Control;

// A control's background skin: its bottom child, stretched over the whole
// control. The size the skin had when it was set is the size the control
// measures itself by; it stays when the skin is taken away.
class BackgroundSkin {
public:
    display::DisplayObject* get() const { return _skin.get(); }
    double naturalWidth() const { return _width; }
    double naturalHeight() const { return _height; }

    // Puts `skin` in place of the current one (removed from `owner` and
    // disposed) and marks the owner's skin invalid; nothing for the same skin.
    void set(Control& owner, std::shared_ptr<display::DisplayObject> skin);
    // Lays the skin over the owner, from (0, 0), width x height.
    void fill(double width, double height) const;

private:
    std::shared_ptr<display::DisplayObject> _skin;
    double _width = 0;
    double _height = 0;
};

} // namespace platform::ui
