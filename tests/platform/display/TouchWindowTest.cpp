/*
 * Follows a mouse click from the canvas of a real window to a quad's touch events and a recognized
 * tap. Canvas pixels are turned into stage units, the touch processor finds the target and sends
 * it the event, and the gesture manager listens to the same processor. The processor has to be
 * attached to the window, and the manager to the processor, before the first click.
 */
#include "platform/core/ManualClock.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/GestureManager.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/TapGesture.h"
#include "platform/display/TouchProcessor.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace platform::display;

namespace {

// sendEvent delivers before it returns, so results can be checked right after the call. It does
// not take ownership, which is why the event may live on the stack.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(TouchWindow, MouseClicksOfTheWindowBecomeTouchesAndTaps)
{
    ManualClock clock;
    DisplayWindow::Options options;
    options.width = 2048;
    options.height = 1536;
    // One canvas pixel covers two stage units.
    options.viewScale = 0.5;
    options.engine = DisplayWindow::Engine::Raster;
    DisplayWindow window(options);
    auto root = std::make_shared<Sprite>();
    window.stage()->setRoot(root);
    auto button = root->addChild(std::make_shared<Quad>(200, 100));
    button->setPosition(400, 300);

    auto touches = std::make_shared<TouchProcessor>(*window.stage());
    touches->attachTo(window);
    GestureManager gestures;
    gestures.listenTo(*touches);
    gestures.addHitTester(std::make_shared<StageHitTester>(*window.stage()), -1);
    // Declared after the button and the manager, so it is destroyed before either of them.
    TapGesture tap(*button);
    int taps = 0;
    tap.addEventListener(Gesture::EVENT_RECOGNIZED, makeListener([&](Event&) { ++taps; }));
    std::vector<std::pair<Touch::Phase, QPointF>> seen;
    button->addEventListener(TouchProcessor::EVENT_TOUCH, makeListener([&](Event& e) {
        const Touch& t = e.dataAs<TouchEventData>()->changed();
        seen.emplace_back(t.phase(), t.location(*button));
    }));

    QWidget* canvas = window.canvas();
    // Window pixels (250, 175) are stage units (500, 350): inside the button.
    sendMouse(canvas, QEvent::MouseButtonPress, {250, 175}, Qt::LeftButton, Qt::LeftButton);
    clock.advance(80);
    // Qt names no button for a move and lists the held one separately. Two pixels are four stage
    // units, little enough for the press to remain a tap.
    sendMouse(canvas, QEvent::MouseMove, {252, 175}, Qt::NoButton, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, {252, 175}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, Touch::Phase::Began);
    // Stage point (500, 350) less the button's position (400, 300).
    EXPECT_EQ(seen[0].second, QPointF(100, 50));
    EXPECT_EQ(seen[2].first, Touch::Phase::Ended);
    // Pixel 252 is stage x 504, which is 104 inside the button.
    EXPECT_EQ(seen[2].second, QPointF(104, 50));
    EXPECT_EQ(taps, 1);

    // Once the processor is gone the window's sink does nothing.
    touches->dispose();
    touches.reset();
    sendMouse(canvas, QEvent::MouseButtonPress, {250, 175}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, {250, 175}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(taps, 1);
}
