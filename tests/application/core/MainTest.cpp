/*
 * Boots the real application entry class on the fixture's native stage and runtime, and checks the
 * profiles it brings along, the one in effect and the startup picture it picks. Most tests
 * construct main first and then look at its profiles or trigger the boot by a resize or a clock
 * step. The first test also follows the start to the point where the splash takes over from the
 * picture.
 */
#include "BootFixture.h"

#include "BackgroundInit.h"
#include "Main.h"
#include "kol/BuildSettings.h"
#include "screen/Dispatcher.h"
#include "support/EventLoop.h"

#include <vector>

using namespace boottest;

namespace {

// Opens up protected state of Main for reading, without changing its behaviour.
class OpenMain : public Main {
public:
    using Main::Main;
    const std::map<std::string, Value>& profiles() const { return _runConfigProfiles; }
    const std::string& scaleMode() const { return _scaleMode; }
    bool stopOnDeactivate() const { return _stopOnDeactivate; }
};

class MainTest : public BootFixture {
protected:
    // Disposes main while the fixture's clock, runtime and native stage still exist, since base
    // class members are destroyed after this body has run.
    ~MainTest() override
    {
        if (main) main->dispose();
    }
    std::unique_ptr<OpenMain> main;
};

} // namespace

TEST_F(MainTest, TheAndroidTabletProfileIsInEffect)
{
    main = std::make_unique<OpenMain>(native);
    native->resize(1024, 768);
    ASSERT_TRUE(main->isBooted());
    ASSERT_NE(app(), nullptr);
    EXPECT_EQ(app()->device()->family, "android");
    EXPECT_EQ(app()->device()->type, "tablet");
    EXPECT_FALSE(app()->configuration()->debug);
    EXPECT_EQ(main->scaleMode(), "dynamic");
    EXPECT_TRUE(main->stopOnDeactivate());
    // The endpoints and keys are the build's settings.
    EXPECT_EQ(app()->configuration()->getString("app-api-url"), kol::build::APP_API_URL);
    EXPECT_EQ(app()->configuration()->getString("tolvo-api-url"), kol::build::TOLVO_API_URL);
    EXPECT_EQ(app()->configuration()->getString("crypt-key"), kol::build::CRYPT_KEY);
    EXPECT_EQ(app()->configuration()->getString("preview-key"), kol::build::PREVIEW_KEY);
    EXPECT_EQ(std::string(kol::build::CRYPT_KEY).size(), 32u);
    EXPECT_EQ(std::string(kol::build::PREVIEW_KEY).size(), 8u);
    // The app's screen root waits for its theme; the picture stays meanwhile,
    // fitted to the screen.
    auto root = std::dynamic_pointer_cast<screen::Dispatcher>(app()->dispatcher());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(main->startupBackground, nullptr);
    EXPECT_EQ(main->startupBackground->width(), 1024);
    EXPECT_EQ(main->startupBackground->height(), 768);
    // No service is configured: the root runs once the theme is in, and its
    // splash takes the picture's place.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return root->state() == application::screen::Dispatcher::STATE_RUN; }));
    EXPECT_EQ(main->startupBackground, nullptr);
    ASSERT_NE(root->splash(), nullptr);
    EXPECT_EQ(root->splash()->width(), 1024);
    EXPECT_EQ(root->splash()->height(), 768);
}

TEST_F(MainTest, ThreeProfilesWithTheSameCustomBlock)
{
    main = std::make_unique<OpenMain>(native);
    const auto& profiles = main->profiles();
    ASSERT_EQ(profiles.size(), 3u);
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> expected = {
        {"DESKTOP", {"desktop", "desktop"}}, {"IOS-TABLET", {"ios", "tablet"}}, {"ANDROID-TABLET", {"android", "tablet"}}};
    for (const auto& [name, device] : expected) {
        SCOPED_TRACE(name);
        // at() throws for a missing name, so a renamed profile fails the test instead of comparing
        // against an empty value.
        const Value& p = profiles.at(name);
        EXPECT_EQ(p["device"]["family"], device.first);
        EXPECT_EQ(p["device"]["type"], device.second);
        EXPECT_EQ(p["device"]["aspect"], "landscape");
        EXPECT_EQ(p["application"], (Value{{"background-autoremove-disable", true}}));
        EXPECT_EQ(p["configuration"]["custom"], profiles.at("ANDROID-TABLET")["configuration"]["custom"]);
        EXPECT_EQ(p["configuration"]["debug"], false);
        EXPECT_FALSE(p.contains("service"));
        EXPECT_FALSE(p.contains("preferences"));
    }
}

TEST_F(MainTest, ADebuggingRuntimeMayPickTheDesktopProfile)
{
    runtime.setDebugger(true);
    main = std::make_unique<OpenMain>(native);
    // Has to fall between the construction and the clock step, because the profile is picked at
    // the boot.
    runtime.invoke({"runConfig=DESKTOP"});
    clock.advance(1000);
    EXPECT_EQ(app()->device()->family, "desktop");
    EXPECT_TRUE(app()->device()->isDesktop());
}

TEST_F(MainTest, BackgroundForTheScreen)
{
    struct Case {
        int x, y;
        bool debugger;
        bool hd;
    };
    // 1536 x 1024 is enough for the HD picture whichever way the screen is turned, and one pixel
    // less on the long side gives the SD one. The last row repeats the largest screen with a
    // debugger and expects SD.
    const Case cases[] = {
        {2048, 1536, false, true},
        {1536, 1024, false, true},
        {1024, 1536, false, true},
        {1535, 1024, false, false},
        {1024, 768, false, false},
        {2048, 1536, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y) + (c.debugger ? " debug" : ""));
        runtime.setResolution(c.x, c.y);
        runtime.setDebugger(c.debugger);
        // getBackground() returns a factory and the second call runs it, so the resolution and
        // debugger flag must be set before this line.
        auto made = BackgroundInit::getBackground()();
        auto* image = dynamic_cast<platform::display::Image*>(made.get());
        ASSERT_NE(image, nullptr);
        // The two casts are checked against opposite values, so the result must be exactly one of
        // the two classes.
        EXPECT_EQ(dynamic_cast<BackgroundHD*>(made.get()) != nullptr, c.hd);
        EXPECT_EQ(dynamic_cast<BackgroundSD*>(made.get()) != nullptr, !c.hd);
        EXPECT_EQ(made->width(), c.hd ? BackgroundHD::WIDTH : BackgroundSD::WIDTH);
        image->texture()->dispose();
    }
}
