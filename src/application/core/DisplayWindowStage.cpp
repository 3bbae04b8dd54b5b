/*
 * Lets the display window serve as a native stage: sizes are computed from the window at each
 * call, and an event filter turns its resize events into "resize".
 */
#include "application/core/DisplayWindowStage.h"

#include "platform/display/DisplayWindow.h"
#include "platform/display/TouchProcessor.h"

#include <QEvent>
#include <QObject>

#include <cmath>

namespace application::core {

class DisplayWindowStage::Filter : public QObject {
public:
    explicit Filter(DisplayWindowStage* owner) : _owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) _owner->dispatchEventWith(EVENT_RESIZE);
        // The base returns false, so the window still handles the event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    DisplayWindowStage* _owner;
};

// The initial value of _viewport calls stageWidth(), which reads _window, so _window must stay
// declared before it.
DisplayWindowStage::DisplayWindowStage(platform::display::DisplayWindow& window)
    : _window(window), _filter(std::make_unique<Filter>(this)), _viewport(0, 0, stageWidth(), stageHeight())
{
    _window.installEventFilter(_filter.get());
}

DisplayWindowStage::~DisplayWindowStage()
{
    _window.removeEventFilter(_filter.get());
}

double DisplayWindowStage::stageWidth() const
{
    // Whole units: the window's pixels are the stage size times the view
    // scale, rounded.
    return std::round(_window.width() / _window.viewScale());
}

double DisplayWindowStage::stageHeight() const
{
    // 1000 pixels at scale 1.5 are 666.67, given as 667.
    return std::round(_window.height() / _window.viewScale());
}

const std::shared_ptr<platform::display::Stage>& DisplayWindowStage::displayStage() const
{
    return _window.stage();
}

void DisplayWindowStage::connectTouches(platform::display::TouchProcessor& processor)
{
    processor.attachTo(_window);
}

} // namespace application::core
