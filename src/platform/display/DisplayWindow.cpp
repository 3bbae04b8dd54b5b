/*
 * Shows a stage in a fixed-size window through one child canvas, which hands its painting and
 * input back to the window. The view scale joins the two directions: painting multiplies stage
 * units by it, and input positions are divided by it before they reach the touch sink. A redraw
 * request from the stage marks the canvas for update, and the drawing happens when Qt next paints
 * it. Native views are siblings of the canvas, raised above it and placed again whenever the stage
 * is resized.
 */
#include "platform/display/DisplayWindow.h"

#include "platform/runtime/Runtime.h"
#include "platform/display/Renderer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace platform::display {

namespace {

class RasterCanvas : public QWidget {
public:
    RasterCanvas(DisplayWindow* window) : QWidget(window), _window(window)
    {
        // Tells Qt not to erase the widget before painting, which relies on the stage's drawing
        // covering the whole canvas.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_AcceptTouchEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        _window->paintCanvas(p);
    }
    // Events the window does not take must reach the base class: QWidget::event is what calls
    // paintEvent, so swallowing them would leave the canvas blank.
    bool event(QEvent* e) override { return _window->routeInput(e) || QWidget::event(e); }

private:
    DisplayWindow* _window;
};

class GlCanvas : public QOpenGLWidget {
public:
    GlCanvas(DisplayWindow* window) : QOpenGLWidget(window), _window(window)
    {
        // Without this attribute Qt sends the widget no touch events, only mouse events made up
        // from them.
        setAttribute(Qt::WA_AcceptTouchEvents);
    }

protected:
    void paintGL() override
    {
        // QOpenGLWidget has made its context current and bound its framebuffer before paintGL
        // runs, so this painter draws through OpenGL.
        QPainter p(this);
        _window->paintCanvas(p);
    }
    bool event(QEvent* e) override { return _window->routeInput(e) || QOpenGLWidget::event(e); }

private:
    DisplayWindow* _window;
};

} // namespace

bool DisplayWindow::openGLAvailable()
{
    const QString platform = QGuiApplication::platformName();
    // These platforms have no screen to show a GPU surface on.
    if (platform == "offscreen" || platform == "minimal") return false;
    // A throwaway context used as a probe; it is destroyed on return, and the canvas gets its own.
    QOpenGLContext context;
    return context.create();
}

// A scale of zero or less becomes 1, because deliver() divides by it. The canvas has to be created
// before fitToStage(), which sets its geometry.
DisplayWindow::DisplayWindow(Options o)
    : _stage(std::make_shared<Stage>(o.width, o.height)), _viewScale(o.viewScale > 0 ? o.viewScale : 1.0),
      _stopOnDeactivate(o.stopRenderingOnDeactivate)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // An explicit OpenGL request skips the probe; Auto falls back to the raster canvas when the
    // probe fails.
    _openGL = o.engine == Engine::OpenGL || (o.engine == Engine::Auto && openGLAvailable());
    if (_openGL) _canvas = new GlCanvas(this);
    else _canvas = new RasterCanvas(this);
    fitToStage();

    (void)Scheduler::current(); // redraws come at its frames
    // update() schedules a paint and Qt merges repeated calls, so many changes to the stage can
    // cost a single paint.
    _stage->setRedrawRequest([this] { _canvas->update(); });

    if (Runtime::hasCurrent()) {
        Runtime& runtime = Runtime::current();
        _subscriptions.listen(runtime, Runtime::EVENT_DEACTIVATE, [this](Event&) {
            if (_stopOnDeactivate && Scheduler::hasCurrent()) Scheduler::current().setRendering(false);
        });
        // Rendering is switched on whatever _stopOnDeactivate says; the option governs the
        // stopping alone.
        _subscriptions.listen(runtime, Runtime::EVENT_ACTIVATE, [this](Event&) {
            if (Scheduler::hasCurrent()) Scheduler::current().setRendering(true);
            _canvas->update();
        });
    }
    _subscriptions.listen(*_stage, Stage::EVENT_RESIZE, [this](Event&) { fitToStage(); });
}

DisplayWindow::~DisplayWindow()
{
    // The listeners and the redraw request capture this window, and the stage is shared and may be
    // held elsewhere, so both are cut before the canvas they use is deleted.
    _subscriptions.clear();
    _stage->setRedrawRequest({});
    // The canvas calls back into the window: it goes while the window is whole.
    delete _canvas;
    _canvas = nullptr;
    _stage->dispose();
}

// Halves round away from zero: a stage 1025 units wide at scale 0.5 gives 512.5, so a window 513
// pixels wide.
void DisplayWindow::fitToStage()
{
    const QSize size(static_cast<int>(std::lround(_stage->stageWidth() * _viewScale)),
                     static_cast<int>(std::lround(_stage->stageHeight() * _viewScale)));
    setFixedSize(size);
    _canvas->setGeometry(0, 0, size.width(), size.height());
    for (auto& [view, rect] : _views) view->setGeometry(toWindow(rect));
    _canvas->update();
}

