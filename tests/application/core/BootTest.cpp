/*
 * Checks how an entry object boots, reboots and tears down an application, with time moved by hand
 * so that each step is repeatable. A test calls makeBoot, often with a callback that sets
 * profiles, a picture or a run configuration, then triggers the boot by advancing the clock to
 * 1000 ms or resizing the native stage, and reads the result through app(), stage() and boot. One
 * entry object may exist at a time, so tests that loop dispose and reset it before the next round.
 * The later tests send touches and window clicks to recognisers in the booted tree.
 */
#include "BootFixture.h"

#include "application/core/DisplayEngine.h"
#include "application/core/DisplayWindowStage.h"
#include "platform/core/Subscriptions.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/GestureManager.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/display/TouchProcessor.h"

#include <QApplication>
#include <QMouseEvent>

#include <stdexcept>
#include <vector>

using namespace boottest;
using application::core::DisplayEngine;

TEST_F(BootFixture, BootsAfter1000MsWithoutAResize)
{
    makeBoot();
    // The limit is probed from both sides: nothing has booted after 999 ms, and the single
    // millisecond that follows completes the 1000 and boots.
    clock.advance(999);
    EXPECT_FALSE(boot->isBooted());
    EXPECT_EQ(app(), nullptr);
    clock.advance(1);
    EXPECT_TRUE(boot->isBooted());
    ASSERT_NE(app(), nullptr);
    EXPECT_EQ(stage().root().get(), app());
    EXPECT_EQ(rootsMade, 1);
}

TEST_F(BootFixture, AnEarlyResizeBootsAtOnceAndTheTimerNeverBootsAgain)
{
    makeBoot();
    clock.advance(300);
    // No clock step follows this resize, so the boot has to happen inside the call, 700 ms ahead
    // of the timer.
    native->resize(1024, 768);
    EXPECT_TRUE(boot->isBooted());
    Application* first = app();
    // Far past the 1000 ms mark. A timer still armed after the early boot would make a second root
    // here and raise rootsMade to 2.
    clock.advance(5000);
    native->resize(1024, 768); // a later resize only resizes
    EXPECT_EQ(rootsMade, 1);
    EXPECT_EQ(app(), first);
}

TEST_F(BootFixture, ASecondEntryObjectIsRefused)
{
    makeBoot();
    try {
        TestBoot second(native);
        FAIL() << "a second entry object was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Boot already exists");
    }
    EXPECT_EQ(Boot::instance(), boot.get());
}

TEST_F(BootFixture, TheOwnRunConfigurationWhenASubclassSetsNone)
{
    makeBoot();
    clock.advance(1000);
    EXPECT_EQ(boot->scaleMode(), "dynamic");
    EXPECT_TRUE(boot->stopOnDeactivate());
    EXPECT_EQ(app()->device()->family, "desktop");
    EXPECT_EQ(app()->device()->type, "desktop");
    EXPECT_FALSE(app()->configuration()->debug);
    // Its one service is the collector, which is not due at the first check.
    EXPECT_EQ(app()->dispatcher()->state(), Dispatcher::STATE_RUN);
}

