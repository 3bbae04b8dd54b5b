/*
 * Drives a video popup with a scripted player in place of a real one. Tests send player events by
 * name, such as canPlay or pause, and read in player->calls what the popup asked the player to do.
 * openReady() brings several tests to the same point: file on disk, popup pushed and started,
 * player playing, call list empty. From there two directions must stay apart: player events update
 * the bar, and user input produces calls.
 */
#include "screen/ShellFixture.h"

#include "platform/display/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "screen/component/video/VideoPlayback.h"
#include "screen/popup/VideoPopup.h"
#include "support/native/FakeNativeViews.h"

#include <gtest/gtest.h>


using namespace shelltest;
using screen::popup::VideoPopup;
using testsupport::native::FakeNativeViews;
using testsupport::native::ScriptedVideoPlayer;

namespace {

class VideoPopupTest : public ShellFixture {
protected:
    FakeNativeViews views;
    std::shared_ptr<VideoPopup> popup;
    std::shared_ptr<ScriptedVideoPlayer> player;

    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
    }
    void TearDown() override
    {
        // TearDown() is also called by hand in the middle of one test, so the handles are released
        // here and not left to the fixture's destructor.
        popup.reset();
        player.reset();
        ShellFixture::TearDown();
    }
    // Pushes a popup for a video of the build and makes its player ready.
    void openReady(double duration = 605)
    {
        // The file must exist first; without one the popup shows its error text and no player is
        // created.
        writeText(buildPath("video/film.mp4"), MP4_HEAD);
        popup = std::make_shared<VideoPopup>(buildUrl("video/film.mp4"));
        root().pushPopup(popup);
        player = views.lastPlayer();
        ASSERT_NE(player, nullptr);
        // Set before the events are sent, because the slider takes its maximum from the duration
        // once the player can play.
        player->durationSeconds = duration;
        player->send("playerCreated");
        player->send("canPlay");
        player->send("play");
        frames(300);
        // Drops the play call the popup makes by itself, so that tests see the calls their own
        // actions cause.
        player->calls.clear();
    }
    // Drags the slider's thumb from its place to a share of the track.
    void dragTo(double share)
    {
        const auto& slider = popup->slider();
        const QRectF r = slider->getBounds(nullptr);
        const double range = slider->maximum() - slider->minimum();
        // The thumb's place is its share of the track: value 0 starts at the left edge, and a
        // target share of 0.5 ends in the middle.
        const QPointF from(r.left() + r.width() * (slider->value() / range), r.center().y());
        const QPointF to(r.left() + r.width() * share, r.center().y());
        auto* t = boot->touchProcessor();
        t->touchBegan(3, from);
        // Five moves under one touch id form a single drag, with the clock advancing 20 before
        // each; the last one, 5 / 5, lands on the target.
        for (int i = 1; i <= 5; ++i) {
            clock.advance(20);
            t->touchMoved(3, from + (to - from) * (i / 5.0));
        }
        t->touchEnded(3, to);
        frame();
    }
};

} // namespace

