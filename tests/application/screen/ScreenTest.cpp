// The screen base: size and scale defaults, the start/stop life cycle, the
// one-time initialisation, the ready protocol and the device keys.
#include "application/screen/Screen.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/ui/PopUpManager.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using application::screen::Screen;
using platform::Event;
using platform::Key;
using platform::KeyEvent;
using platform::makeListener;
using platform::display::Stage;

namespace {

// A screen that logs its hooks and lets the test reach the protected parts.
class LogScreen : public Screen {
public:
    using Screen::Screen;

    std::vector<std::string> log;

    void start() override
    {
        if (!_isStartable()) return;
        log.push_back(_isFirstStart() ? "start:first" : "start");
        Screen::start();
    }

    bool firstStart() const { return _isFirstStart(); }
    bool drawable() const { return _isDrawable(); }
    void onBack(std::function<void()> fn) { _onBackButton = std::move(fn); }
    void onMenu(std::function<void()> fn) { _onMenuButton = std::move(fn); }
    void onSearch(std::function<void()> fn) { _onSearchButton = std::move(fn); }

protected:
    void _initialize() override { log.push_back("initialize"); }
};

// A screen that announces readiness from its constructor on, as templates do.
class ReadyScreen : public Screen {
public:
    ReadyScreen() { setDispatchesReadyState(true); }
    void ready() { dispatchEventWith(EVENT_READY); }
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stage = std::make_shared<Stage>(1000.5, 700.25);
        Screen::setDefaultStage(stage);
        Screen::setThemeScaleSource({});
    }
    void TearDown() override
    {
        Screen::setDefaultStage({});
        Screen::setThemeScaleSource({});
        stage->dispose();
    }

    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    std::shared_ptr<Stage> stage;
};

} // namespace

TEST_F(ScreenTest, SizeAndScaleDefaults)
{
    const double nan = Screen::NONE;
    struct Case {
        const char* what;
        double width, height, scale;
        double theme; // the theme scale offered; NaN: none; -1: no source at all
        double wantWidth, wantHeight, wantScale;
    };
    const Case cases[] = {
        {"given values are rounded, halves up", 1023.5, 767.4, 1.5, -1, 1024, 767, 1.5},
        {"missing size takes the stage's, unrounded", nan, nan, 2, -1, 1000.5, 700.25, 2},
        {"a given scale of 0 stays", 100, 100, 0, 1.3, 100, 100, 0},
        {"missing scale takes the theme's", 100, 100, nan, 1.3, 100, 100, 1.3},
        {"a theme scale of NaN gives 1", 100, 100, nan, nan, 100, 100, 1},
        {"no theme at all gives 1", 100, 100, nan, -1, 100, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.theme == -1) {
            Screen::setThemeScaleSource({});
        } else {
            Screen::setThemeScaleSource([t = c.theme] { return t; });
        }
        auto s = std::make_shared<Screen>(c.width, c.height, c.scale);
        EXPECT_DOUBLE_EQ(s->screenWidth(), c.wantWidth);
        EXPECT_DOUBLE_EQ(s->screenHeight(), c.wantHeight);
        EXPECT_DOUBLE_EQ(s->scale(), c.wantScale);
    }
}

TEST_F(ScreenTest, StartAndStopTakeEffectOncePerChange)
{
    auto s = std::make_shared<LogScreen>(100, 100, 1);
    EXPECT_EQ(s->state(), Screen::STATE_STOP);

    // Off the stage: nothing starts, the first start is still to come.
    s->start();
    s->stop();
    EXPECT_EQ(s->state(), Screen::STATE_STOP);
    EXPECT_TRUE(s->firstStart());
    EXPECT_FALSE(s->drawable());

    stage->addChild(s);
    EXPECT_TRUE(s->drawable());
    s->start();
    s->start(); // already started
    EXPECT_EQ(s->state(), Screen::STATE_START);
    EXPECT_FALSE(s->firstStart());

    // Leaving the stage keeps the state; stop works off the stage.
    s->removeFromParent();
    EXPECT_EQ(s->state(), Screen::STATE_START);
    s->stop();
    EXPECT_EQ(s->state(), Screen::STATE_STOP);
    stage->addChild(s);
    s->start();

    const std::vector<std::string> want{"initialize", "start:first", "start"};
    EXPECT_EQ(s->log, want);
}

TEST_F(ScreenTest, InitializesOnceOnTheFirstStageAddition)
{
    auto holder = std::make_shared<platform::display::Sprite>();
    auto s = std::make_shared<LogScreen>(100, 100, 1);
    holder->addChild(s);
    EXPECT_TRUE(s->log.empty()) << "not on the stage yet";

    stage->addChild(holder); // reaches the stage with its parent
    ASSERT_EQ(s->log.size(), 1u);
    EXPECT_EQ(s->log[0], "initialize");

    holder->removeChild(s.get());
    stage->addChild(s);
    s->removeFromParent();
    stage->addChild(s);
    EXPECT_EQ(s->log.size(), 1u);
}

TEST_F(ScreenTest, ReadyProtocol)
{
    auto s = std::make_shared<ReadyScreen>();
    EXPECT_TRUE(s->dispatchesReadyState());
    EXPECT_FALSE(s->isReady());

    // An owner's listener runs after the screen's own and sees it ready.
    std::vector<bool> seen;
    s->addEventListener(Screen::EVENT_READY, makeListener([&](Event&) { seen.push_back(s->isReady()); }));
    s->ready();
    EXPECT_TRUE(s->isReady());
    EXPECT_EQ(seen, std::vector<bool>{true});

    // Ready for good: later events and setting the flag again change nothing.
    s->ready();
    s->setDispatchesReadyState(true);
    EXPECT_TRUE(s->isReady());
    EXPECT_TRUE(s->dispatchesReadyState());
}

