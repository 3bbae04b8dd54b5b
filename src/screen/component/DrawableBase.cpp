/*
 * Delays a component's building until it reaches the stage, switches its start and stop state, and
 * stacks children vertically. The constructor only registers a stage listener, which checks the
 * sizes and calls _initialize() later, so that a subclass's override runs; a call from the
 * constructor would not reach it.
 */
#include "screen/component/DrawableBase.h"

#include <cmath>
#include <stdexcept>

namespace screen::component {

using platform::display::DisplayObject;

DrawableBase::DrawableBase(double width, double height, double scale)
    : elementWidth(width), elementHeight(height), scale(scale)
{
    _addedListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this) return;
        // Removed before the checks, so a component that fails them is not initialized by a later
        // arrival.
        removeEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
        if (std::isnan(elementWidth) && std::isnan(elementHeight))
            throw std::invalid_argument("Width and Height cannot be NaN");
        if (std::isnan(this->scale)) throw std::invalid_argument("Scale cannot be NaN");
        _initialize();
    });
    addEventListener(DisplayObject::EVENT_ADDED_TO_STAGE, _addedListener);
}

DrawableBase::~DrawableBase() = default;

void DrawableBase::start()
{
    if (!_isStartable()) return;
    _state = STATE_START;
}

void DrawableBase::stop()
{
    if (!_isStopable()) return;
    _state = STATE_STOP;
}

void DrawableBase::_flattenOnNextFrame(platform::display::Sprite* container)
{
    platform::display::Sprite* target = container ? container : this;
    // The lifeline is that of the container to flatten, which may be gone by the next frame.
    auto life = target->lifeline();
    nextFrame([life, target] {
        if (life.alive() && !target->isFlattened()) target->flatten();
    });
}

void DisplayObjectLayoutContainer::layout()
{
    if (_layout != LAYOUT_VERTICAL) return;
    double y = 0;
    for (const auto& child : children()) {
        child->setY(y);
        // Heights 20, 30 and 10 give y 0, 20 and 50, and a content height of 60.
        y += child->height();
    }
    _contentHeight = y;
}

} // namespace screen::component
