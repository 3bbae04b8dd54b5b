#pragma once

#include "application/core/NativeStage.h"

#include <memory>

namespace platform::display {
class DisplayWindow;
}

namespace application::core {

// The native stage of the desktop build: the display window. Its size is
// the window's in stage units, its "resize" the window's resize events
// (the first comes when it is shown). The window always shows the whole
// stage at its view scale, so the viewport is only recorded. Its mouse and
// touch-screen input reaches the stage through the touch processor the
// entry object connects.
class DisplayWindowStage final : public NativeStage {
public:
    // The window must outlive this object.
    explicit DisplayWindowStage(platform::display::DisplayWindow& window);
    ~DisplayWindowStage() override;

    double stageWidth() const override;
    double stageHeight() const override;
    double fullScreenWidth() const override { return stageWidth(); }
    double fullScreenHeight() const override { return stageHeight(); }
    const std::shared_ptr<platform::display::Stage>& displayStage() const override;
    QRectF viewport() const override { return _viewport; }
    void setViewport(const QRectF& rect) override { _viewport = rect; }
    // The processor becomes the window's touch sink.
    void connectTouches(platform::display::TouchProcessor& processor) override;
    // The window itself, for what lives in it besides the stage (native
    // views, the theme's window-wide settings).
    platform::display::DisplayWindow& window() const { return _window; }

private:
    class Filter;
    platform::display::DisplayWindow& _window;
    std::unique_ptr<Filter> _filter;
    QRectF _viewport;
};

} // namespace application::core