TEST_F(BootFixture, ALaunchArgumentPicksAProfileOnlyInADebuggingRuntime)
{
    struct Case {
        const char* name;
        bool debugger;
        std::vector<std::string> arguments;
        const char* family;
    };
    // The callback below sets android as the run configuration, so android in the last column
    // means the argument had no effect. For example runConfig=DESKTOP=1 selects no profile, and
    // the boot stays with android.
    const Case cases[] = {
        {"no argument", true, {}, "android"},
        {"names a profile", true, {"runConfig=DESKTOP"}, "desktop"},
        {"among other arguments", true, {"--size=1024x768", "runConfig=IOS-TABLET"}, "ios"},
        {"a later one wins", true, {"runConfig=DESKTOP", "runConfig=IOS-TABLET"}, "ios"},
        {"names no profile", true, {"runConfig=WINDOWS"}, "android"},
        {"profile names are exact", true, {"runConfig=desktop"}, "android"},
        {"bare key", true, {"runConfig"}, "android"},
        {"empty value", true, {"runConfig="}, "android"},
        {"second equals sign", true, {"runConfig=DESKTOP=1"}, "android"},
        {"another key", true, {"config=DESKTOP"}, "android"},
        {"release runtime", false, {"runConfig=DESKTOP"}, "android"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runtime.setDebugger(c.debugger);
        makeBoot([](TestBoot& b) {
            b.setProfiles({{"DESKTOP", profile("desktop")}, {"IOS-TABLET", profile("ios")},
                           {"ANDROID-TABLET", profile("android")}});
            b.runConfig = profile("android");
        });
        // The arguments arrive after the entry object exists but before the boot, which is when
        // the profile is picked. Invoking after the clock step would come too late for this boot.
        runtime.invoke(c.arguments);
        clock.advance(1000);
        ASSERT_NE(app(), nullptr);
        EXPECT_EQ(app()->device()->family, c.family);
        boot->dispose();
        boot.reset();
        EXPECT_EQ(app(), nullptr);
    }
}

TEST_F(BootFixture, OnlyTheLatestInvocationCounts)
{
    runtime.setDebugger(true);
    makeBoot([](TestBoot& b) {
        b.setProfiles({{"DESKTOP", profile("desktop")}});
        b.runConfig = profile("android");
    });
    runtime.invoke({"runConfig=DESKTOP"});
    runtime.invoke({"other"});
    clock.advance(1000);
    EXPECT_EQ(app()->device()->family, "android");
    EXPECT_EQ(boot->arguments(), std::vector<std::string>{"other"});
}

TEST(BootPicture, FitExamples)
{
    struct Case {
        const char* name;
        Boot::Placement picture;
        double boxWidth, boxHeight;
        const char* fit;
        Boot::Placement expected;
    };
    // Worked for 400 x 300 in 800 x 500: the ratios are 2 and 1.67. No-border takes 2, giving 800
    // x 600 and y = (500 - 600) / 2 = -50. Show-all takes 1.67, giving 666 x 500 after the
    // fraction is cut, and x = (800 - 666) / 2 = 67. Sizes are cut but places are rounded: the
    // tall show-all case has y = (600 - 225) / 2 = 187.5 and expects 188.
    const Case cases[] = {
        {"no-border scales by the larger ratio", {0, 0, 400, 300}, 800, 500, Boot::FIT_NO_BORDER, {0, -50, 800, 600}},
        {"show-all scales by the smaller ratio", {0, 0, 400, 300}, 800, 500, Boot::FIT_SHOW_ALL, {67, 0, 666, 500}},
        {"no-border, tall box", {0, 0, 400, 300}, 300, 600, Boot::FIT_NO_BORDER, {-250, 0, 800, 600}},
        {"show-all, tall box", {0, 0, 400, 300}, 300, 600, Boot::FIT_SHOW_ALL, {0, 188, 300, 225}},
        {"same ratio", {5, 5, 1024, 768}, 2048, 1536, Boot::FIT_NO_BORDER, {0, 0, 2048, 1536}},
        {"none keeps size and place", {3, 4, 400, 300}, 800, 500, Boot::FIT_NONE, {3, 4, 400, 300}},
        {"unknown mode keeps it too", {3, 4, 400, 300}, 800, 500, "stretch", {3, 4, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Boot::fitPicture(c.picture, c.boxWidth, c.boxHeight, c.fit), c.expected);
    }
}

TEST_F(BootFixture, ThePictureShowsAtBootOnTopFittedToTheResolution)
{
    runtime.setResolution(800, 500);
    makeBoot([this](TestBoot& b) {
        b.setPicture(picture.factory());
        // With autoremove left on, the picture would already be gone when the clock step returns,
        // and there would be nothing to measure.
        b.runConfig = profile("android", {{"background-autoremove-disable", true}});
    });
    clock.advance(1000);
    auto shown = boot->startupBackground;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parent(), &stage());
    EXPECT_EQ(stage().getChildIndex(shown.get()), stage().numChildren() - 1);
    EXPECT_FALSE(shown->touchable());
    EXPECT_EQ(Boot::Placement({shown->x(), shown->y(), shown->width(), shown->height()}),
              Boot::Placement({0, -50, 800, 600}));
}

TEST_F(BootFixture, PictureTargetBoxes)
{
    struct Case {
        const char* name;
        double nativeWidth, nativeHeight;
        Value application;
        Boot::Placement expected;
    };
    // The default box is the resolution turned to match the stage. A 768 x 1024 stage makes it 500
    // x 800, so the ratios are 1.25 and 2.67, the picture becomes 1066 x 800 and x = (500 - 1066)
    // / 2 = -283. With stagewidth the box is the 600 x 600 stage, the ratio is 2 and x = (600 -
    // 800) / 2 = -100.
    const Case cases[] = {
        // The resolution is 800 x 500; the picture 400 x 300.
        {"landscape stage: long side across", 1024, 768, Value::object(), {0, -50, 800, 600}},
        {"portrait stage: short side across", 768, 1024, Value::object(), {-283, 0, 1066, 800}},
        {"stage size", 600, 600, {{"background-scale", "stagewidth"}}, {-100, 0, 800, 600}},
        {"show-all", 1024, 768, {{"background-fit", "show-all"}}, {67, 0, 666, 500}},
        {"none", 1024, 768, {{"background-fit", "none"}}, {0, 0, 400, 300}},
    };
    runtime.setResolution(800, 500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resized while no entry object is listening, so the boot below comes from the timer and
        // finds the stage already at this size.
        native->resize(c.nativeWidth, c.nativeHeight);
        makeBoot([&](TestBoot& b) {
            b.setPicture(picture.factory());
            Value application = c.application;
            application["background-autoremove-disable"] = true;
            b.runConfig = profile("desktop", application);
        });
        clock.advance(1000);
        auto shown = boot->startupBackground;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(Boot::Placement({shown->x(), shown->y(), shown->width(), shown->height()}), c.expected);
        boot->dispose();
        boot.reset();
    }
}

TEST_F(BootFixture, ThePictureGoesAtInitializedAndFreesItsPixels)
{
    makeBoot([this](TestBoot& b) { b.setPicture(picture.factory()); });
    clock.advance(1000);
    EXPECT_EQ(boot->startupBackground, nullptr);
    ASSERT_NE(picture.lastTexture, nullptr);
    // The fixture still holds the texture, so an empty image shows that the pixels were released
    // explicitly and not through the last reference going away.
    EXPECT_TRUE(picture.lastTexture->image().isNull());
    EXPECT_EQ(stage().numChildren(), 1); // the application only
}

TEST_F(BootFixture, WithAutoremoveDisabledThePictureStaysUntilRemoved)
{
    makeBoot([this](TestBoot& b) {
        b.setPicture(picture.factory());
        b.runConfig = profile("android", {{"background-autoremove-disable", true}});
    });
    clock.advance(1000);
    auto shown = boot->startupBackground;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(app()->dispatcher()->state(), Dispatcher::STATE_RUN);
    EXPECT_EQ(shown->stage(), &stage());
    // In this mode removal is the caller's job. It detaches the picture, drops the entry object's
    // reference and frees the pixels.
    boot->removeStartupBackground();
    EXPECT_EQ(boot->startupBackground, nullptr);
    EXPECT_EQ(shown->parent(), nullptr);
    EXPECT_TRUE(picture.lastTexture->image().isNull());
}

TEST_F(BootFixture, DynamicModeKeepsTheStageAndViewportInStepWithTheNativeStage)
{
    makeBoot([](TestBoot& b) { b.runConfig = profile("desktop", {{"width", 640}, {"height", 480}}); });
    native->setViewport(QRectF(10, 20, 100, 100));
    native->resize(1280, 800);
    // Booted by the resize: "width" and "height" gave way to the native size.
    EXPECT_EQ(stage().stageWidth(), 1280);
    EXPECT_EQ(stage().stageHeight(), 800);
    EXPECT_EQ(native->viewport(), QRectF(10, 20, 1280, 800));
    native->resize(1024, 768);
    EXPECT_EQ(stage().stageWidth(), 1024);
    EXPECT_EQ(native->viewport(), QRectF(10, 20, 1024, 768));
    // A refused viewport is ignored; the stage still follows.
    native->setViewportFails(true);
    // The stage moves to 800 x 600 while the viewport stays at 1024 x 768, so a failing viewport
    // does not stop the rest of the resize handling.
    native->resize(800, 600);
    EXPECT_EQ(stage().stageWidth(), 800);
    EXPECT_EQ(native->viewport(), QRectF(10, 20, 1024, 768));
}

TEST_F(BootFixture, LetterBoxFitsTheStageIntoTheFullScreen)
{
    native->setFullScreenSize(1280, 800);
    makeBoot([](TestBoot& b) {
        b.runConfig = profile("desktop", {{"scale-mode", "letter-box"}, {"width", 1024}, {"height", 768}});
    });
    clock.advance(1000);
    EXPECT_EQ(boot->scaleMode(), "letter-box");
    EXPECT_EQ(stage().stageWidth(), 1024);
    // The ratios are 1280 / 1024 = 1.25 and 800 / 768 = 1.04. The smaller one fits, giving 1066 x
    // 800 after the fraction is cut, with bars of (1280 - 1066) / 2 = 107 at the sides.
    EXPECT_EQ(native->viewport(), QRectF(107, 0, 1066, 800));
}

TEST_F(BootFixture, RenderingStopsWhileDeactivated)
{
    for (bool stopOnDeactivate : {true, false}) {
        SCOPED_TRACE(stopOnDeactivate);
        makeBoot([&](TestBoot& b) { b.runConfig = profile("desktop", {{"stop-on-deactivate", stopOnDeactivate}}); });
        clock.advance(1000);
        EXPECT_TRUE(clock.isRendering());
        runtime.deactivate();
        EXPECT_EQ(clock.isRendering(), !stopOnDeactivate);
        runtime.activate();
        EXPECT_TRUE(clock.isRendering());
        runtime.deactivate();
        EXPECT_EQ(clock.isRendering(), !stopOnDeactivate);
        runtime.activate();
        boot->dispose();
        boot.reset();
        // The clock is shared by both rounds, so its rendering flag is put back before the next
        // entry object is made.
        clock.setRendering(true);
    }
}

TEST_F(BootFixture, RebootBeforeTheFirstBootDoesNothing)
{
    makeBoot();
    // There is no tree to replace yet. A reboot queued here would boot ahead of the 1000 ms timer
    // when the pending work runs, and rootsMade would be 1.
    boot->reboot();
    EXPECT_FALSE(boot->isRebootPending());
    clock.runPending();
    EXPECT_EQ(rootsMade, 0);
}

TEST_F(BootFixture, RebootIsPostedAndBootsANewTreeWithANewPicture)
{
    runtime.setDebugger(true);
    makeBoot([this](TestBoot& b) {
        b.setPicture(picture.factory());
        b.setProfiles({{"DESKTOP", profile("desktop", {{"background-autoremove-disable", true}})}});
        b.runConfig = profile("android", {{"background-autoremove-disable", true}});
    });
    clock.advance(1000);
    boot->removeStartupBackground();
    // Held weakly so that the test itself does not keep the old tree alive. The dispatcher is held
    // by a normal reference because its disposed flag is read after the reboot.
    std::weak_ptr<platform::display::DisplayObject> oldApp = stage().root();
    auto oldDispatcher = app()->dispatcher();
    const int gcBefore = runtime.garbageCollectionRequests();

    // The launch argument is read again at the reboot.
    runtime.invoke({"runConfig=DESKTOP"});
    boot->reboot();
    boot->reboot(); // once while pending
    EXPECT_TRUE(boot->isRebootPending());
    EXPECT_EQ(stage().root().get(), oldApp.lock().get()); // nothing yet
    EXPECT_FALSE(oldDispatcher->isDisposed());

    clock.runPending();
    EXPECT_FALSE(boot->isRebootPending());
    EXPECT_TRUE(oldDispatcher->isDisposed());
    EXPECT_NE(boot->engine(), nullptr);
    EXPECT_EQ(DisplayEngine::current(), boot->engine());
    ASSERT_NE(app(), nullptr);
    EXPECT_NE(stage().root().get(), oldApp.lock().get());
    EXPECT_EQ(stage().root().get(), app());
    EXPECT_EQ(app()->device()->family, "desktop");
    EXPECT_EQ(rootsMade, 2);
    EXPECT_EQ(picture.made, 2);
    ASSERT_NE(boot->startupBackground, nullptr);
    EXPECT_EQ(boot->startupBackground->stage(), &stage());
    EXPECT_EQ(runtime.garbageCollectionRequests(), gcBefore + 1);
    EXPECT_TRUE(boot->isBooted());
}

TEST_F(BootFixture, EveryBootAnnouncesItsApplicationBeforeItStarts)
{
    makeBoot();
    // Each new application, and whether its "START" was heard after its "boot".
    std::vector<std::pair<Application*, int>> seen;
    platform::Subscriptions starts;
    boot->addEventListener(Boot::EVENT_BOOT, platform::makeListener([&](platform::Event& e) {
        auto* const* announced = e.dataAs<Application*>();
        ASSERT_TRUE(announced && *announced);
        EXPECT_EQ(*announced, app());
        EXPECT_EQ(stage().root().get(), *announced);
        // Captured as an index because seen grows at the next boot and may move its elements,
        // which would leave a reference dangling.
        const std::size_t index = seen.size();
        seen.emplace_back(*announced, 0);
        // Subscribing at this point makes the order testable: a start sent before the boot event
        // would go unheard and leave the count at 0.
        starts.listen(**announced, Application::EVENT_START, [&seen, index](platform::Event&) { ++seen[index].second; });
    }));
    clock.advance(1000);
    clock.runPending();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, 1);

    boot->reboot();
    clock.runPending();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].first, nullptr);
    EXPECT_EQ(seen[1].first, app());
    EXPECT_EQ(seen[1].second, 1);
}

