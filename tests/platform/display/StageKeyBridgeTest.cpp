/*
 * Follows a key press from a runtime through a bridge to a stage and the overlay layers on it. The
 * runtime calls its key listeners from high priority to low, the bridge is one of them, and it
 * passes the press on as a stage event that carries a pointer to the KeyEvent. Listeners append
 * their names to a list, so a test can compare who heard a press and in what order. The last test
 * follows which bridge serves a stage as bridges and runtimes come and go.
 */
#include "platform/display/Stage.h"
#include "platform/display/StageKeyBridge.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace platform::display;

TEST(StageKeyBridge, KeyDownReachesTheStageAmongTheRuntimesListenersByPriority)
{
    testsupport::FakeRuntime runtime;
    Stage stage(1024, 768);
    // Priority 0 places the bridge, and so the whole stage, between the listeners at 100 and -1.
    StageKeyBridge bridge(stage, runtime, 0);
    std::vector<std::string> order;

    auto high = makeKeyListener([&](KeyEvent&) { order.push_back("high"); });
    auto low = makeKeyListener([&](KeyEvent&) { order.push_back("low"); });
    runtime.addKeyDownListener(high, 100);
    runtime.addKeyDownListener(low, -1);
    bool closeOnBack = false;
    stage.addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event& e) {
        // The event holds a pointer to the KeyEvent, and dataAs gives the address of that pointer.
        // What is done to the key here therefore acts on the very object the runtime is
        // dispatching.
        KeyEvent* key = *e.dataAs<KeyEvent*>();
        order.push_back("stage");
        if (closeOnBack && key->key() == Key::Back) {
            key->preventDefault();
            e.stopImmediatePropagation();
        }
    }));
    stage.addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event&) { order.push_back("stage2"); }));

    KeyEvent back(Key::Back);
    // True means that nobody prevented the default action, which for Back is then counted in
    // backDefaultActions.
    EXPECT_TRUE(runtime.dispatchKeyDown(back));
    EXPECT_EQ(order, (std::vector<std::string>{"high", "stage", "stage2", "low"}));
    EXPECT_EQ(runtime.backDefaultActions(), 1);

    // A stage listener that takes the press stops everyone after it and
    // cancels leaving the app.
    order.clear();
    closeOnBack = true;
    // Each press needs a new KeyEvent, because the old one would keep its stopped and prevented
    // state.
    KeyEvent again(Key::Back);
    EXPECT_FALSE(runtime.dispatchKeyDown(again));
    EXPECT_EQ(order, (std::vector<std::string>{"high", "stage"}));
    // Still 1 from the first press, so the default action did not run again.
    EXPECT_EQ(runtime.backDefaultActions(), 1);

    // A listener above the bridge that stops the press keeps it from the stage.
    order.clear();
    auto capture = makeKeyListener([&](KeyEvent& k) {
        order.push_back("keyboard");
        k.stopPropagation();
        k.preventDefault();
    });
    runtime.addKeyDownListener(capture, 1000);
    KeyEvent third(Key::Back);
    runtime.dispatchKeyDown(third);
    EXPECT_EQ(order, (std::vector<std::string>{"keyboard"}));
    // Taken out again, or it would also swallow the next press.
    runtime.removeKeyDownListener(capture);

    // Disposed, the bridge is no longer a listener.
    order.clear();
    bridge.dispose();
    KeyEvent fourth(Key::Menu);
    runtime.dispatchKeyDown(fourth);
    EXPECT_EQ(order, (std::vector<std::string>{"high", "low"}));
}

namespace {

// What the top layer's first listener does with a press.
enum class Stop { None, Event, EventImmediately, Key };

} // namespace

