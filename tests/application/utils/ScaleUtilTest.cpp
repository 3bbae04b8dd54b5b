#include "application/utils/ScaleUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using application::utils::ScaleUtil;
using application::utils::scaled;
using application::utils::scaleTenths;
using Scaled = ScaleUtil::Scaled;
using Rect = ScaleUtil::Rect;

namespace {

constexpr double NONE = ScaleUtil::NONE;

void expectScaled(const Scaled& actual, const Scaled& expected)
{
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
    EXPECT_DOUBLE_EQ(actual.scaleX, expected.scaleX);
    EXPECT_DOUBLE_EQ(actual.scaleY, expected.scaleY);
}

} // namespace

TEST(Scaled, RoundsHalvesUpExactlyWherePlainFloatingPointFails)
{
    struct Case {
        int n;
        double scale;
        int expected;
    };
    const Case cases[] = {
        // Floating point gives one less for each of these.
        {45, 0.7, 32}, {85, 0.7, 60}, {165, 0.7, 116}, {725, 0.7, 508},
        {25, 2.3, 58}, {45, 2.3, 104}, {445, 2.3, 1024}, {885, 2.3, 2036},
        // Plain halves and ordinary sizes.
        {5, 0.5, 3}, {15, 1.3, 20}, {13, 1.5, 20}, {7, 1.5, 11}, {20, 1.4, 28},
        {768, 1.0, 768}, {112, 1.6, 179}, {0, 2.7, 0}, {10, 3.0, 30},
        // Halves of negative sizes also go up.
        {-5, 0.5, -2}, {-45, 0.7, -31}, {-44, 0.1, -4},
        // A scale that is no whole number of tenths is rounded as it comes.
        {10, 1.25, 13}, {3, 0.333, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaled(c.n, c.scale), c.expected) << c.n << " x " << c.scale;
    }
}

TEST(Scaled, ScalesThatAreNoPositiveNumberAndResultsBeyondTheIntRange)
{
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    constexpr double INF = std::numeric_limits<double>::infinity();
    struct Case {
        int n;
        double scale;
        int expected;
    };
    const Case cases[] = {
        // No finite positive scale: no size.
        {10, std::nan(""), 0}, {10, INF, 0}, {10, -INF, 0}, {10, 0.0, 0}, {10, -0.0, 0}, {10, -0.7, 0},
        {MAX, -1.0, 0},
        // Whole tenths whose product leaves 64 bits, or only the int range.
        {MAX, 1e14, MAX}, {MIN, 1e14, MIN}, {MAX, 2.0, MAX}, {MIN, 2.0, MIN}, {-MAX, 1.1, MIN},
        // Other scales, beyond the int range or beyond every range.
        {MAX, 1.25, MAX}, {MIN, 1.25, MIN}, {2, 1e300, MAX}, {-2, 1e300, MIN}, {1, 1.7976931348623157e308, MAX},
        // At the edges of the range the answers are exact.
        {MAX, 1.0, MAX}, {MIN, 1.0, MIN}, {MAX, 0.5, 1073741824}, {MIN, 0.1, -214748365},
        {1, 1e-9, 0}, {1, 4.9e-324, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaled(c.n, c.scale), c.expected) << c.n << " x " << c.scale;
    }
}

TEST(Scaled, TenthsOfTheThemeScale)
{
    // The theme's scale is round(short side / 768 x 10) / 10.
    for (int shortSide : {600, 768, 800, 1080, 1200, 1536, 2048}) {
        const double scale = std::round(shortSide / 768.0 * 10) / 10;
        EXPECT_EQ(scaleTenths(scale), std::lround(shortSide / 768.0 * 10)) << shortSide;
    }
    EXPECT_EQ(scaleTenths(1.25), -1);
    EXPECT_EQ(scaleTenths(std::nan("")), -1);
}

TEST(ScaleUtil, FitToCoversTheTargetCentred)
{
    EXPECT_EQ(ScaleUtil::fitTo(100, 50, {0, 0, 300, 300}), (Rect{-150, 0, 600, 300}));
    EXPECT_EQ(ScaleUtil::fitTo(400, 300, {0, 0, 800, 500}), (Rect{0, -50, 800, 600}));
    EXPECT_EQ(ScaleUtil::fitTo(50, 100, {10, 20, 100, 100}), (Rect{10, -30, 100, 200}));
}

