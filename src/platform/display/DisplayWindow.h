#pragma once

#include "platform/core/Scheduler.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/Stage.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMouseEvent;
class QTouchEvent;

namespace platform::display {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One touch as the window reports it: the mouse is touch 0 (while its left
// button is down), the fingers of a touch screen count from 1.
struct TouchInput {
    TouchPhase phase;
    // In stage units (the stage's global space).
    QPointF position;
    int id;
};

using TouchSink = std::function<void(const TouchInput&)>;

// The top-level window that shows a stage: a canvas that draws the display
// list through OpenGL where the platform has it and through the raster
// engine otherwise, and above it a layer of native views (text editors, web
// and video views) placed at stage rectangles.
//
// The stage is drawn again at a display frame when something in it changed
// (and whenever the platform asks for it). When the runtime deactivates, the
// scheduler stops rendering (no frames, no redraws) until it activates again.
// Mouse and touch events go to the touch sink, in stage units.
//
// Needs a QApplication and a current Scheduler that outlives the window.
class DisplayWindow : public QWidget {
public:
    enum class Engine { Auto, OpenGL, Raster };

    struct Options {
        // The stage's size in stage units.
        int width = 1024;
        int height = 768;
        // Window pixels per stage unit: 0.5 shows a 2048 x 1536 stage in a
        // 1024 x 768 window.
        double viewScale = 1.0;
        Engine engine = Engine::Auto;
        bool stopRenderingOnDeactivate = true;
    };

    explicit DisplayWindow(Options options);
    DisplayWindow() : DisplayWindow(Options{}) {}
    ~DisplayWindow() override;

    const std::shared_ptr<Stage>& stage() const { return _stage; }
    bool usesOpenGL() const { return _openGL; }
    double viewScale() const { return _viewScale; }

    // Whether an OpenGL context can be made on this platform.
    static bool openGLAvailable();

    // Native views: the window takes the widget as a child above the display
    // list at a stage rectangle. A view not removed goes with the window;
    // removeNativeView hides it and deletes it later.
    void addNativeView(QWidget* view, const QRectF& stageRect);
    void setNativeViewRect(QWidget* view, const QRectF& stageRect);
    void removeNativeView(QWidget* view);
    bool hasNativeView(const QWidget* view) const;

    // Where touches go; none by default.
    void setTouchSink(TouchSink sink) { _touchSink = std::move(sink); }

    // The canvas widget the stage is drawn on.
    QWidget* canvas() const { return _canvas; }

    // Called by the canvas.
    void paintCanvas(QPainter& painter);
    bool routeInput(QEvent* event);

private:
    void fitToStage();
    QRect toWindow(const QRectF& stageRect) const;
    void deliver(TouchPhase phase, const QPointF& canvasPos, int id);

    std::shared_ptr<Stage> _stage;
    double _viewScale;
    bool _openGL = false;
    bool _stopOnDeactivate;
    QWidget* _canvas = nullptr;
    std::vector<std::pair<QWidget*, QRectF>> _views;
    TouchSink _touchSink;
    Scheduler* _scheduler = nullptr;
    TimerId _frameListener = 0;
    Subscriptions _subscriptions;
    bool _mouseDown = false;
};

} // namespace platform::display
