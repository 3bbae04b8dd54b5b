/*
 * Keeps the sizes and viewport as plain values set by the caller, with resize() alone sending an
 * event.
 */
#include "application/core/NativeStage.h"

#include "platform/display/Stage.h"

#include <stdexcept>

namespace application::core {

HeadlessNativeStage::HeadlessNativeStage(double width, double height)
    : _width(width), _height(height), _fullWidth(width), _fullHeight(height), _viewport(0, 0, width, height),
      _stage(std::make_shared<platform::display::Stage>(width, height))
{
}

HeadlessNativeStage::~HeadlessNativeStage()
{
    _stage->dispose();
}

void HeadlessNativeStage::setViewport(const QRectF& rect)
{
    // Throws before storing, so the previous viewport stays.
    if (_viewportFails) throw std::runtime_error("Viewport refused");
    _viewport = rect;
}

void HeadlessNativeStage::resize(double width, double height)
{
    // Both sizes are stored before the event, so that its listeners read the new ones.
    _width = width;
    _height = height;
    dispatchEventWith(EVENT_RESIZE);
}

void HeadlessNativeStage::setFullScreenSize(double width, double height)
{
    _fullWidth = width;
    _fullHeight = height;
}

} // namespace application::core
