#include "platform/runtime/DesktopRuntime.h"
#include "support/TemporaryHome.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The desktop runtime with the standard locations below a temporary home, so
// that the test makes no folder in the real one.
class DesktopRuntimeTest : public ::testing::Test {
protected:
    DesktopRuntime::Options options() const
    {
        DesktopRuntime::Options o;
        o.applicationId = "test.desktop";
        o.applicationVersion = "2.3.4";
        o.dpi = 264;
        o.resolutionX = 2048;
        o.resolutionY = 1536;
        o.storageDirectory = home.filePath("storage").toStdString();
        o.installDirectory = home.filePath("install").toStdString();
        return o;
    }

    testsupport::TemporaryHome home;
};

// A window that records the key presses that reach it.
class KeyWindow : public QWindow {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

void press(QWindow& window, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &e);
}

} // namespace

TEST_F(DesktopRuntimeTest, FactsFromTheOptionsAndDirectoriesBelowTheHome)
{
    DesktopRuntime rt(options());
    EXPECT_EQ(&Runtime::current(), &rt);
    EXPECT_EQ(rt.applicationId(), "test.desktop");
    EXPECT_EQ(rt.applicationVersion(), "2.3.4");
    EXPECT_EQ(rt.screenResolutionX(), 2048);
    EXPECT_EQ(rt.screenDpi(), 264);
    EXPECT_NE(rt.capabilities().find("&DP=264"), std::string::npos);
    EXPECT_EQ(rt.storageDirectory(), options().storageDirectory);
    EXPECT_EQ(rt.installDirectory(), options().installDirectory);
    const std::string root = home.path().toStdString();
    EXPECT_EQ(rt.cacheDirectory().rfind(root, 0), 0u) << rt.cacheDirectory();
    EXPECT_EQ(rt.documentsDirectory().rfind(root, 0), 0u) << rt.documentsDirectory();
    // Refused before anything is handed to the desktop.
    EXPECT_FALSE(rt.openUrl("no scheme at all"));
}

TEST_F(DesktopRuntimeTest, EscapeIsTheBackKeyAndACancelledOneStopsThere)
{
    DesktopRuntime rt(options());
    KeyWindow window;
    rt.attachTo(&window);
    int backActions = 0;
    rt.setBackAction([&] { ++backActions; });
    std::vector<Key> seen;
    bool cancel = false;
    auto listener = makeKeyListener([&](KeyEvent& e) {
        seen.push_back(e.key());
        if (cancel) e.preventDefault();
    });
    rt.addKeyDownListener(listener);

    press(window, Qt::Key_Escape);
    EXPECT_EQ(seen, std::vector<Key>{Key::Back});
    EXPECT_EQ(backActions, 1);

    // A listener that cancels Back keeps the app open and the key from the window.
    cancel = true;
    press(window, Qt::Key_Escape);
    EXPECT_EQ(backActions, 1);
    EXPECT_EQ(window.keys, std::vector<int>{Qt::Key_Escape}); // the first one only
    window.keys.clear();

    // Other keys are not the runtime's; they reach the window.
    cancel = false;
    seen.clear();
    press(window, Qt::Key_A);
    press(window, Qt::Key_Return);
    EXPECT_EQ(seen, std::vector<Key>{Key::Enter});
    EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_A, Qt::Key_Return}));
}

TEST_F(DesktopRuntimeTest, VideosGoOnlyToThePlayerItWasGiven)
{
    DesktopRuntime rt(options());
    EXPECT_FALSE(rt.playVideo("/some/clip.mp4")) << "never the default application";
    std::vector<std::string> played;
    bool accept = true;
    rt.setVideoPlayer([&](const std::string& path) {
        played.push_back(path);
        return accept;
    });
    EXPECT_TRUE(rt.playVideo("/some/clip.mp4"));
    accept = false;
    EXPECT_FALSE(rt.playVideo("/some/other.mp4"));
    EXPECT_EQ(played, (std::vector<std::string>{"/some/clip.mp4", "/some/other.mp4"}));
}
