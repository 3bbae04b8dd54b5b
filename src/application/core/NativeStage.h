#pragma once

#include "platform/core/EventDispatcher.h"

#include <QRectF>

#include <memory>

namespace platform::display {
class Stage;
class TouchProcessor;
} // namespace platform::display

namespace application::core {

// The native side the entry object boots on: a surface (the window) with
// its size and resize events, the display list's stage that the display
// engine draws there, and the viewport through which the stage shows.
//
// The stage is the same at every boot: each boot's engine puts its root at
// the bottom of it and leaves it empty when it goes.
//
// Events: "resize" when the surface's size changes (a window sends its first
// one when it is shown).
class NativeStage : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_RESIZE = "resize";

    // The surface's size, in stage units.
    virtual double stageWidth() const = 0;
    virtual double stageHeight() const = 0;
    // The whole screen's size, in stage units.
    virtual double fullScreenWidth() const = 0;
    virtual double fullScreenHeight() const = 0;

    virtual const std::shared_ptr<platform::display::Stage>& displayStage() const = 0;

    // Where the stage shows on the surface. Setting it may fail by throwing;
    // the previous viewport then stays.
    virtual QRectF viewport() const = 0;
    virtual void setViewport(const QRectF& rect) = 0;

    // Sends the surface's touches (mouse and touch screen, in stage units)
    // to the processor from now on. A surface without touch input of its own
    // has nothing to send; whoever drives it feeds the processor directly.
    virtual void connectTouches(platform::display::TouchProcessor& processor) { (void)processor; }
};

// A native stage without a window, of a settable size: for tests and for
// rendering the display list to a picture.
class HeadlessNativeStage final : public NativeStage {
public:
    HeadlessNativeStage(double width, double height);
    ~HeadlessNativeStage() override;

    double stageWidth() const override { return _width; }
    double stageHeight() const override { return _height; }
    double fullScreenWidth() const override { return _fullWidth; }
    double fullScreenHeight() const override { return _fullHeight; }
    const std::shared_ptr<platform::display::Stage>& displayStage() const override { return _stage; }
    QRectF viewport() const override { return _viewport; }
    void setViewport(const QRectF& rect) override;

    // Changes the size and sends "resize".
    void resize(double width, double height);
    void setFullScreenSize(double width, double height);
    // Makes the next setViewport calls throw.
    void setViewportFails(bool fails) { _viewportFails = fails; }

private:
    double _width;
    double _height;
    double _fullWidth;
    double _fullHeight;
    QRectF _viewport;
    bool _viewportFails = false;
    std::shared_ptr<platform::display::Stage> _stage;
};

} // namespace application::core
