/*
 * Drives a video player and a web view made by the QtNativeViews factory inside a real
 * DisplayWindow, and checks their geometry, their events and their removal. The fixture builds the
 * window at a view scale of 0.5 for each test and drops it afterwards. The tests that wait for
 * results register an Events recorder first, call the view, then pump the event loop until the
 * expected type has been recorded. Removal takes two steps: dispose() takes the widget out of the
 * window at once, and the object itself must be gone after the deferred deletions have run.
 */
#include "platform/core/EventDispatcher.h"
#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/native/QtNativeViews.h"
#include "platform/native/QtVideoPlayerView.h"
#include "platform/native/QtWebView.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QVideoFrame>
#include <QVideoSink>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QVideoWidget>
#include <QWebEngineView>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using platform::native::QtNativeViews;
using platform::native::QtVideoPlayerView;
using platform::native::QtWebView;
using platform::native::VideoPlayerView;
using platform::native::WebView;

// The browser engine and the media libraries are Debian's, built without
// the sanitizers: the engine frees some of its objects with a delete of
// another size, and both keep allocations for the life of the process.
// Those are theirs; everything of ours is still checked.
extern "C" const char* __asan_default_options()
{
    // The sanitizer's runtime calls this function by name as it starts, so the setting holds
    // without any environment variable.
    return "new_delete_type_mismatch=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    // Each entry is matched as part of a name in the allocation's stack, so a leak of our own that
    // was allocated from inside one of these libraries is dropped as well.
    return "leak:libQt6WebEngineCore\nleak:libQt6Multimedia\nleak:libavutil\nleak:libavcodec\nleak:libavformat\n"
           "leak:libswscale\nleak:libswresample\nleak:libqoffscreen\nleak:libffmpegmediaplugin\nleak:libpulse\n";
}

namespace {

// Keeps the types of the watched events in order of arrival. The payloads that are doubles go into
// times, whose indexes do not match those of seen, since an event without a double adds to seen
// alone.
struct Events {
    std::vector<std::string> seen;
    std::vector<double> times;
    // The listeners capture this and are not taken off again here, so the recorder must stay where
    // it is and no watched event may come after its end.
    void watch(platform::EventDispatcher& d, std::initializer_list<const char*> types)
    {
        for (const char* t : types) {
            d.addEventListener(t, platform::makeListener([this](platform::Event& e) {
                seen.push_back(e.type());
                if (auto* s = e.dataAs<double>()) times.push_back(*s);
            }));
        }
    }
    int count(const std::string& type) const { return int(std::count(seen.begin(), seen.end(), type)); }
};

class NativeViewsTest : public ::testing::Test {
protected:
    // Declared before the window and so destroyed after it; TearDown drops the window earlier
    // still, while the scheduler and the folder stand.
    platform::QtScheduler scheduler;
    std::unique_ptr<platform::display::DisplayWindow> window;
    QTemporaryDir dir;

    void SetUp() override
    {
        platform::display::DisplayWindow::Options o;
        o.width = 2048;
        o.height = 1536;
        // A scale other than 1 makes stage units and widget pixels differ, so a forgotten
        // conversion shows in the geometry checks.
        o.viewScale = 0.5;
        o.engine = platform::display::DisplayWindow::Engine::Raster;
        window = std::make_unique<platform::display::DisplayWindow>(o);
        window->show();
    }
    void TearDown() override { window.reset(); }

    // The test video inside the base folder, under a path of its own.
    std::string copyVideo(const QString& relative)
    {
        const QString target = dir.filePath(relative);
        // QFile::copy makes no folders and replaces no existing file, so the parents come first
        // and a target name serves once per folder.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(KOL_TEST_VIDEO, target);
        return target.toStdString();
    }
};

} // namespace

TEST_F(NativeViewsTest, ThePlayerCoversTheStageAreaOfItsViewPort)
{
    QtNativeViews views(window.get());
    ASSERT_TRUE(views.videoPlayerOffered());
    // The factor 2 turns the view port (50, 25, 500, 300) into (100, 50, 1000, 600) on the stage;
    // the window's scale then brings it back to the first figures.
    auto player = views.createVideoPlayer(QRectF(50, 25, 500, 300), 2, dir.path().toStdString());
    auto* qt = dynamic_cast<QtVideoPlayerView*>(player.get());
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->stageRect(), QRectF(100, 50, 1000, 600));
    ASSERT_TRUE(window->hasNativeView(qt->widget()));
    // Stage units times the window's view scale of 0.5.
    EXPECT_EQ(qt->widget()->geometry(), QRect(50, 25, 500, 300));
    // QPointer turns null when its object is destroyed, so the widget can still be asked about
    // after dispose().
    QPointer<QVideoWidget> widget = qt->widget();
    player->dispose();
    EXPECT_FALSE(window->hasNativeView(widget));
    // Pending deleteLater requests are delivered by hand, as no outer event loop runs here to do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

