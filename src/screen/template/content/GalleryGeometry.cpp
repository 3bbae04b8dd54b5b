/*
 * Computes positions and sizes for the gallery strips, their items and the tile grid, with no
 * display objects and no state. A view passes in measured widths and heights with the scale and
 * applies the returned boxes. For the selectable gallery, selectableStrip comes first, because its
 * item width and strip width feed the scroll test and the two throw functions.
 */
#include "screen/template/content/GalleryGeometry.h"

#include "screen/ScreenMath.h"

#include <algorithm>
#include <cmath>

namespace screen::tmpl::content {

namespace gallery {

double fullPaddingSide(double scale)
{
    return scaledBy(6, scale);
}

double fullPaddingTopBottom(double scale)
{
    return scaledBy(30, scale);
}

// The paddings are taken out of the 667 design height: at scale 1 with 30 above and below, 607
// remain.
double fullDefaultBlockHeight(double scale, double paddingTop, double paddingBottom)
{
    return roundHalfUp(667 * scale - (paddingTop + paddingBottom));
}

// With two or more items the strip reaches 3 scaled units under each arrow: block 1000, arrows 40,
// scale 1 give x 37 and width 926, with the right arrow at 960. With fewer, the arrow widths are
// ignored and both margins are 26, which leaves 948.
FullStrip fullStrip(double blockWidth, double blockHeight, double scale, std::size_t itemCount,
                    double leftArrowWidth, double rightArrowWidth)
{
    FullStrip out;
    double left = 0;
    double right = 0;
    if (itemCount >= 2) {
        out.arrows = true;
        out.rightArrowX = blockWidth - rightArrowWidth;
        left = leftArrowWidth - 3 * scale;
        right = rightArrowWidth - 3 * scale;
    } else {
        left = right = 29 * scale - 3 * scale;
    }
    out.strip = {left, 0, roundHalfUp(blockWidth - left - right), blockHeight};
    return out;
}

double selectablePaddingTop(double scale)
{
    return scaledBy(20, scale);
}

double selectablePaddingSide(double scale)
{
    return scaledBy(6, scale);
}

// The number of items a view comes from the default width, then the items are stretched to fill
// the strip. Block 1000, arrows 40, scale 1: the strip is 926 wide, 926 / 239 gives 3 a view, and
// each item becomes 309 wide. Rounding can make a full view slightly wider than the strip, here
// 927.
SelectableStrip selectableStrip(double blockWidth, double scale, double leftArrowWidth, double leftArrowHeight,
                                double rightArrowWidth, double rightArrowHeight)
{
    SelectableStrip out;
    out.rightArrowX = roundHalfUp(blockWidth - rightArrowWidth);
    const double x = roundHalfUp(leftArrowWidth - 3 * scale);
    const double c = roundHalfUp(blockWidth - x - rightArrowWidth + 3 * scale);
    out.strip = {x, 0, c, roundHalfUp(std::max(leftArrowHeight, rightArrowHeight))};
    out.defaultItemWidth = scaledBy(239, scale);
    // A strip narrower than one default item still shows one item a view:
    // no view of zero items and no infinite item width.
    const double k = out.defaultItemWidth > 0 ? std::floor(c / out.defaultItemWidth) : 1;
    out.perView = int(std::max(1.0, k));
    out.itemWidth = roundHalfUp(c / out.perView);
    return out;
}

// The half item of tolerance keeps rounding from causing a scroll. With strip 926 and default
// width 239 the limit is 1045.5: three items of 309 (927) stay still, four (1236) scroll.
bool selectableScrolls(double totalWidth, double stripWidth, double defaultItemWidth)
{
    return totalWidth > stripWidth + defaultItemWidth * 0.5;
}

// Gives the target one item back, cut to a whole number and never below 0: from 400 with items of
// 309 it is 91, from 100 it is 0. At the start there is no target.
std::optional<double> selectableThrowLeft(double position, double itemWidth)
{
    if (!(position > 0)) return std::nullopt;
    return std::max(0.0, std::trunc(position - itemWidth));
}

std::optional<double> selectableThrowRight(double position, double itemWidth, double totalWidth, double stripWidth)
{
    if (!(position < totalWidth)) return std::nullopt;
    // The target stops where the last item meets the strip's right edge: total 1236 and strip 926
    // end at 310, so from 309 the throw goes to 310, not 618. The outer max gives 0 when the items
    // are narrower than the strip.
    return std::max(0.0, std::trunc(std::min(position + itemWidth, totalWidth - stripWidth)));
}

double fullItemInset(double scale)
{
    return scaledBy(12, scale);
}

double fullItemTextWidth(double itemWidth, double scale)
{
    return roundHalfUp(itemWidth - 2 * fullItemInset(scale));
}

std::optional<Box> fullItemPictureArea(double itemWidth, double itemHeight, double textBottom, double scale)
{
    const double width = fullItemTextWidth(itemWidth, scale);
    // Leaves 30 scaled units free below the picture: item height 607 with texts ending at 200
    // gives 377 at scale 1.
    const double height = roundHalfUp(itemHeight - textBottom - 30 * scale);
    // Texts that fill the page leave no area: a negative one would mirror
    // the picture in the shrink fit.
    if (!(width > 0) || !(height > 0)) return std::nullopt;
    return Box{fullItemInset(scale), textBottom, width, height};
}

// The copy starts where the picture ends and stops r above the bottom. For an item 309 by 400 at
// scale 1 the picture covers y 5 to 221, the copy 221 to 390, and the separator stands at x 308, y
// 148.
MinItem minItem(double itemWidth, double itemHeight, double scale)
{
    const double q = scaledBy(5, scale);
    const double r = scaledBy(10, scale);
    MinItem out;
    out.picture = {q, q, itemWidth - r, 216 * scale};
    const double copyHeight = itemHeight - out.picture.height - out.picture.y - r;
    out.copy = {q, itemHeight - copyHeight - r, itemWidth - r, copyHeight};
    // At least one pixel, as a scale below 0.5 would round the line away.
    const double separatorWidth = std::max(1.0, roundHalfUp(scale));
    const double separatorHeight = 105 * scale;
    out.separator = {itemWidth - separatorWidth, roundHalfUp(itemHeight / 2 - separatorHeight / 2), separatorWidth,
                     separatorHeight};
    return out;
}

// One factor, the smaller of the two, serves both sides, so proportions hold, and it starts at 1,
// so nothing is enlarged. 600 by 400 in a 276 by 377 area at (12, 200) shrinks by 0.46 to 276 by
// 184 at (12, 297). Only the position is rounded.
Box fitCentred(double width, double height, const Box& area)
{
    double f = 1;
    if (width > area.width && width > 0) f = std::min(f, area.width / width);
    if (height > area.height && height > 0) f = std::min(f, area.height / height);
    const double w = width * f;
    const double h = height * f;
    return {roundHalfUp(area.x + (area.width / 2 - w / 2)), roundHalfUp(area.y + (area.height / 2 - h / 2)), w, h};
}

} // namespace gallery

namespace tiles {

double paddingTop(double scale)
{
    return scaledBy(28, scale);
}

double paddingSide(double scale)
{
    return scaledBy(42, scale);
}

double gap(double scale)
{
    return scaledBy(4, scale);
}

double tileWidth(double blockWidth, double scale)
{
    // One gap comes off each half, which leaves two gaps between the tiles: block 1000 at scale 1
    // gives 496 + 8 + 496.
    return roundHalfUp(blockWidth * 0.5 - gap(scale));
}

double pictureHeight(double scale)
{
    return scaledBy(243, scale);
}

// Fills rows of two from (0, 0), without the paddings. A row is as high as its taller tile plus
// three gaps: heights 300, 250, 200 in a 1000 block at scale 1 give (0, 0), (504, 0) and (0, 312).
std::vector<Place> grid(const std::vector<double>& heights, double blockWidth, double scale)
{
    const double g = gap(scale);
    const double t = tileWidth(blockWidth, scale);
    std::vector<Place> out;
    out.reserve(heights.size());
    double x = 0;
    double y = 0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        out.push_back({x, y});
        // The second tile closes the row, so i - 1 exists here. A last tile without a partner
        // never advances y.
        if (i % 2 == 1) {
            x = 0;
            y += roundHalfUp(std::max(heights[i - 1], heights[i]) + 3 * g);
        } else {
            x += t + 2 * g;
        }
    }
    return out;
}

} // namespace tiles

} // namespace screen::tmpl::content
