#include "screen/template/slider/RibbonLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace screen::tmpl::slider::ribbons;

// NaN marks the shown slide's ribbon, which has no place.
void expectPlaces(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(actual[i]));
        } else {
            EXPECT_EQ(actual[i], expected[i]);
        }
    }
}

constexpr double N = NAN;

TEST(RibbonLayoutTest, EarlierSlidesLeftLaterSlidesRight)
{
    struct {
        const char* name;
        std::vector<double> widths;
        std::size_t shown;
        std::vector<double> expected;
    } cases[] = {
        {"three, first shown", {30, 30, 30}, 0, {N, 963, 994}},
        {"three, middle shown", {30, 30, 30}, 1, {0, N, 994}},
        {"three, last shown", {30, 30, 30}, 2, {0, 31, N}},
        // A wrapped title widens its ribbon and moves those beside it.
        {"wide second, first shown", {30, 52, 30}, 0, {N, 941, 994}},
        {"wide first, last shown", {52, 30, 30}, 2, {0, 53, N}},
        {"fractional widths round", {30.4, 30.5, 30}, 2, {0, 31, N}},
        {"single slide", {30}, 0, {N}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPlaces(positions(c.widths, c.shown, 1024), c.expected);
    }
}

TEST(RibbonLayoutTest, TransitionSteps)
{
    const std::vector<double> widths{30, 30, 30};
    // Slide 0 shown: ribbons 1 and 2 at the right edge.
    std::vector<RibbonState> atFirst{{0, false, 1}, {963, true, 1}, {994, true, 1}};
    auto steps = plan(widths, atFirst, 0, 2, 1024);
    EXPECT_EQ(steps[0].step, Step::FadeInLate);
    EXPECT_EQ(steps[0].x, 0);
    EXPECT_EQ(steps[1].step, Step::Move);
    EXPECT_EQ(steps[1].x, 31);
    EXPECT_EQ(steps[2].step, Step::FadeOut);

    // From 0 to 1, ribbon 2 already stands where it belongs.
    steps = plan(widths, atFirst, 0, 1, 1024);
    EXPECT_EQ(steps[0].step, Step::FadeInLate);
    EXPECT_EQ(steps[1].step, Step::FadeOut);
    EXPECT_EQ(steps[2].step, Step::Stay);

    // A ribbon at its place but faded (an earlier transition cut short) moves.
    std::vector<RibbonState> faded{{0, false, 1}, {963, true, 1}, {994, true, 0.4}};
    EXPECT_EQ(plan(widths, faded, 0, 1, 1024)[2].step, Step::Move);
    std::vector<RibbonState> hidden{{0, false, 1}, {963, true, 1}, {994, false, 1}};
    EXPECT_EQ(plan(widths, hidden, 0, 1, 1024)[2].step, Step::Move);

    // Back from 2 to 0.
    std::vector<RibbonState> atLast{{0, true, 1}, {31, true, 1}, {0, false, 1}};
    steps = plan(widths, atLast, 2, 0, 1024);
    EXPECT_EQ(steps[0].step, Step::FadeOut);
    EXPECT_EQ(steps[1].step, Step::Move);
    EXPECT_EQ(steps[1].x, 963);
    EXPECT_EQ(steps[2].step, Step::FadeInLate);
    EXPECT_EQ(steps[2].x, 994);
}

} // namespace
