/*
 * Drives a slider with simulated touches and a progress bar with plain values, and checks where
 * their parts end up. make() puts the slider on the fixture's root and records three of its event
 * types in events, so a test can check their order along with the value. Touches use stage
 * coordinates, while the thumb and tracks are read relative to the slider's origin at (100, 100).
 */
#include "support/ui/UiFixture.h"

#include "platform/display/Quad.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Slider.h"

#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;
using display::Quad;

namespace {

class SliderTest : public uitest::UiFixture {
protected:
    std::shared_ptr<Slider> slider;
    std::vector<std::string> events;

    // 300 wide at (100, 100); a 20-pixel thumb overhanging each end by half.
    void make(bool live)
    {
        slider = root->addChild(std::make_shared<Slider>());
        slider->setPosition(100, 100);
        slider->setSize(300, 8);
        slider->setMinimumTrackSkin(std::make_shared<Quad>(10, 8, 0xCCCCCC));
        slider->setMaximumTrackSkin(std::make_shared<Quad>(10, 8, 0x5C5C5C));
        slider->setThumbSkin(std::make_shared<Quad>(20, 20, 0xFFFFFF));
        // The thumb's left edge travels from -10 to 300 - 20 + 10 = 290: 300 pixels for 100 units,
        // or 3 pixels a unit. The drag distances in the tests rest on this.
        slider->setMinimumPadding(-10);
        slider->setMaximumPadding(-10);
        slider->setMaximum(100);
        slider->setStep(0.1);
        slider->setLiveDragging(live);
        // Added after the settings above, so whatever those send is not recorded.
        for (const char* type : {Slider::EVENT_BEGIN_INTERACTION, Slider::EVENT_END_INTERACTION, Slider::EVENT_CHANGE})
            slider->addEventListener(type, makeListener([this, type](Event&) { events.push_back(type); }));
        slider->validate();
    }
};

} // namespace

TEST_F(SliderTest, WithoutLiveDraggingTheValueChangesOnlyOnRelease)
{
    make(false);
    // The thumb's centre sits on the track's start at the minimum.
    EXPECT_DOUBLE_EQ(slider->thumb()->x() + 10, 0);
    touches.touchBegan(0, {100, 104});
    dragBy(0, {100, 104}, {150, 0}, 5);
    EXPECT_DOUBLE_EQ(slider->value(), 0);
    EXPECT_DOUBLE_EQ(slider->thumb()->x() + 10, 150);
    EXPECT_DOUBLE_EQ(slider->minimumTrack()->width(), 150);
    // 150 of 300 pixels give 50. The change comes before the end of the interaction, so a listener
    // for the end already finds the new value.
    touches.touchEnded(0, {250, 104});
    EXPECT_DOUBLE_EQ(slider->value(), 50);
    EXPECT_EQ(events, (std::vector<std::string>{"beginInteraction", "change", "endInteraction"}));
}

TEST_F(SliderTest, LiveDraggingChangesOnEveryMoveAndTracksIgnoreTouches)
{
    make(true);
    touches.touchBegan(0, {100, 104});
    // Three moves of 30 pixels are 10 units each: 10, 20, 30. The release then adds no fourth
    // change.
    dragBy(0, {100, 104}, {90, 0}, 3);
    EXPECT_DOUBLE_EQ(slider->value(), 30);
    touches.touchEnded(0, {190, 104});
    EXPECT_EQ(std::count(events.begin(), events.end(), "change"), 3);

    // A touch on a track does nothing.
    events.clear();
    // Pixel 250 of the track, clear of the thumb at 90; jumping there would give about 83.3.
    tap({350, 104});
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(slider->value(), 30);

    // Values set by code are kept in range and on the step, and announced.
    slider->setValue(33.333);
    EXPECT_DOUBLE_EQ(slider->value(), 33.3);
    slider->setValue(500);
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "change"}));
}

TEST_F(SliderTest, ProgressBarFillGrowsFromItsWidthWithinFractionalPaddings)
{
    auto bar = root->addChild(std::make_shared<ProgressBar>());
    bar->setBackgroundSkin(std::make_shared<Quad>(300, 20));
    bar->setFillSkin(std::make_shared<Quad>(14, 10));
    bar->setPadding({3.2, 3.2, 4.8, 3.2});
    bar->setMinimum(1);
    bar->setMaximum(100);
    const double inner = 300 - 6.4;
    struct Case {
        double value;
        double fill;
    };
    // An empty bar shows the fill skin's own width of 14, not 0. For 50.5 the share is (50.5 - 1)
    // / 99 = 0.5, so the width is 14 + 279.6 * 0.5 = 153.8; 200 is held at the maximum.
    for (const Case& c : {Case{1, 14}, Case{50.5, 14 + (inner - 14) * 0.5}, Case{100, inner}, Case{200, inner}}) {
        bar->setValue(c.value);
        bar->validate();
        EXPECT_NEAR(bar->fill()->width(), c.fill, 1e-9) << c.value;
    }
    EXPECT_DOUBLE_EQ(bar->fill()->x(), 3.2);
    EXPECT_DOUBLE_EQ(bar->fill()->height(), 20 - 8);
}
