/*
 * Drives a four-frame clip with a hand-moved clock and checks which frame it shows. Time passes
 * only through clock.advance, after which a test reads currentFrame, so no real waiting is
 * involved. Being attached to a stage, directly or through a parent, is what lets time move the
 * clip; pausing, looping, completing and disposing are checked on top of that.
 */
#include "platform/core/ManualClock.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::display;

namespace {

class MovieClipTest : public ::testing::Test {
protected:
    MovieClipTest()
    {
        for (int i = 0; i < 4; ++i) frames.push_back(Texture::fromImage(QImage(8, 8, QImage::Format_ARGB32)));
    }

    // Declared before the stage, so it is built first and destroyed after it.
    ManualClock clock;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(100, 100);
    std::vector<std::shared_ptr<Texture>> frames;
};

} // namespace

TEST_F(MovieClipTest, AdvancesAtItsFrameRateOnlyWhileOnTheStage)
{
    auto holder = std::make_shared<Sprite>();
    auto clip = holder->addChild(std::make_shared<MovieClip>(frames, 12));
    EXPECT_TRUE(clip->isPlaying());

    // Off the stage time does not move it.
    clock.advance(1000);
    EXPECT_EQ(clip->currentFrame(), 0);

    // Added inside a hidden container: it still counts as shown on the stage.
    holder->setVisible(false);
    stage->addChild(holder);
    clock.advance(250); // 3 frames at 12 a second
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_EQ(clip->texture(), frames[3]);
    // A frame lasts 1000 / 12 = 83.3 ms, so one more step from frame 3 wraps to 0.
    clock.advance(1000.0 / 12); // loops
    EXPECT_EQ(clip->currentFrame(), 0);

    // Taking off the parent takes the clip off too: 500 ms is worth six frames and would otherwise
    // show frame 2.
    holder->removeFromParent();
    clock.advance(500);
    EXPECT_EQ(clip->currentFrame(), 0);

    stage->addChild(holder);
    // Two frames' time gives exactly frame 2, so the time spent off the stage is not made up.
    clock.advance(1000.0 / 6);
    EXPECT_EQ(clip->currentFrame(), 2);

    clip->pause();
    clock.advance(500);
    EXPECT_EQ(clip->currentFrame(), 2);
    clip->play();
    clock.advance(1000.0 / 12);
    EXPECT_EQ(clip->currentFrame(), 3);
    clip->stop();
    EXPECT_EQ(clip->currentFrame(), 0);
    EXPECT_FALSE(clip->isPlaying());
}

TEST_F(MovieClipTest, WithoutLoopingStopsOnTheLastFrameAndCompletes)
{
    auto clip = stage->addChild(std::make_shared<MovieClip>(frames, 12));
    clip->setLoop(false);
    int completes = 0;
    clip->addEventListener(MovieClip::EVENT_COMPLETE, makeListener([&](Event&) { ++completes; }));
    // All four frames last 333 ms; one jump far beyond that must still end on frame 3 and complete
    // once.
    clock.advance(2000);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(completes, 1);
}

TEST_F(MovieClipTest, DisposedOnTheStageLetsGoOfTheFrames)
{
    auto clip = stage->addChild(std::make_shared<MovieClip>(frames, 12));
    clock.advance(100);
    clip->dispose();
    // Read after dispose, since the check is only that the frame no longer changes.
    const int frame = clip->currentFrame();
    clock.advance(1000);
    EXPECT_EQ(clip->currentFrame(), frame);
    // Taking the disposed clip off afterwards is harmless.
    clip->removeFromParent();
    clock.advance(100);
}