TEST_F(BootFixture, DisposingTheEntryObjectTearsEverythingDown)
{
    makeBoot([this](TestBoot& b) {
        b.setPicture(picture.factory());
        b.runConfig = profile("android", {{"background-autoremove-disable", true}});
    });
    clock.advance(1000);
    auto dispatcher = app()->dispatcher();
    boot->dispose();
    EXPECT_EQ(Boot::instance(), nullptr);
    EXPECT_EQ(app(), nullptr);
    EXPECT_TRUE(dispatcher->isDisposed());
    EXPECT_EQ(stage().numChildren(), 0);
    EXPECT_TRUE(picture.lastTexture->image().isNull());
}

namespace {

// A hit tester of the test's own that records being asked and answers nothing.
struct AskedTester : platform::display::HitTester {
    int asked = 0;
    platform::display::DisplayObject* hitTest(QPointF) override
    {
        ++asked;
        return nullptr;
    }
};

// A button in the application's tree with a tap recogniser on it.
struct TapTarget {
    explicit TapTarget(Application& app)
        : button(app.addChild(std::make_shared<platform::display::Quad>(100, 100))), tap(*button)
    {
        button->setPosition(200, 200);
        tap.addEventListener(platform::display::Gesture::EVENT_RECOGNIZED,
                             platform::makeListener([this](platform::Event&) { ++taps; }));
    }
    // Declared before tap, whose constructor takes the button, because members are initialised in
    // declaration order.
    std::shared_ptr<platform::display::DisplayObject> button;
    platform::display::TapGesture tap;
    int taps = 0;
};

} // namespace