TEST(VideoPopupFormat, MinutesAndSeconds)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are rounded before they are split: 59.5 becomes 60 and so "1:00", not "0:60".
    // Minutes do not roll over into hours: 3605 = 60 x 60 + 5 gives "60:05".
    for (const Case& c : {Case{0, "0:00"}, Case{59.5, "1:00"}, Case{59.4, "0:59"}, Case{605, "10:05"},
                          Case{3605, "60:05"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(VideoPopup::_formatSeconds(c.seconds), c.text);
    }
}

TEST_F(VideoPopupTest, OnlyTheCloseButtonShowsUntilThePlayerCanPlay)
{
    writeText(buildPath("video/film.mp4"), MP4_HEAD);
    popup = std::make_shared<VideoPopup>(buildUrl("video/film.mp4"));
    root().pushPopup(popup);
    frames(300);
    EXPECT_TRUE(popup->closeButton()->visible());
    // The close button at the right, round(15 x scale) from the edge, in the
    // middle of the bar.
    const QRectF close = popup->closeButton()->getBounds(nullptr);
    EXPECT_EQ(close.right(), 1024 - 15);
    EXPECT_EQ(std::round(close.center().y()), 768 - 35);
    for (auto* hidden : {static_cast<platform::display::DisplayObject*>(popup->playButton().get()),
                         static_cast<platform::display::DisplayObject*>(popup->pauseButton().get()),
                         static_cast<platform::display::DisplayObject*>(popup->timeLabel().get()),
                         static_cast<platform::display::DisplayObject*>(popup->slider().get())})
        EXPECT_FALSE(hidden->visible());
    const auto& slider = popup->slider();
    // Range and page step before a duration is known; they change below once the player can play.
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->step(), 0.1);
    EXPECT_EQ(slider->pageStep(), 5);
    // Without live dragging the moves of one drag lead to a single seek, as the drag test expects.
    EXPECT_FALSE(slider->liveDragging());
    EXPECT_LT(slider->minimumPadding(), 0);
    // With both tracks closed to touches, a tap beside the thumb cannot make the video jump.
    EXPECT_FALSE(slider->minimumTrack()->touchable());
    EXPECT_FALSE(slider->maximumTrack()->touchable());
    auto p = views.lastPlayer();
    ASSERT_NE(p, nullptr);
    // The player covers the content above the bar of round(70 x scale).
    EXPECT_EQ(p->port, QRectF(0, 0, 1024, 768 - 70));

    p->durationSeconds = 605;
    p->send("playerCreated");
    p->send("canPlay");
    EXPECT_EQ(slider->maximum(), 605);
    EXPECT_EQ(slider->pageStep(), 30);
    EXPECT_TRUE(popup->pauseButton()->visible());
    EXPECT_FALSE(popup->playButton()->visible());
    EXPECT_TRUE(slider->visible());
    EXPECT_EQ(p->calls.back(), "play") << "starts by itself";
    EXPECT_TRUE(popup->isPlaying());
    EXPECT_EQ(popup->timeLabel()->text(), " 0:00 ");
    ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("video-popup.png")));
}

TEST_F(VideoPopupTest, TimeUpdatesMoveTheBarButNeverSeek)
{
    openReady();
    player->sendTime(59.5);
    EXPECT_EQ(popup->timeLabel()->text(), " 1:00 ");
    EXPECT_DOUBLE_EQ(popup->slider()->value(), 59.5);
    // Beyond the 605 seconds of the film: slider and label both stop at 605, so the text is 10:05
    // and not 60:05.
    player->sendTime(3605);
    EXPECT_EQ(popup->slider()->value(), 605) << "clamped to the range";
    EXPECT_EQ(popup->timeLabel()->text(), " 10:05 ");
    // Moving the slider from a time update must not count as user input, or playback would keep
    // seeking to its own position.
    EXPECT_TRUE(player->calls.empty());

    player->send("pause");
    EXPECT_TRUE(popup->playButton()->visible());
    EXPECT_FALSE(popup->pauseButton()->visible());
    EXPECT_FALSE(popup->isPlaying());
    player->send("play");
    player->send("end");
    EXPECT_TRUE(popup->playButton()->visible());
    EXPECT_FALSE(popup->pauseButton()->visible());
    EXPECT_EQ(popup->slider()->value(), 0);
    EXPECT_EQ(popup->timeLabel()->text(), " 0:00 ");
    EXPECT_TRUE(player->calls.empty());

    tapOn(*popup->playButton());
    EXPECT_EQ(player->calls, std::vector<std::string>{"play"});
}

TEST_F(VideoPopupTest, DraggingTheThumbSeeks)
{
    struct Case {
        const char* name;
        bool playing;
        std::vector<std::string> calls;
    };
    // A running video is paused for the drag and resumed after the seek; a paused one just seeks
    // and stays paused.
    for (const Case& c : {Case{"while playing", true, {"pause", "seek", "play"}}, Case{"while paused", false, {"seek"}}}) {
        SCOPED_TRACE(c.name);
        openReady(100);
        if (!c.playing) player->send("pause");
        dragTo(0.5);
        EXPECT_EQ(player->calls, c.calls);
        // Half of 100 seconds is 50, with some tolerance for where the thumb lands. The label is
        // therefore compared with the slider's actual value, not with a fixed text.
        EXPECT_NEAR(player->position, 50, 3);
        EXPECT_EQ(popup->timeLabel()->text(), " " + VideoPopup::_formatSeconds(popup->slider()->value()) + " ");
        popup->closeButton()->trigger();
        frames(300);
        EXPECT_TRUE(popup->isDisposed());
        EXPECT_TRUE(player->isDisposed());
    }
}

