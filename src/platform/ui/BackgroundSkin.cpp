/*
 * Swaps a control's background child and stretches it, keeping the size it had before any
 * stretching.
 */
#include "platform/ui/BackgroundSkin.h"

#include "platform/ui/Control.h"

namespace platform::ui {

void BackgroundSkin::set(Control& owner, std::shared_ptr<display::DisplayObject> skin)
{
    if (skin == _skin) return;
    if (_skin) owner.removeChild(_skin.get(), true);
    _skin = std::move(skin);
    if (_skin) {
        // Read before fill() can stretch the new skin: one of 40 x 20 keeps that measure at any
        // control size.
        _width = _skin->width();
        _height = _skin->height();
        owner.addChildAt(_skin, 0);
    }
    owner.invalidate(Control::INVALIDATION_SKIN);
}

void BackgroundSkin::fill(double width, double height) const
{
    if (!_skin) return;
    _skin->setPosition(0, 0);
    _skin->setWidth(width);
    _skin->setHeight(height);
}

} // namespace platform::ui
