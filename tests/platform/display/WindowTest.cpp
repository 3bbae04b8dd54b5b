/*
 * Drives a DisplayWindow with synthetic Qt events and hand-stepped time, and checks how stage
 * units map to widget pixels, how input turns into TouchInput records, and when rendering runs.
 * The window takes only its options; the tests act on the fixture's clock and runtime and watch
 * the window respond. Both are fixture members, so they exist before a test body builds its window
 * and outlive it. The stage is twice as wide and high as the window at the 0.5 view scale, so a
 * widget coordinate is half its stage coordinate.
 */
#include "platform/core/ManualClock.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Quad.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QTouchEvent>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::display;

namespace {

class DisplayWindowTest : public ::testing::Test {
protected:
    // With a view scale of 0.5 the 2048 by 1536 stage needs a window of 1024 by 768. The raster
    // engine is the setting under which usesOpenGL() is expected to be false.
    DisplayWindow::Options hd()
    {
        DisplayWindow::Options o;
        o.width = 2048;
        o.height = 1536;
        o.viewScale = 0.5;
        o.engine = DisplayWindow::Engine::Raster;
        return o;
    }

    ManualClock clock;
    testsupport::FakeRuntime runtime;
    std::vector<TouchInput> touches;
};

// sendEvent() delivers before it returns, so the sink has already run afterwards and the event can
// live on the stack. `button` is the one that changed and `buttons` the set held after the event:
// a left release passes LeftButton and NoButton.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(DisplayWindowTest, ShowsTheStageAtTheViewScale)
{
    DisplayWindow window(hd());
    EXPECT_FALSE(window.usesOpenGL());
    EXPECT_EQ(window.size(), QSize(1024, 768));
    EXPECT_EQ(window.stage()->stageWidth(), 2048);

    window.stage()->setColor(0x000080);
    window.stage()->addChild(std::make_shared<Quad>(200, 200, 0xFF0000))->setPosition(1000, 1000);
    window.show();
    // grab() paints the widget into a pixmap at once, so the pixels can be read without running
    // the event loop, and the stage counts as rendered afterwards.
    QImage shot = window.canvas()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_EQ(shot.pixel(10, 10) & 0xFFFFFF, 0x000080u);
    // The quad covers stage 1000 to 1200, which is 500 to 600 in the widget, so 550 is its middle.
    // The mask drops the alpha byte.
    EXPECT_EQ(shot.pixel(550, 550) & 0xFFFFFF, 0xFF0000u);
    EXPECT_FALSE(window.stage()->needsRender());

    // A resized stage resizes the window.
    window.stage()->setSize(1024, 768);
    EXPECT_EQ(window.size(), QSize(512, 384));
}

TEST_F(DisplayWindowTest, NativeViewsSitAtStageRectangles)
{
    DisplayWindow window(hd());
    // A QPointer turns null when its object is destroyed, which lets the test tell a removed view
    // from a deleted one.
    QPointer<QLineEdit> edit = new QLineEdit;
    window.addNativeView(edit, QRectF(200, 100, 400, 60));
    EXPECT_EQ(edit->parentWidget(), &window);
    EXPECT_EQ(edit->geometry(), QRect(100, 50, 200, 30));
    window.setNativeViewRect(edit, QRectF(0, 0, 100, 100));
    EXPECT_EQ(edit->geometry(), QRect(0, 0, 50, 50));
    EXPECT_TRUE(window.hasNativeView(edit));

    window.removeNativeView(edit);
    EXPECT_FALSE(window.hasNativeView(edit));
    EXPECT_FALSE(edit.isNull()); // deleted later, not under a caller's feet
    // Naming the DeferredDelete type makes Qt carry out the pending deletion here, without a
    // return to an event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit.isNull());
}

TEST_F(DisplayWindowTest, MouseAndTouchReachTheSinkInStageUnits)
{
    DisplayWindow window(hd());
    window.setTouchSink([this](const TouchInput& t) { touches.push_back(t); });
    QWidget* canvas = window.canvas();

    sendMouse(canvas, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton); // hovering: no touch
    sendMouse(canvas, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, {40, 25}, Qt::LeftButton, Qt::NoButton);
    sendMouse(canvas, QEvent::MouseButtonPress, {1, 1}, Qt::RightButton, Qt::RightButton);

    // Five events go in and three come out: the hover and the right-button press are dropped. The
    // assertion also guards the indexing below.
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(touches[0].position, QPointF(20, 40));
    EXPECT_EQ(touches[0].id, 0);
    EXPECT_EQ(touches[1].phase, TouchPhase::Moved);
    EXPECT_EQ(touches[1].position, QPointF(60, 40));
    EXPECT_EQ(touches[2].phase, TouchPhase::Ended);
    EXPECT_EQ(touches[2].position, QPointF(80, 50));

    touches.clear();
    QPointingDevice device("test touch screen", 4711, QInputDevice::DeviceType::TouchScreen,
                           QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
    const QPointF global = canvas->mapToGlobal(QPointF(50, 60));
    QList<QEventPoint> down{QEventPoint(3, QEventPoint::Pressed, global, global)};
    QTouchEvent begin(QEvent::TouchBegin, &device, Qt::NoModifier, down);
    QApplication::sendEvent(canvas, &begin);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    // Point 3 arrives as id 4 while the mouse uses id 0. With that offset of one, a finger with
    // point id 0 does not share the mouse's id.
    EXPECT_EQ(touches[0].id, 4);
    EXPECT_EQ(touches[0].position, QPointF(100, 120));
}

TEST_F(DisplayWindowTest, DeactivationStopsRendering)
{
    // Clock and runtime carry over from the first pass to the second, so a pass must end with
    // activate() for the next to start with rendering on.
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop);
        DisplayWindow::Options o = hd();
        o.stopRenderingOnDeactivate = stop;
        DisplayWindow window(o);
        EXPECT_TRUE(clock.isRendering());
        runtime.deactivate();
        EXPECT_EQ(clock.isRendering(), !stop);
        // No frames run while rendering is stopped.
        int frames = 0;
        auto q = window.stage()->addChild(std::make_shared<Quad>(10, 10));
        q->addEventListener(DisplayObject::EVENT_ENTER_FRAME, makeListener([&](Event&) { ++frames; }));
        clock.advance(100);
        EXPECT_EQ(frames > 0, !stop);
        runtime.activate();
        EXPECT_TRUE(clock.isRendering());
    }
}

TEST_F(DisplayWindowTest, RedrawsAtTheNextFrameOnlyWhenChanged)
{
    DisplayWindow window(hd());
    window.show();
    testsupport::pumpPending();
    auto q = window.stage()->addChild(std::make_shared<Quad>(10, 10));
    EXPECT_TRUE(window.stage()->needsRender());
    clock.advance(20);
    // Advancing the clock gives the frame; pumping then lets Qt deliver the events that painting
    // needs, and stops once the flag clears.
    testsupport::pumpUntil([&] { return !window.stage()->needsRender(); });
    EXPECT_FALSE(window.stage()->needsRender());
}