TEST_F(NativeViewsTest, ThePlayerPlaysAVideoOfItsBaseFolder)
{
    if (std::string(KOL_TEST_VIDEO).empty()) GTEST_SKIP() << "no ffmpeg tool to make the test video";
    copyVideo("build/video/test.mp4");
    QtNativeViews views(window.get());
    auto player = views.createVideoPlayer(QRectF(0, 0, 512, 384), 2, dir.path().toStdString());
    Events events;
    // Listening starts before initialize(), so an event sent from inside that call would be
    // caught.
    events.watch(*player, {VideoPlayerView::EVENT_PLAYER_CREATED, VideoPlayerView::EVENT_CAN_PLAY,
                           VideoPlayerView::EVENT_PLAY, VideoPlayerView::EVENT_PAUSE, VideoPlayerView::EVENT_END,
                           VideoPlayerView::EVENT_TIME_UPDATE});
    player->initialize(true, false, false);
    EXPECT_TRUE(events.seen.empty()) << "never inside the call";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return events.count("playerCreated") == 1; }));
    player->load("build/video/test.mp4");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return events.count("canPlay") == 1; }, 20000));
    EXPECT_NEAR(player->duration(), 1.0, 0.2);
    // The frames reach the view in the window: the test source's colours.
    auto* qt = dynamic_cast<QtVideoPlayerView*>(player.get());
    QImage shot;
    // The widget is the context of the connection, which therefore ends with it. Each frame
    // overwrites shot, leaving the latest one.
    QObject::connect(qt->widget()->videoSink(), &QVideoSink::videoFrameChanged, qt->widget(),
                     [&shot](const QVideoFrame& frame) { shot = frame.toImage(); });
    player->play();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !events.times.empty() && events.times.back() > 0.3; }, 20000));
    ASSERT_FALSE(shot.isNull());
    // Samples every eighth pixel both ways. Black, grey and white fall below the saturation limit,
    // so a blank picture counts 0.
    int coloured = 0;
    for (int y = 0; y < shot.height(); y += 8) {
        for (int x = 0; x < shot.width(); x += 8) {
            const QColor c = shot.pixelColor(x, y);
            if (c.saturation() > 80 && c.value() > 80) ++coloured;
        }
    }
    EXPECT_GT(coloured, 20) << "no picture in the player view";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return events.count("end") == 1; }, 20000));
    EXPECT_GE(events.count("play"), 1);
    EXPECT_FALSE(events.times.empty());
    player->dispose();
}

TEST_F(NativeViewsTest, APathLeavingTheBaseFolderIsNotLoaded)
{
    QtNativeViews views(window.get());
    QTemporaryDir other;
    auto player = views.createVideoPlayer(QRectF(0, 0, 100, 100), 1, dir.filePath("base").toStdString());
    auto* qt = dynamic_cast<QtVideoPlayerView*>(player.get());
    // One path climbs out with "..", the other is absolute. Neither file exists, so an empty
    // source means the path was turned down before the player got it, not that loading failed.
    for (const std::string& path : {std::string("../outside.mp4"), other.filePath("x.mp4").toStdString()}) {
        player->load(path);
        EXPECT_TRUE(qt->player()->source().isEmpty()) << path;
    }
    player->dispose();
}

TEST_F(NativeViewsTest, TheWebViewLoadsALocalPageAndLivesInTheWindow)
{
    // The browser engine refuses its sandbox to root, which test machines
    // may run as; the page here is the test's own.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QFile page(dir.filePath("seite.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Seite</h1></body></html>");
    page.close();
    QtNativeViews views(window.get());
    auto view = views.createWebView();
    EXPECT_EQ(view->location(), WebView::BLANK);
    Events events;
    events.watch(*view, {WebView::EVENT_COMPLETE, WebView::EVENT_ERROR});
    view->loadURL(page.fileName().toStdString());
    // Either event ends the wait, so a failed load shows up at once as "error" in the comparison
    // instead of running into the limit.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !events.seen.empty(); }, 30000));
    EXPECT_EQ(events.seen, std::vector<std::string>{"complete"});

    auto* qt = dynamic_cast<QtWebView*>(view.get());
    ASSERT_NE(qt, nullptr);
    // Here the rectangle is in stage units already: (0, 120, 2048, 1416) halves to (0, 60, 1024,
    // 708).
    view->attach(QRectF(0, 120, 2048, 1416));
    ASSERT_TRUE(window->hasNativeView(qt->view()));
    EXPECT_EQ(qt->view()->geometry(), QRect(0, 60, 1024, 708));
    EXPECT_TRUE(qt->view()->isVisible());
    // detach() only hides the widget and leaves it in the window, which lets attach() show the
    // same one again.
    view->detach();
    EXPECT_FALSE(qt->view()->isVisible());
    EXPECT_TRUE(window->hasNativeView(qt->view()));
    view->attach(QRectF(0, 120, 2048, 1416));
    EXPECT_TRUE(qt->view()->isVisible());
    QPointer<QWebEngineView> widget = qt->view();
    view->dispose();
    EXPECT_FALSE(window->hasNativeView(widget));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}
