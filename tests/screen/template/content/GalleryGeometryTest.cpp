/*
 * Checks the layout arithmetic of the galleries and the tile grid with plain numbers, without
 * display objects, frames or loads. The tests are mostly tables: a row gives the inputs and the
 * result worked out by hand, and a loop compares the two under the row's name or value. Results
 * are compared exactly because they are whole numbers in these rows, so a change of rounding or of
 * a strict comparison shows up at once.
 */
#include "screen/template/content/GalleryGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using namespace screen::tmpl::content;
using gallery::Box;

// The expected value reads: arrows shown, x of the right arrow, box of the strip. Arrow widths are
// given even for one item, where they must not affect the result.
struct FullCase {
    const char* name;
    double blockWidth, blockHeight, scale;
    std::size_t items;
    double leftArrow, rightArrow;
    gallery::FullStrip expected;
};

// For three items the right arrow stands at 1012 - 60 = 952. The strip runs from 60 - 3 = 57 to
// 952 + 3 = 955, which makes it 898 wide.
TEST(GalleryGeometryTest, FullGalleryStripSitsBetweenItsArrows)
{
    const FullCase cases[] = {
        // One item: no arrows, 26 s from both sides.
        {"one item", 1012, 607, 1, 1, 60, 60, {false, 0, {26, 0, 960, 607}}},
        {"one item at 2", 2024, 1214, 2, 1, 120, 120, {false, 0, {52, 0, 1920, 1214}}},
        // Arrows at both ends, the strip 3 s under each.
        {"three items", 1012, 607, 1, 3, 60, 60, {true, 952, {57, 0, 898, 607}}},
        {"two items, unequal arrows", 1000, 500, 1, 2, 50, 70, {true, 930, {47, 0, 886, 500}}},
        // Without items nothing is shown, but the strip stays inset.
        {"no items", 1012, 607, 1, 0, 60, 60, {false, 0, {26, 0, 960, 607}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gallery::fullStrip(c.blockWidth, c.blockHeight, c.scale, c.items, c.leftArrow, c.rightArrow),
                  c.expected);
    }
}

// The height is 667 times the scale, less both paddings, rounded with halves upward: 667 - 60 =
// 607, and without a bottom padding 637.
TEST(GalleryGeometryTest, FullGalleryHeightWithoutOneGiven)
{
    struct {
        double scale, top, bottom, expected;
    } cases[] = {
        {1, 30, 30, 607},
        {1.5, 45, 45, 911}, // 1000.5 - 90 = 910.5, halves upward
        {1, 30, 0, 637},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(gallery::fullDefaultBlockHeight(c.scale, c.top, c.bottom), c.expected);
    }
    EXPECT_EQ(gallery::fullPaddingSide(1), 6);
    EXPECT_EQ(gallery::fullPaddingTopBottom(1.5), 45);
    EXPECT_EQ(gallery::selectablePaddingTop(1.5), 30);
}

// The strip gets the block's width less both arrows, plus 3 under each: 1074 - 2 * 37 = 1000. The
// rows at 956 and 955 sit on the edge: 956 / 239 is exactly 4, while 955 gives 3 items of 318.33,
// rounded to 318.
TEST(GalleryGeometryTest, SelectableStripItemsPerView)
{
    struct {
        const char* name;
        double blockWidth, scale, arrowWidth, arrowHeight;
        double x, c, h, d;
        int k;
        double w;
    } cases[] = {
        {"c = 1000", 1074, 1, 40, 300, 37, 1000, 300, 239, 4, 250},
        {"c = 956", 1030, 1, 40, 300, 37, 956, 300, 239, 4, 239},
        {"c = 955", 1029, 1, 40, 300, 37, 955, 300, 239, 3, 318},
        // Narrower than one default item: still one item a view.
        {"narrower than D", 200, 1, 40, 300, 37, 126, 300, 239, 1, 126},
        {"no room at all", 74, 1, 40, 300, 37, 0, 300, 239, 1, 0},
        {"scale 2", 2148, 2, 80, 600, 74, 2000, 600, 478, 4, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The right arrow is passed 10 lower than the left one; the strip's height must still be
        // 300.
        const auto s = gallery::selectableStrip(c.blockWidth, c.scale, c.arrowWidth, c.arrowHeight, c.arrowWidth,
                                                c.arrowHeight - 10);
        EXPECT_EQ(s.strip, (Box{c.x, 0, c.c, c.h}));
        EXPECT_EQ(s.defaultItemWidth, c.d);
        EXPECT_EQ(s.perView, c.k);
        EXPECT_EQ(s.itemWidth, c.w);
        // At least one item per view is assumed even with no room, so the division gives 0 and not
        // infinity or NaN.
        EXPECT_TRUE(std::isfinite(s.itemWidth));
        EXPECT_EQ(s.rightArrowX, c.blockWidth - c.arrowWidth);
    }
}

// A small excess is tolerated: the strip scrolls only when the total is strictly more than the
// view plus half a default item, here 1000 + 119.5.
TEST(GalleryGeometryTest, SelectableStripScrollsOnlyWhenItemsOverflow)
{
    struct {
        double total;
        bool scrolls;
    } cases[] = {
        {1000, false},   // four items of 250
        {1119.5, false}, // exactly c + D / 2
        {1120, true},
        {1250, true}, // five items
        {1245, true}, // four with pictures and one narrower without
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(gallery::selectableScrolls(c.total, 1000, 239), c.scrolls);
    }
}

// With items of 250, a total of 1250 and a view of 1000, the last position is 250. From 200 to the
// right the sum of 450 is cut to 250; from 260.9 to the left 10.9 becomes 10. An empty target
// means that no throw is started at all.
TEST(GalleryGeometryTest, SelectableArrowThrows)
{
    struct {
        const char* name;
        bool right;
        double position;
        std::optional<double> target;
    } cases[] = {
        {"right from 0", true, 0, 250},
        {"right from 200 stops at the end", true, 200, 250},
        {"right at the end stays", true, 250, 250},
        {"right past T does nothing", true, 1250, std::nullopt},
        {"right drops the fraction", true, 10.7, 250},
        {"left from 100 to 0", false, 100, 0},
        {"left from 250", false, 250, 0},
        {"left from 260.9 drops the fraction", false, 260.9, 10},
        {"left at 0 does nothing", false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = c.right ? gallery::selectableThrowRight(c.position, 250, 1250, 1000)
                                    : gallery::selectableThrowLeft(c.position, 250);
        EXPECT_EQ(target, c.target);
    }
}

// The area keeps 12 free at each side and 30 below, times the scale. Under texts ending at 120 the
// height is 607 - 30 - 120 = 457. A height of exactly 0, as with texts ending at 577, already
// counts as no area.
TEST(GalleryGeometryTest, FullItemPictureAreaBelowTheTexts)
{
    struct {
        const char* name;
        double width, height, textBottom, scale;
        std::optional<Box> expected;
    } cases[] = {
        {"no texts", 898, 607, 0, 1, Box{12, 0, 874, 577}},
        {"under texts", 898, 607, 120, 1, Box{12, 120, 874, 457}},
        {"scale 2", 1796, 1214, 100, 2, Box{24, 100, 1748, 1054}},
        // Texts that fill the page leave no area: no picture rather than a
        // negative area.
        {"texts fill the page", 898, 607, 577, 1, std::nullopt},
        {"texts overflow", 898, 607, 700, 1, std::nullopt},
        {"too narrow", 20, 607, 0, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gallery::fullItemPictureArea(c.width, c.height, c.textBottom, c.scale), c.expected);
    }
}

// The copy starts where the picture area ends, 5 + 216 = 221, and stops 10 above the bottom, which
// leaves 69. The separator is centred vertically: (300 - 105) / 2 = 97.5, rounded to 98.
TEST(GalleryGeometryTest, MinItemParts)
{
    const auto one = gallery::minItem(250, 300, 1);
    EXPECT_EQ(one.picture, (Box{5, 5, 240, 216}));
    EXPECT_EQ(one.copy, (Box{5, 221, 240, 69}));
    EXPECT_EQ(one.separator, (Box{249, 98, 1, 105}));
    const auto two = gallery::minItem(500, 600, 2);
    EXPECT_EQ(two.picture, (Box{10, 10, 480, 432}));
    EXPECT_EQ(two.copy, (Box{10, 442, 480, 138}));
    EXPECT_EQ(two.separator, (Box{498, 195, 2, 210}));
    // Below scale 1 the separator keeps one pixel.
    EXPECT_EQ(gallery::minItem(250, 300, 0.4).separator.width, 1);
}

// One factor serves both sides, the smaller of the two ratios, and it never enlarges. For 4000 by
// 800 the ratios are 0.25 and 0.5, so 0.25 gives 1000 by 200, centred at y = 100.
TEST(GalleryGeometryTest, PicturesShrinkIntoTheirAreaAndCentre)
{
    struct {
        const char* name;
        double width, height;
        Box expected;
    } cases[] = {
        {"fits: kept and centred", 100, 50, {450, 175, 100, 50}},
        {"too wide", 2000, 400, {0, 100, 1000, 200}},
        {"too high", 200, 800, {450, 0, 100, 400}},
        {"both", 4000, 800, {0, 100, 1000, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gallery::fitCentred(c.width, c.height, Box{0, 0, 1000, 400}), c.expected);
    }
}

// Two columns share the width with 8 between them: (940 - 8) / 2 = 466, so the second starts at
// 474. A row is as high as its taller tile and the next follows 12 below: 350 + 12 = 362, then 362
// + 280 + 12 = 654. Both distances grow with the scale.
TEST(GalleryGeometryTest, TileGrid)
{
    EXPECT_EQ(tiles::tileWidth(940, 1), 466);
    EXPECT_EQ(tiles::gap(1), 4);
    EXPECT_EQ(tiles::paddingTop(1), 28);
    EXPECT_EQ(tiles::paddingSide(1), 42);
    // 243 * 1.5 = 364.5, with the half rounded upward.
    EXPECT_EQ(tiles::pictureHeight(1.5), 365);
    using P = tiles::Place;
    struct {
        const char* name;
        std::vector<double> heights;
        double width, scale;
        std::vector<P> expected;
    } cases[] = {
        {"five tiles, odd last on the left",
         {300, 350, 280, 280, 300},
         940,
         1,
         {{0, 0}, {474, 0}, {0, 362}, {474, 362}, {0, 654}}},
        {"taller left tile sets the row", {400, 100, 50}, 940, 1, {{0, 0}, {474, 0}, {0, 412}}},
        {"two tiles", {243, 243}, 940, 1, {{0, 0}, {474, 0}}},
        {"scale 2", {500, 500, 500}, 1880, 2, {{0, 0}, {948, 0}, {0, 524}}},
        {"none", {}, 940, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tiles::grid(c.heights, c.width, c.scale), c.expected);
    }
}

} // namespace