TEST_F(BootFixture, AfterBootATapReachesARecogniserThroughTheTouchProcessor)
{
    makeBoot();
    EXPECT_EQ(boot->touchProcessor(), nullptr);
    clock.advance(1000);
    auto* touches = boot->touchProcessor();
    ASSERT_NE(touches, nullptr);
    EXPECT_EQ(&touches->stage(), &stage());
    // Without a gesture manager installed the entry object made one, current for new recognisers.
    ASSERT_TRUE(platform::display::GestureManager::hasCurrent());
    EXPECT_EQ(boot->gestureManager(), &platform::display::GestureManager::current());

    TapTarget target(*app());
    int touchEvents = 0;
    target.button->addEventListener(platform::display::TouchProcessor::EVENT_TOUCH,
                                    platform::makeListener([&](platform::Event&) { ++touchEvents; }));
    touches->touchBegan(1, {250, 250});
    clock.advance(80);
    touches->touchEnded(1, {250, 250});
    EXPECT_EQ(touchEvents, 2); // the button gets its touches too
    EXPECT_EQ(target.taps, 1);
    // A tap beside the button is not its tap.
    touches->touchBegan(1, {150, 150});
    touches->touchEnded(1, {150, 150});
    EXPECT_EQ(target.taps, 1);

    boot->dispose();
    EXPECT_FALSE(platform::display::GestureManager::hasCurrent());
}