TEST(ScaleUtil, MaxBoundsShrinksOnlyAndPicksTheTestOrder)
{
    struct Case {
        Scaled object;
        double maxWidth;
        double maxHeight;
        Scaled expected;
    };
    const Case cases[] = {
        {{400, 100, 1, 1}, 200, 200, {200, 50, 0.5, 0.5}},
        // 4 is not greater than 6: the height test first (200 x 50), then the width test changes nothing.
        {{400, 100, 1, 1}, 300, 50, {200, 50, 0.5, 0.5}},
        // Width first, then the height test measures again and shrinks further.
        {{400, 300, 1, 1}, 200, 100, {133.33333333333334, 100, 1.0 / 3, 1.0 / 3}},
        {{400, 100, 1, 1}, 200, NONE, {200, 50, 0.5, 0.5}},
        {{100, 400, 1, 1}, NONE, 200, {50, 200, 0.5, 0.5}},
        {{400, 100, 1, 1}, NONE, NONE, {400, 100, 1, 1}},
        // An object that fits keeps even unequal factors.
        {{100, 50, 2, 0.5}, 200, 200, {100, 50, 2, 0.5}},
        // Unequal factors become equal when it shrinks: the height follows the new factor.
        {{400, 100, 2, 1}, 200, NONE, {200, 100, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.object.width << "x" << c.object.height << " into " << c.maxWidth << "x"
                                        << c.maxHeight);
        expectScaled(ScaleUtil::maxBounds(c.object, c.maxWidth, c.maxHeight), c.expected);
    }
}

TEST(ScaleUtil, MinBoundsGrowsOnly)
{
    expectScaled(ScaleUtil::minBounds({100, 50, 1, 1}, 200, 200), {400, 200, 4, 4});
    expectScaled(ScaleUtil::minBounds({100, 50, 1, 1}, 200, NONE), {200, 100, 2, 2});
    expectScaled(ScaleUtil::minBounds({400, 300, 1, 2}, 200, 200), {400, 300, 1, 2});
}

TEST(ScaleUtil, FitDimensionCoversWithTheLargerFactor)
{
    expectScaled(ScaleUtil::fitDimension({100, 100, 1, 1}, 200, 100), {200, 200, 2, 2});
    expectScaled(ScaleUtil::fitDimension({100, 100, 1, 1}, 100, 200), {200, 200, 2, 2});
    expectScaled(ScaleUtil::fitDimension({200, 100, 1, 1}, 100, 100), {200, 100, 1, 1});
    // A factor of 1 still makes the factors equal.
    expectScaled(ScaleUtil::fitDimension({200, 100, 2, 1}, 200, 50), {200, 200, 2, 2});
}

TEST(ScaleUtil, StretchDimensionScalesEachAxisOnItsOwn)
{
    expectScaled(ScaleUtil::stretchDimension({100, 50, 1, 1}, 300, 100), {300, 100, 3, 2});
    expectScaled(ScaleUtil::stretchDimension({100, 50, 1, 2}, 200, NONE), {200, 50, 2, 2});
    expectScaled(ScaleUtil::stretchDimension({100, 50, 1, 1}, NONE, 25), {100, 25, 1, 0.5});
}

TEST(ScaleUtil, FitWidthAndHeight)
{
    expectScaled(ScaleUtil::fitWidth({100, 50, 1, 1}, 300), {300, 150, 3, 3});
    expectScaled(ScaleUtil::fitWidth({100, 50, 1, 1}, 50), {50, 25, 0.5, 0.5});
    // Already equal: nothing, not even unequal factors.
    expectScaled(ScaleUtil::fitWidth({100, 50, 1, 2}, 100), {100, 50, 1, 2});
    expectScaled(ScaleUtil::fitHeight({100, 50, 1, 1}, 100), {200, 100, 2, 2});
    expectScaled(ScaleUtil::fitHeight({100, 50, 2, 1}, 50), {100, 50, 2, 1});
}