TEST_F(VideoPopupTest, AMissingFileShowsTheErrorTextAndTheCloseButton)
{
    // The fixture starts again with the debug switch on.
    TearDown();
    // Has to be set before SetUp(), which starts the shell again.
    debugConfig = true;
    SetUp();
    // One source is a URL with no file behind it, the other no location; both must end in the same
    // error view.
    for (const std::string& source : {buildUrl("video/fehlt.mp4"), std::string("no location at all")}) {
        SCOPED_TRACE(source);
        popup = std::make_shared<VideoPopup>(source);
        root().pushPopup(popup);
        frames(300);
        EXPECT_FALSE(popup->file());
        EXPECT_EQ(popup->playback(), nullptr);
        EXPECT_TRUE(views.players.empty());
        ASSERT_NE(popup->errorLabel(), nullptr);
        EXPECT_EQ(popup->errorLabel()->text(), " webview-error ") << "no URL without a file";
        EXPECT_TRUE(popup->closeButton()->visible());
        EXPECT_FALSE(popup->slider()->visible());
        if (source.starts_with("file:")) {
            ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("video-popup-error.png")));
        }
        tapOn(*popup->closeButton());
        frames(300);
        EXPECT_TRUE(root().popups().empty());
    }
}

TEST_F(VideoPopupTest, CloseDuringTheFadeInAndNoPlayerOffered)
{
    // Has to be set before the push, by which time a player would be created. The file itself
    // exists, so this is not the error case.
    views.offersPlayer = false;
    writeText(buildPath("video/film.mp4"), MP4_HEAD);
    popup = std::make_shared<VideoPopup>(buildPath("video/film.mp4"));
    root().pushPopup(popup);
    frames(100);
    EXPECT_EQ(popup->state(), "stop") << "still fading in";
    EXPECT_EQ(popup->errorLabel(), nullptr) << "black with its close button only";
    EXPECT_TRUE(popup->closeButton()->visible());
    EXPECT_FALSE(popup->pauseButton()->visible());
    // The button closes even in the middle of the fade-in, where an unforced close() has no
    // effect.
    popup->closeButton()->trigger();
    frames(300);
    EXPECT_TRUE(popup->isDisposed());
    EXPECT_TRUE(root().popups().empty());
}

TEST_F(VideoPopupTest, StartAndStopDoNotPause)
{
    openReady();
    // Its source names no video of the build; the popup serves just to cover and stop the first
    // one.
    auto above = std::make_shared<VideoPopup>("nothing");
    root().pushPopup(above);
    frames(300);
    EXPECT_EQ(popup->state(), "stop");
    root().popPopup(*above);
    frames(300);
    EXPECT_EQ(popup->state(), "start");
    // Neither being covered nor being uncovered reaches the player.
    EXPECT_TRUE(player->calls.empty());
}

TEST_F(VideoPopupTest, BackNeverClosesItTheCloseButtonDoes)
{
    openReady();
    // Rules out that the popup stays open merely because it is still fading in or stopped.
    ASSERT_EQ(popup->state(), "start");
    // The key is left to the platform, the popup stays and keeps playing.
    EXPECT_TRUE(back());
    frames(300);
    EXPECT_FALSE(popup->isDisposed());
    EXPECT_EQ(root().popups().size(), 1u);
    EXPECT_TRUE(player->calls.empty());
    popup->close();
    frames(300);
    EXPECT_FALSE(popup->isDisposed()) << "an unforced close is the Back key's way";

    tapOn(*popup->closeButton());
    frames(300);
    EXPECT_TRUE(popup->isDisposed());
    EXPECT_TRUE(root().popups().empty());
}