// Rounds the edges, not the width and height, so that rectangles which touch on the stage also
// touch in the window. At scale 0.5, spans 0 to 3 and 3 to 6 become 0 to 2 and 2 to 3, with no gap
// or overlap. An inverted rectangle gets size zero.
QRect DisplayWindow::toWindow(const QRectF& r) const
{
    const int l = static_cast<int>(std::lround(r.left() * _viewScale));
    const int t = static_cast<int>(std::lround(r.top() * _viewScale));
    const int rr = static_cast<int>(std::lround(r.right() * _viewScale));
    const int b = static_cast<int>(std::lround(r.bottom() * _viewScale));
    return QRect(l, t, std::max(0, rr - l), std::max(0, b - t));
}

void DisplayWindow::addNativeView(QWidget* view, const QRectF& stageRect)
{
    if (!view) return;
    // Adding a view twice just moves it; a second entry would survive removeNativeView(), which
    // erases one.
    if (hasNativeView(view)) {
        setNativeViewRect(view, stageRect);
        return;
    }
    // setParent() hides a widget even if it was visible, hence the show() at the end.
    view->setParent(this);
    _views.emplace_back(view, stageRect);
    view->setGeometry(toWindow(stageRect));
    view->raise();
    view->show();
}

void DisplayWindow::setNativeViewRect(QWidget* view, const QRectF& stageRect)
{
    for (auto& [v, rect] : _views) {
        if (v == view) {
            rect = stageRect;
            v->setGeometry(toWindow(stageRect));
        }
    }
}

void DisplayWindow::removeNativeView(QWidget* view)
{
    auto it = std::find_if(_views.begin(), _views.end(), [view](const auto& e) { return e.first == view; });
    if (it == _views.end()) return;
    // The entry goes first, so a later resize cannot reach a view that is waiting to be deleted.
    // Deferred deletion also lets a view be removed from within its own event handler.
    _views.erase(it);
    view->hide();
    view->deleteLater();
}

bool DisplayWindow::hasNativeView(const QWidget* view) const
{
    return std::any_of(_views.begin(), _views.end(), [view](const auto& e) { return e.first == view; });
}

void DisplayWindow::paintCanvas(QPainter& painter)
{
    painter.scale(_viewScale, _viewScale);
    paintStage(*_stage, painter);
}

void DisplayWindow::deliver(TouchPhase phase, const QPointF& canvasPos, int id)
{
    if (!_touchSink) return;
    // The sink may replace itself or close the window; keep it for the call.
    TouchSink sink = _touchSink;
    // At scale 0.5, canvas point (100, 50) is stage point (200, 100).
    sink(TouchInput{phase, canvasPos / _viewScale, id});
}

// True means the event is used up and the canvas does not pass it to its base class. Mouse events
// are taken even when they produce no touch.
bool DisplayWindow::routeInput(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as this event in place of a press, so it has to
    // begin a touch as well.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Mouse events made up from touches: the touches were delivered.
        if (e->device() && e->device()->type() == QInputDevice::DeviceType::TouchScreen) return true;
        if (event->type() == QEvent::MouseMove) {
            // Hovering, or a drag whose press was not seen here, produces no touch.
            if (_mouseDown && (e->buttons() & Qt::LeftButton)) deliver(TouchPhase::Moved, e->position(), 0);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (_mouseDown && e->button() == Qt::LeftButton) {
                // Cleared before the sink runs, so anything the sink sets off already sees the
                // press as over.
                _mouseDown = false;
                deliver(TouchPhase::Ended, e->position(), 0);
            }
        } else if (e->button() == Qt::LeftButton && !_mouseDown) {
            _mouseDown = true;
            deliver(TouchPhase::Began, e->position(), 0);
        }
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* e = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& p : e->points()) {
            // Points are mapped from screen coordinates to the canvas, the space deliver()
            // expects.
            const QPointF at = _canvas->mapFromGlobal(p.globalPosition());
            switch (p.state()) {
            // Adding 1 keeps id 0 for the mouse: Qt's point 0 becomes touch 1.
            case QEventPoint::Pressed: deliver(TouchPhase::Began, at, p.id() + 1); break;
            case QEventPoint::Updated: deliver(TouchPhase::Moved, at, p.id() + 1); break;
            case QEventPoint::Released: deliver(TouchPhase::Ended, at, p.id() + 1); break;
            // Points that did not move in this update are skipped.
            default: break;
            }
        }
        event->accept();
        return true;
    }
    case QEvent::TouchCancel: {
        auto* e = static_cast<QTouchEvent*>(event);
        // Every point in the event is cancelled, whatever its own state.
        for (const QEventPoint& p : e->points())
            deliver(TouchPhase::Cancelled, _canvas->mapFromGlobal(p.globalPosition()), p.id() + 1);
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

} // namespace platform::display
