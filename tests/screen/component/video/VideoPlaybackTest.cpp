/*
 * Checks how the playback view drives a native player, with fake native views in place of the real
 * ones. The player is made when the view reaches the stage, is given its file after
 * "playerCreated", and its events are passed on only from "canPlay" onwards. The tests send player
 * events by hand and compare the strings that make() collects in the shared event list. Disposing
 * the view stops and disposes the player.
 */
#include "screen/ShellFixture.h"

#include "screen/component/video/VideoPlayback.h"
#include "support/native/FakeNativeViews.h"

#include <gtest/gtest.h>

using namespace shelltest;
using screen::component::video::VideoPlayback;
using testsupport::native::FakeNativeViews;

namespace {

class VideoPlaybackTest : public ShellFixture {
protected:
    FakeNativeViews views;
    std::vector<std::string> events;

    // Records each relayed event as its type. A number sent along is added in whole tenths, so a
    // time of 1.5 becomes "timeUpdate 15".
    std::shared_ptr<VideoPlayback> make(double w = 1000, double h = 600, double scale = 2)
    {
        auto playback = std::make_shared<VideoPlayback>(buildPath("video/film.mp4"), w, h, scale);
        for (const char* e : {VideoPlayback::EVENT_CAN_PLAY, VideoPlayback::EVENT_PLAY, VideoPlayback::EVENT_PAUSE,
                              VideoPlayback::EVENT_END, VideoPlayback::EVENT_TIME_UPDATE}) {
            playback->addEventListener(e, platform::makeListener([this](platform::Event& ev) {
                std::string seen = ev.type();
                if (auto* s = ev.dataAs<double>()) seen += " " + std::to_string(int(*s * 10));
                events.push_back(seen);
            }));
        }
        return playback;
    }
};

} // namespace

TEST_F(VideoPlaybackTest, TheViewPortIsTheStageAreaDividedByScale)
{
    start();
    auto holder = std::make_shared<platform::display::Sprite>();
    holder->setPosition(60, 20);
    root().addChild(holder);
    auto playback = make();
    playback->setPosition(40, 30);
    EXPECT_EQ(playback->player(), nullptr) << "nothing before the stage";
    holder->addChild(playback);
    auto player = views.lastPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(playback->player(), player);
    // The positions add up to 60 + 40 = 100 and 20 + 30 = 50. Divided by the scale 2 this gives 50
    // and 25, and 1000 x 600 becomes 500 x 300.
    EXPECT_EQ(player->port, QRectF(50, 25, 500, 300));
    EXPECT_EQ(player->portScale, 2);
    EXPECT_EQ(player->base, kol->directoryBase());
    EXPECT_EQ(player->switches, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(player->loadedPath.empty()) << "loads once the player is made";

    player->send("playerCreated");
    EXPECT_EQ(player->loadedPath, "build/video/film.mp4");
    EXPECT_EQ(player->loadedType, "video/mp4");

    // Nothing is relayed before "canPlay", which is relayed once.
    for (const char* e : {"play", "pause", "end"}) player->send(e);
    // This time is dropped for good: the list expected below holds only the 1.5 sent after
    // "canPlay".
    player->sendTime(3);
    EXPECT_TRUE(events.empty());
    player->send("canPlay");
    player->send("canPlay");
    player->send("play");
    player->sendTime(1.5);
    player->send("pause");
    player->send("end");
    EXPECT_EQ(events, (std::vector<std::string>{"canPlay", "play", "timeUpdate 15", "pause", "end"}));

    // A second stage addition opens nothing more.
    holder->removeChild(playback.get());
    holder->addChild(playback);
    EXPECT_EQ(views.players.size(), 1u);

    playback->dispose();
    EXPECT_TRUE(player->isDisposed());
    // The order matters: the player is stopped first and disposed after that.
    EXPECT_EQ(std::vector<std::string>(player->calls.end() - 2, player->calls.end()),
              (std::vector<std::string>{"stop", "dispose"}));
    holder->removeFromParent(true);
}

TEST_F(VideoPlaybackTest, NothingHappensWhereNoPlayerIsOffered)
{
    start();
    // Set before the view is added, because adding it is what asks for a player.
    views.offersPlayer = false;
    auto playback = make();
    root().addChild(playback);
    EXPECT_EQ(playback->player(), nullptr);
    EXPECT_TRUE(views.players.empty());
    playback->removeFromParent(true);
    EXPECT_TRUE(events.empty());
}

TEST_F(VideoPlaybackTest, ADisposalBeforeCanPlayStopsThePlayerAndSendsNothing)
{
    start();
    auto playback = make();
    root().addChild(playback);
    auto player = views.lastPlayer();
    player->send("playerCreated");
    playback->removeFromParent(true);
    EXPECT_TRUE(player->isDisposed());
    // A player may still report after its disposal; the view must not pass that on.
    player->send("canPlay");
    EXPECT_TRUE(events.empty());
}
