/*
 * Checks, through FakeRuntime, how a Runtime handles its current instance, invocation arguments,
 * activation, key dispatch and opening of URLs and files. Each test builds its own FakeRuntime on
 * the stack and drives it with direct calls, then compares what the listeners recorded with the
 * counters and lists the fake keeps. A key press passes through the listeners in priority order,
 * and the default action of Back runs only if none of them cancelled it.
 */
#include "platform/runtime/Runtime.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using testsupport::FakeRuntime;

TEST(Runtime, FakeIsTheCurrentInstanceWithPrivateDirectories)
{
    FakeRuntime rt;
    EXPECT_EQ(&Runtime::current(), &rt);
    EXPECT_NE(rt.storageDirectory(), rt.cacheDirectory());
    // rfind with position 0 can match only at the very start, so a result of 0 means the storage
    // path begins with the root.
    EXPECT_EQ(rt.storageDirectory().rfind(rt.root(), 0), 0u);
}

TEST(Runtime, EachInvocationReplacesTheArguments)
{
    FakeRuntime rt;
    std::vector<std::vector<std::string>> seen;
    // Copies the list out of the event, so the first entry still has its two arguments after the
    // second invoke has replaced those of the runtime.
    rt.addEventListener(Runtime::EVENT_INVOKE, makeListener([&](Event& e) {
        seen.push_back(*e.dataAs<std::vector<std::string>>());
    }));
    rt.invoke({"runConfig=DESKTOP", "x"});
    rt.invoke({"y"});
    EXPECT_EQ(rt.arguments(), std::vector<std::string>{"y"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].size(), 2u);
}

TEST(Runtime, ActivationEventsOnlyOnChange)
{
    FakeRuntime rt;
    std::vector<std::string> seen;
    auto rec = makeListener([&](Event& e) { seen.push_back(e.type()); });
    rt.addEventListener(Runtime::EVENT_ACTIVATE, rec);
    rt.addEventListener(Runtime::EVENT_DEACTIVATE, rec);
    rt.activate(); // already active
    rt.deactivate();
    rt.deactivate();
    rt.activate();
    EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate"}));
}

TEST(Runtime, KeyListenersRunByPriorityAndCanStopAndCancel)
{
    FakeRuntime rt;
    std::vector<std::string> order;
    auto low = makeKeyListener([&](KeyEvent&) { order.push_back("low"); });
    auto mid = makeKeyListener([&](KeyEvent&) { order.push_back("mid"); });
    auto mid2 = makeKeyListener([&](KeyEvent&) { order.push_back("mid2"); });
    auto top = makeKeyListener([&](KeyEvent& e) {
        order.push_back("top");
        e.stopPropagation();
        e.preventDefault();
    });
    // The lowest priority is added first and still runs last, while the two listeners of priority
    // 0 keep the order in which they were added.
    rt.addKeyDownListener(low, -1);
    rt.addKeyDownListener(mid, 0);
    rt.addKeyDownListener(mid2, 0);

    KeyEvent back(Key::Back);
    EXPECT_TRUE(rt.dispatchKeyDown(back)); // nobody cancels: the default runs
    EXPECT_EQ(order, (std::vector<std::string>{"mid", "mid2", "low"}));
    EXPECT_EQ(rt.backDefaultActions(), 1);

    // The raised keyboard captures Back above everyone else.
    order.clear();
    // Stopping keeps mid, mid2 and low from running, and cancelling makes the dispatch return
    // false, so the count of default actions stays at 1.
    rt.addKeyDownListener(top, 1000);
    KeyEvent back2(Key::Back);
    EXPECT_FALSE(rt.dispatchKeyDown(back2));
    EXPECT_EQ(order, std::vector<std::string>{"top"});
    EXPECT_EQ(rt.backDefaultActions(), 1);

    rt.removeKeyDownListener(top);
    EXPECT_FALSE(rt.hasKeyDownListener(top));
}

TEST(Runtime, CancelWithoutStoppingLetsOthersSeeTheKey)
{
    FakeRuntime rt;
    int seen = 0;
    rt.addKeyDownListener(makeKeyListener([](KeyEvent& e) { e.preventDefault(); }), 5);
    rt.addKeyDownListener(makeKeyListener([&](KeyEvent& e) {
        ++seen;
        EXPECT_TRUE(e.isDefaultPrevented());
    }));
    KeyEvent back(Key::Back);
    EXPECT_FALSE(rt.dispatchKeyDown(back));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(rt.backDefaultActions(), 0);
}

TEST(Runtime, FakeRecordsWhatWouldBeOpenedAndLaunchesNothing)
{
    FakeRuntime rt;
    EXPECT_TRUE(rt.openUrl("https://example.org/store"));
    EXPECT_TRUE(rt.openFile("/tmp/doc.pdf"));
    rt.setOpenSucceeds(false);
    EXPECT_FALSE(rt.openUrl("https://example.org/other"));
    // The refused URL is recorded as well, hence two entries after one success and one failure.
    EXPECT_EQ(rt.openedUrls().size(), 2u);
    EXPECT_EQ(rt.openedFiles(), std::vector<std::string>{"/tmp/doc.pdf"});
    rt.setKeepAwake(true);
    EXPECT_TRUE(rt.isKeepAwake());
    rt.requestGarbageCollection();
    EXPECT_EQ(rt.garbageCollectionRequests(), 1);
}
