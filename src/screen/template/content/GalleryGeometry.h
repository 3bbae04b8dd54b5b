#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace screen::tmpl::content {

// The arithmetic of the two gallery blocks, their items and the image-tile
// grid, apart from the display objects so that each rule can be checked on
// its own. Every [v] below is v rounded to the nearest whole pixel, halves
// upward; s is the block's scale.
namespace gallery {

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Box&) const = default;
};

// The full-height gallery's paddings before the content file's "dimension":
// sides [6 s], top and bottom [30 s].
double fullPaddingSide(double scale);
double fullPaddingTopBottom(double scale);
// The height it fills when none is given: [667 s - (pt + pb)].
double fullDefaultBlockHeight(double scale, double paddingTop, double paddingBottom);

// Where the full-height gallery puts its strip and right arrow. With two or
// more items the arrows stand at both ends (their widths after fitting them
// to the block height) and the strip reaches 3 s under each; with fewer
// there are no arrows and the strip keeps 26 s from both sides.
struct FullStrip {
    bool arrows = false;
    double rightArrowX = 0;
    Box strip;
    bool operator==(const FullStrip&) const = default;
};
FullStrip fullStrip(double blockWidth, double blockHeight, double scale, std::size_t itemCount,
                    double leftArrowWidth, double rightArrowWidth);

// The selectable strip's paddings: top [20 s], sides [6 s], bottom 0.
double selectablePaddingTop(double scale);
double selectablePaddingSide(double scale);

// The selectable strip: c, its width, between arrows drawn at their own
// size; D = [239 s], the default item width; k items per view (at least one,
// however narrow the strip) and each item w = [c / k] wide; h the taller
// arrow's height.
struct SelectableStrip {
    double rightArrowX = 0;
    Box strip;
    double defaultItemWidth = 0;
    int perView = 1;
    double itemWidth = 0;
    bool operator==(const SelectableStrip&) const = default;
};
SelectableStrip selectableStrip(double blockWidth, double scale, double leftArrowWidth, double leftArrowHeight,
                                double rightArrowWidth, double rightArrowHeight);
// Whether the items of total width T overflow the strip by more than half a
// default item, so that arrows and scrolling are needed.
bool selectableScrolls(double totalWidth, double stripWidth, double defaultItemWidth);
// The targets of the arrows at scroll position p: none when that arrow has
// nothing to do (p at 0, or at T or beyond), else the whole part of p - w
// (at least 0) and of min(p + w, T - c).
std::optional<double> selectableThrowLeft(double position, double itemWidth);
std::optional<double> selectableThrowRight(double position, double itemWidth, double totalWidth, double stripWidth);

// A "full" item: the side inset p = [12 s] and the text width e.
double fullItemInset(double scale);
double fullItemTextWidth(double itemWidth, double scale);
// The picture area below texts that end at textBottom; none when the texts
// leave no room (the item then shows no picture).
std::optional<Box> fullItemPictureArea(double itemWidth, double itemHeight, double textBottom, double scale);

// A "min" item: the picture area, the copy's box, the separator's box.
struct MinItem {
    Box picture;
    Box copy;
    Box separator;
    bool operator==(const MinItem&) const = default;
};
MinItem minItem(double itemWidth, double itemHeight, double scale);

// A picture of the given size shrunk (never enlarged) to fit the area and
// centred in it at whole pixels: its box.
Box fitCentred(double width, double height, const Box& area);

} // namespace gallery

namespace tiles {

// The image-tiles block's paddings before "dimension": top [28 s], sides [42 s].
double paddingTop(double scale);
double paddingSide(double scale);
// The gap unit g = [4 s] and the tile width t = [W / 2 - g] of a block W wide.
double gap(double scale);
double tileWidth(double blockWidth, double scale);
// The height of a tile's picture area before (or without) its picture: [243 s].
double pictureHeight(double scale);

struct Place {
    double x = 0;
    double y = 0;
    bool operator==(const Place&) const = default;
};
// The two-column grid of tiles with these heights: the left column at 0, the
// right at t + 2g; each row [h + 3g] below the previous, h the taller tile of
// that row; an odd last tile alone on the left.
std::vector<Place> grid(const std::vector<double>& heights, double blockWidth, double scale);

} // namespace tiles

} // namespace screen::tmpl::content
