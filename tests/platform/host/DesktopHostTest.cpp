/*
 * Builds real DesktopHost objects and checks what they set up and undo: the current scheduler and
 * runtime, the window, the text editor factory, the back key and the start-up screenshot. The
 * fixture supplies settings rooted in a temporary home and a set of launch options that the tests
 * share. A host changes process-wide state while it lives, so its scope matters, and the fixture
 * resets the ui defaults after each test.
 */
#include "platform/host/DesktopHost.h"

#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/ui/NativeTextEditor.h"
#include "platform/ui/TextInput.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include <memory>
#include <string>

using namespace platform;
using platform::host::DesktopHost;
using platform::host::LaunchOptions;

namespace {

class DesktopHostTest : public ::testing::Test {
protected:
    // Defaults are shared by the process. The factory set in a test refers to a local variable of
    // that test and mustn't outlive it.
    void TearDown() override { ui::Defaults::reset(); }

    // Storage and install folders lie below the temporary home, so a host under test doesn't write
    // into the real user's folders.
    DesktopHost::Settings settings() const
    {
        DesktopHost::Settings s;
        s.runtime.applicationId = "test.host";
        s.runtime.applicationVersion = "1.2.3";
        s.runtime.storageDirectory = home.filePath("storage").toStdString();
        s.runtime.installDirectory = home.filePath("install").toStdString();
        s.windowTitle = "Host test";
        return s;
    }

    // Stage of 2048x1536 shown at half scale, so the window measures 1024x768. Raster drawing
    // spares the tests a need for OpenGL.
    static LaunchOptions hd()
    {
        LaunchOptions o;
        o.width = 2048;
        o.height = 1536;
        o.viewScale = 0.5;
        o.dpi = 264;
        o.raster = true;
        return o;
    }

    testsupport::TemporaryHome home;
};

} // namespace

TEST_F(DesktopHostTest, SchedulerRuntimeAndWindowFollowTheLaunchOptions)
{
    DesktopHost host(hd(), settings());
    // Compares addresses: current() has to be the host's own object and not an equal one.
    EXPECT_EQ(&Scheduler::current(), &host.scheduler());
    EXPECT_EQ(&Runtime::current(), &host.runtime());
    EXPECT_EQ(host.runtime().applicationId(), "test.host");
    EXPECT_EQ(host.runtime().screenResolutionX(), 2048);
    EXPECT_EQ(host.runtime().screenResolutionY(), 1536);
    EXPECT_DOUBLE_EQ(host.runtime().screenDpi(), 264);

    auto& window = host.window();
    EXPECT_DOUBLE_EQ(window.stage()->stageWidth(), 2048);
    EXPECT_DOUBLE_EQ(window.stage()->stageHeight(), 1536);
    EXPECT_DOUBLE_EQ(window.viewScale(), 0.5);
    // Stage size times view scale: 2048 * 0.5 by 1536 * 0.5.
    EXPECT_EQ(window.size(), QSize(1024, 768));
    EXPECT_FALSE(window.usesOpenGL());
    EXPECT_EQ(window.windowTitle(), "Host test");
}

TEST_F(DesktopHostTest, TextInputsEditInTheWindowWhileTheHostLives)
{
    int before = 0;
    // Installed before the host is built, so that the host has a factory to put back. It counts
    // its calls, which shows who makes the editors.
    ui::Defaults::setTextEditorFactory([&before] {
        ++before;
        return std::make_unique<ui::NativeTextEditor>(nullptr);
    });
    {
        DesktopHost host(hd(), settings());
        auto root = std::make_shared<display::Sprite>();
        host.window().stage()->setRoot(root);
        auto input = root->addChild(std::make_shared<ui::TextInput>());
        input->setBackgroundSkin(std::make_shared<display::Quad>(200, 44, 0xFFFFFF));
        input->validate();
        auto* editor = dynamic_cast<ui::NativeTextEditor*>(input->editor());
        ASSERT_NE(editor, nullptr);
        // The editor of the factory above would have no window, so this tells that the host's
        // factory made it.
        EXPECT_EQ(editor->window(), &host.window());
        input->setFocus();
        EXPECT_TRUE(host.window().hasNativeView(editor->lineEdit()));
        input->clearFocus();
        // Still 0 after a full round of editing: the earlier factory isn't asked while the host
        // lives.
        EXPECT_EQ(before, 0);
    }
    // The host gone, the factory there was before is back.
    ui::Defaults::makeTextEditor();
    EXPECT_EQ(before, 1);
}

TEST_F(DesktopHostTest, BackClosesTheWindow)
{
    DesktopHost host(hd(), settings());
    host.window().show();
    ASSERT_TRUE(host.window().isVisible());
    KeyEvent back(Key::Back);
    EXPECT_TRUE(host.runtime().dispatchKeyDown(back));
    // The key closes the window but leaves the host alive, so the window can still be asked.
    EXPECT_FALSE(host.window().isVisible());
}

TEST_F(DesktopHostTest, TheScreenshotIsWrittenWhenTheProgramHasStarted)
{
    // A status no path of the host answers: the loop went on after "started".
    constexpr int LOOP_WENT_ON = 5;
    const struct {
        const char* what;
        const char* file; // relative to the temporary home; null: no --screenshot
        bool beforeExec;
        int wantStatus;
    } cases[] = {
        {"started in the loop", "in-loop.png", false, 0},
        {"started before the loop", "before.png", true, 0},
        {"a folder that is not there", "missing/shot.png", false, 1},
        {"no screenshot asked for", nullptr, false, LOOP_WENT_ON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchOptions launch = hd();
        // A null file gives an empty path, which the host takes as no screenshot wanted.
        const QString path = c.file ? home.filePath(c.file) : QString();
        launch.screenshot = path.toStdString();
        DesktopHost host(launch, settings());
        host.window().stage()->setColor(0x336699);
        // Calls still queued when the loop ends go with this object.
        QObject scope;
        if (c.beforeExec) {
            host.started();
        } else {
            // A zero timer fires only once exec() is running, so started() is called inside the
            // loop.
            QTimer::singleShot(0, &scope, [&host, &scope] {
                host.started();
                // Queued after started() has returned. If that call asked the loop to end, its
                // status 0 or 1 wins; if not, this timer ends the loop with 5 and the test doesn't
                // hang.
                QTimer::singleShot(0, &scope, [] { QCoreApplication::exit(LOOP_WENT_ON); });
            });
        }
        EXPECT_EQ(host.exec(), c.wantStatus);
        // Both the failed and the unrequested screenshot stop here, as there is no picture to look
        // at.
        if (c.wantStatus != 0) {
            if (c.file) EXPECT_FALSE(QFileInfo::exists(path));
            continue;
        }
        const QImage shot(path);
        ASSERT_FALSE(shot.isNull());
        // At the window's view scale.
        EXPECT_EQ(shot.size(), QSize(1024, 768));
        // rgb() carries an alpha of 0xFF in the top byte; the mask takes it off, so 0xFF336699
        // compares as 0x336699.
        EXPECT_EQ(shot.pixelColor(10, 10).rgb() & 0xFFFFFF, 0x336699u);
    }
}