TEST_F(BootFixture, OneHitTesterAtPriorityMinusOneAcrossReboots)
{
    makeBoot();
    clock.advance(1000);
    auto* touches = boot->touchProcessor();
    auto* gestures = boot->gestureManager();
    ASSERT_NE(gestures, nullptr);
    // These two sit on either side of the boot's tester. For one touch the upper is asked and
    // answers null, the boot's tester finds the button, and the lower must not be asked.
    auto above = std::make_shared<AskedTester>();
    auto below = std::make_shared<AskedTester>();
    gestures->addHitTester(above, 0);
    gestures->addHitTester(below, -2);

    std::vector<std::weak_ptr<platform::display::HitTester>> earlier;
    for (int boots = 1; boots <= 3; ++boots) {
        SCOPED_TRACE(boots);
        ASSERT_NE(boot->hitTester(), nullptr);
        for (const auto& old : earlier) EXPECT_TRUE(old.expired()) << "an earlier boot's tester is still held";
        // The processor and the manager are the first boot's; only the tester is new.
        EXPECT_EQ(boot->touchProcessor(), touches);
        EXPECT_EQ(boot->gestureManager(), gestures);

        // The boot's tester answers for this boot's tree, below the tester
        // of priority 0 and above the one of priority -2.
        TapTarget target(*app());
        // Counted per round, since both testers outlive the reboots and the direct hitTest call at
        // the end of a round raises the count too.
        above->asked = below->asked = 0;
        touches->touchBegan(1, {250, 250});
        touches->touchEnded(1, {250, 250});
        EXPECT_EQ(target.taps, 1);
        EXPECT_EQ(above->asked, 1);
        EXPECT_EQ(below->asked, 0);
        EXPECT_EQ(gestures->hitTest({250, 250}), target.button.get());

        earlier.push_back(boot->hitTester());
        target.tap.dispose();
        app()->restart();
        clock.runPending();
    }
    boot->dispose();
    for (const auto& old : earlier) EXPECT_TRUE(old.expired());
}

