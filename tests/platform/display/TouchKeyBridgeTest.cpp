/*
 * Checks where the stage stands among the runtime's key listeners when a bridge passes key presses
 * on to it. The runtime calls listeners from the highest priority down, and the bridge, at
 * priority 0, lets all the stage's listeners run before lower ones get their turn. Stopping or
 * preventing a press on either side has to count on the other. The listeners write to one shared
 * list, which is cleared before each further press.
 */
#include "platform/display/Stage.h"
#include "platform/display/StageKeyBridge.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace platform::display;

TEST(TouchKeyBridge, KeyDownReachesTheStageAmongTheRuntimesListenersByPriority)
{
    testsupport::FakeRuntime runtime;
    Stage stage(1024, 768);
    StageKeyBridge bridge(stage, runtime, 0);
    std::vector<std::string> order;

    auto high = makeKeyListener([&](KeyEvent&) { order.push_back("high"); });
    auto low = makeKeyListener([&](KeyEvent&) { order.push_back("low"); });
    runtime.addKeyDownListener(high, 100);
    runtime.addKeyDownListener(low, -1);
    bool closeOnBack = false;
    stage.addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event& e) {
        // The event carries a pointer to the runtime's own key event, hence the two levels.
        // Preventing the default on it therefore changes what dispatchKeyDown returns.
        KeyEvent* key = *e.dataAs<KeyEvent*>();
        order.push_back("stage");
        if (closeOnBack && key->key() == Key::Back) {
            key->preventDefault();
            // The second listener sits on the same stage, so merely stopping the way to parents
            // would not keep the press from it.
            e.stopImmediatePropagation();
        }
    }));
    stage.addEventListener(StageKeyBridge::EVENT_KEY_DOWN, makeListener([&](Event&) { order.push_back("stage2"); }));

    KeyEvent back(Key::Back);
    EXPECT_TRUE(runtime.dispatchKeyDown(back));
    EXPECT_EQ(order, (std::vector<std::string>{"high", "stage", "stage2", "low"}));
    EXPECT_EQ(runtime.backDefaultActions(), 1);

    // A stage listener that takes the press stops everyone after it and
    // cancels leaving the app.
    order.clear();
    closeOnBack = true;
    KeyEvent again(Key::Back);
    EXPECT_FALSE(runtime.dispatchKeyDown(again));
    EXPECT_EQ(order, (std::vector<std::string>{"high", "stage"}));
    // Still the one action of the first press.
    EXPECT_EQ(runtime.backDefaultActions(), 1);

    // A listener above the bridge that stops the press keeps it from the stage.
    order.clear();
    auto capture = makeKeyListener([&](KeyEvent& k) {
        order.push_back("keyboard");
        k.stopPropagation();
        k.preventDefault();
    });
    // Above 100, so it runs even before "high".
    runtime.addKeyDownListener(capture, 1000);
    KeyEvent third(Key::Back);
    runtime.dispatchKeyDown(third);
    EXPECT_EQ(order, (std::vector<std::string>{"keyboard"}));
    // Left in place, it would swallow the last press as well.
    runtime.removeKeyDownListener(capture);

    // Disposed, the bridge is no longer a listener.
    order.clear();
    bridge.dispose();
    KeyEvent fourth(Key::Menu);
    runtime.dispatchKeyDown(fourth);
    EXPECT_EQ(order, (std::vector<std::string>{"high", "low"}));
}