TEST(StageKeyBridge, OverlayLayersHearAPressTopFirstThenTheStage)
{
    testsupport::FakeRuntime runtime;
    Stage stage(1024, 768);
    StageKeyBridge bridge(stage, runtime, 0);
    // The layer made first lies beneath the one made after it, so "top" is asked before "bottom".
    auto bottom = stage.overlay("bottom");
    auto top = stage.overlay("top");
    std::vector<std::string> order;
    // Captured by reference, so changing it between presses changes what the listener does.
    Stop stop = Stop::None;
    top->addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event& e) {
        order.push_back("top");
        KeyEvent* key = *e.dataAs<KeyEvent*>();
        if (stop == Stop::Event) e.stopPropagation();
        if (stop == Stop::EventImmediately) e.stopImmediatePropagation();
        if (stop == Stop::Key) key->stopPropagation();
    }));
    top->addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event&) { order.push_back("top2"); }));
    bottom->addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event&) { order.push_back("bottom"); }));
    stage.addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event&) { order.push_back("stage"); }));
    // Sits below the bridge's priority, so "later" appears only if the press gets past the stage
    // to the rest of the runtime's listeners.
    runtime.addKeyDownListener(makeKeyListener([&](KeyEvent&) { order.push_back("later"); }), -1);

    // The three stopping rows lack "bottom", "stage" and "later": a stop in one layer ends the
    // press for the layers beneath, the stage and the runtime. Only the immediate stop also
    // silences "top2" in the same layer.
    const struct {
        const char* what;
        Stop stop;
        std::vector<std::string> want;
    } cases[] = {
        {"nobody stops it", Stop::None, {"top", "top2", "bottom", "stage", "later"}},
        {"the event stopped: the layer's others still hear it", Stop::Event, {"top", "top2"}},
        {"the event stopped at once", Stop::EventImmediately, {"top"}},
        {"the key stopped: the layer's others still hear it", Stop::Key, {"top", "top2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        order.clear();
        stop = c.stop;
        KeyEvent key(Key::Menu);
        runtime.dispatchKeyDown(key);
        EXPECT_EQ(order, c.want);
    }

    // The drawing order decides: a layer moved beneath hears after.
    order.clear();
    stop = Stop::None;
    // Moving "top" to the index of "bottom" pushes "bottom" above it. The listeners stay as they
    // were; only the order of the layers changes.
    stage.setChildIndex(top.get(), stage.getChildIndex(bottom.get()));
    KeyEvent key(Key::Menu);
    runtime.dispatchKeyDown(key);
    EXPECT_EQ(order, (std::vector<std::string>{"bottom", "top", "top2", "stage", "later"}));

    // A layer taken off the stage hears nothing.
    order.clear();
    stage.removeChild(bottom.get());
    KeyEvent again(Key::Menu);
    runtime.dispatchKeyDown(again);
    EXPECT_EQ(order, (std::vector<std::string>{"top", "top2", "stage", "later"}));
}

TEST(StageKeyBridge, OneBridgePerStageOverTheCurrentRuntime)
{
    Stage stage(1024, 768);
    EXPECT_EQ(StageKeyBridge::forStage(stage), nullptr) << "no runtime, no bridge";

    int heard = 0;
    stage.addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event&) { ++heard; }));
    auto press = [](Runtime& runtime) {
        KeyEvent key(Key::Menu);
        runtime.dispatchKeyDown(key);
    };

    // Constructing the runtime makes it the current one, so forStage can now supply a bridge
    // without being told which runtime to use.
    testsupport::FakeRuntime first;
    StageKeyBridge* made = StageKeyBridge::forStage(stage);
    ASSERT_NE(made, nullptr);
    // Asking again returns the same bridge; a second one would make each press arrive twice.
    EXPECT_EQ(StageKeyBridge::forStage(stage), made);
    EXPECT_EQ(&made->runtime(), &first);
    press(first);
    EXPECT_EQ(heard, 1);

    {
        // The stage's owner makes its own: it takes over, the press still comes once.
        StageKeyBridge own(stage, first, 5);
        EXPECT_EQ(StageKeyBridge::forStage(stage), &own);
        press(first);
        // The count would be 3 if the earlier bridge were still listening as well.
        EXPECT_EQ(heard, 2);
    }
    // Gone with its owner: the next asker gets a new one.
    press(first);
    // The replaced bridge does not come back when the owner's goes, so the stage hears nothing
    // until forStage is called again.
    EXPECT_EQ(heard, 2);
    ASSERT_NE(StageKeyBridge::forStage(stage), nullptr);
    press(first);
    EXPECT_EQ(heard, 3);

    {
        // Another runtime current: the stage follows it and leaves the first.
        testsupport::FakeRuntime second;
        StageKeyBridge* over = StageKeyBridge::forStage(stage);
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(&over->runtime(), &second);
        press(second);
        press(first);
        // Only the press on the second runtime counts. Had the stage stayed with the first too,
        // this would be 5.
        EXPECT_EQ(heard, 4);
    }

    // A disposed stage gets none and hears nothing.
    StageKeyBridge::forStage(stage);
    press(first);
    EXPECT_EQ(heard, 5);
    stage.dispose();
    EXPECT_EQ(StageKeyBridge::forStage(stage), nullptr);
    press(first);
    EXPECT_EQ(heard, 5);
}