TEST_F(ScreenTest, ReadyProtocolFlagChanges)
{
    auto s = std::make_shared<Screen>(10, 10, 1);
    EXPECT_TRUE(s->isReady());
    EXPECT_FALSE(s->dispatchesReadyState());

    // A "ready" while the flag is off changes nothing, and does not count
    // for a flag set afterwards.
    s->dispatchEventWith(Screen::EVENT_READY);
    s->setDispatchesReadyState(true);
    EXPECT_FALSE(s->isReady());

    // Withdrawing the flag keeps isReady as it is and drops the one-shot listener.
    s->setDispatchesReadyState(false);
    EXPECT_FALSE(s->isReady());
    EXPECT_FALSE(s->hasEventListener(Screen::EVENT_READY));
    s->dispatchEventWith(Screen::EVENT_READY);
    EXPECT_FALSE(s->isReady());

    s->setDispatchesReadyState(true);
    s->dispatchEventWith(Screen::EVENT_READY);
    EXPECT_TRUE(s->isReady());
    EXPECT_FALSE(s->hasEventListener(Screen::EVENT_READY)) << "the one-shot listener removed itself";
}

TEST_F(ScreenTest, DeviceKeysReachAStartedScreenOnTheStage)
{
    auto s = std::make_shared<LogScreen>(100, 100, 1);
    int back = 0, menu = 0, search = 0, later = 0;
    s->onBack([&] { ++back; });
    s->onMenu([&] { ++menu; });
    s->onSearch([&] { ++search; });
    // A listener behind the screen's, to see whether the key goes on.
    auto behind = platform::makeKeyListener([&](KeyEvent&) { ++later; });
    runtime.addKeyDownListener(behind, -1);

    auto press = [&](Key key) {
        KeyEvent e(key);
        bool defaultRan = runtime.dispatchKeyDown(e);
        return std::make_pair(defaultRan, e.isDefaultPrevented());
    };

    // Stopped on the stage: Back keeps its default action.
    stage->addChild(s);
    EXPECT_TRUE(press(Key::Back).first);
    EXPECT_EQ(back, 0);
    EXPECT_EQ(runtime.backDefaultActions(), 1);
    EXPECT_EQ(later, 1);

    s->start();
    EXPECT_EQ(press(Key::Back), std::make_pair(false, true));
    EXPECT_EQ(back, 1);
    EXPECT_EQ(later, 1) << "Back stops at the screen";
    EXPECT_EQ(runtime.backDefaultActions(), 1);

    EXPECT_TRUE(press(Key::Menu).second);
    EXPECT_TRUE(press(Key::Search).second);
    EXPECT_EQ(menu, 1);
    EXPECT_EQ(search, 1);
    EXPECT_EQ(later, 3) << "Menu and Search go on to later listeners";

    // Off the stage the screen hears nothing, even while started.
    s->removeFromParent();
    EXPECT_TRUE(press(Key::Back).first);
    EXPECT_EQ(back, 1);

    // Back on the stage, and after disposal nothing is left behind.
    stage->addChild(s);
    press(Key::Back);
    EXPECT_EQ(back, 2);
    s->removeFromParent(true);
    press(Key::Back);
    EXPECT_EQ(back, 2);
}

TEST_F(ScreenTest, KeysWithoutHandlersPassUntouched)
{
    auto s = std::make_shared<LogScreen>(100, 100, 1);
    stage->addChild(s);
    s->start();
    KeyEvent e(Key::Back);
    EXPECT_TRUE(runtime.dispatchKeyDown(e));
    EXPECT_FALSE(e.isDefaultPrevented());
    EXPECT_FALSE(e.isPropagationStopped());
}

TEST_F(ScreenTest, BackGoesToTheTopPopUpBeforeTheScreens)
{
    auto s = std::make_shared<LogScreen>(100, 100, 1);
    int back = 0;
    s->onBack([&] { ++back; });
    stage->addChild(s);
    s->start();

    auto& popUps = platform::ui::PopUpManager::forStage(*stage);
    auto dialog = std::make_shared<platform::display::Quad>(10, 10);
    bool dialogTakesBack = false;
    int dialogHeard = 0;
    dialog->addEventListener(platform::ui::PopUpManager::EVENT_KEY_DOWN, makeListener([&](Event& e) {
        ++dialogHeard;
        if (dialogTakesBack) (*e.dataAs<KeyEvent*>())->preventDefault();
    }));
    popUps.addPopUp(dialog);

    const struct {
        const char* what;
        bool takes;
        int wantDialog, wantScreen;
    } cases[] = {
        {"the dialog takes Back: the screen hears nothing", true, 1, 0},
        {"the dialog lets it pass: the screen acts on it", false, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogTakesBack = c.takes;
        KeyEvent key(Key::Back);
        EXPECT_FALSE(runtime.dispatchKeyDown(key));
        EXPECT_EQ(dialogHeard, c.wantDialog);
        EXPECT_EQ(back, c.wantScreen);
    }
    EXPECT_EQ(runtime.backDefaultActions(), 0);

    // The dialog gone, Back reaches the first started screen with a handler
    // and stops there.
    popUps.removePopUp(dialog.get());
    auto second = std::make_shared<LogScreen>(100, 100, 1);
    int secondBack = 0;
    second->onBack([&] { ++secondBack; });
    stage->addChild(second);
    second->start();
    KeyEvent key(Key::Back);
    EXPECT_FALSE(runtime.dispatchKeyDown(key));
    EXPECT_EQ(dialogHeard, 2);
    EXPECT_EQ(back, 2);
    EXPECT_EQ(secondBack, 0);
}