TEST_F(BootFixture, AGestureManagerInstalledBeforeTheFirstBootGetsTheTouches)
{
    // Constructing it makes it the current manager, so it has to come before the boot for the
    // entry object to adopt it.
    platform::display::GestureManager installed;
    makeBoot();
    clock.advance(1000);
    EXPECT_EQ(boot->gestureManager(), &installed);
    EXPECT_EQ(&platform::display::GestureManager::current(), &installed);
    TapTarget target(*app());
    boot->touchProcessor()->touchBegan(1, {250, 250});
    boot->touchProcessor()->touchEnded(1, {250, 250});
    EXPECT_EQ(target.taps, 1);
    std::weak_ptr<platform::display::HitTester> tester = boot->hitTester();
    target.tap.dispose();
    boot->dispose();
    // The manager from outside lives on, so the entry object must take its tester back out of it.
    // Otherwise the manager would keep the tester alive.
    EXPECT_TRUE(tester.expired());
    EXPECT_EQ(&platform::display::GestureManager::current(), &installed);
}

TEST(BootWindow, ClicksOfTheWindowReachTheApplicationsRecognisers)
{
    // The objects are built by hand here and destroyed in reverse order, so the entry object goes
    // before the window, the runtime and the clock.
    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    platform::display::DisplayWindow::Options options;
    options.engine = platform::display::DisplayWindow::Engine::Raster;
    options.stopRenderingOnDeactivate = false;
    platform::display::DisplayWindow window(options);
    TestBoot boot(std::make_shared<application::core::DisplayWindowStage>(window));
    boot.runConfig = profile("desktop");
    clock.advance(1000);
    ASSERT_TRUE(boot.isBooted());
    ASSERT_NE(Application::instance(), nullptr);

    TapTarget target(*Application::instance());
    auto click = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF at(250, 250);
        // Qt tells the button that changed from the buttons still held: a press has the left
        // button in both, a release has it in the first and none in the second.
        QMouseEvent e(type, at, window.canvas()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.canvas(), &e);
    };
    click(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    clock.advance(80);
    click(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(target.taps, 1);
    target.tap.dispose();
    boot.dispose();
}
