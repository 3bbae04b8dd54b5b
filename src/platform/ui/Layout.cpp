/*
 * Places items in a column or a row with one shared routine, lineLayout(). The vertical and
 * horizontal layouts only translate their paddings and alignments into directions along and across
 * the line. The routine validates and measures the items, settles the area's size, positions the
 * items and reports both content and area size. Setters send a change event only when a value
 * really differs.
 */
#include "platform/ui/Layout.h"

#include "platform/display/DisplayObject.h"
#include "platform/ui/Control.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

using display::DisplayObject;

namespace {

// Brings a control's measured size up to date before it is read; other display objects count with
// the size they have.
void validateItem(DisplayObject& o)
{
    if (auto* c = dynamic_cast<Control*>(&o)) c->validate();
}

// The lower bound wins when the bounds cross: 50 between 80 and 60 gives 80.
double clampTo(double v, double lo, double hi)
{
    return std::clamp(v, lo, std::max(lo, hi));
}

// The line layouts share one algorithm with the axes swapped: "main" runs
// along the line, "cross" across it.
struct Axis {
    bool vertical;
    double mainOf(const DisplayObject& o) const { return vertical ? o.height() : o.width(); }
    double crossOf(const DisplayObject& o) const { return vertical ? o.width() : o.height(); }
    void setCross(DisplayObject& o, double v) const { vertical ? o.setWidth(v) : o.setHeight(v); }
    void place(DisplayObject& o, double main, double cross) const
    {
        if (vertical) o.setPosition(cross, main);
        else o.setPosition(main, cross);
    }
};

// Alignment without a direction, so that left and top, or right and bottom, share one code path.
enum class Place { Start, Center, End, Stretch };

// Items must not be null. The steps depend on their order: the size across the line comes first,
// because stretching an item can change its length along the line, as with wrapped text.
LayoutResult lineLayout(const std::vector<std::shared_ptr<DisplayObject>>& items, const LayoutBounds& b,
                        const Axis& axis, double gap, double padMainStart, double padMainEnd, double padCrossStart,
                        double padCrossEnd, Place crossPlace, Place linePlace)
{
    const double explicitCross = axis.vertical ? b.explicitWidth : b.explicitHeight;
    const double explicitMain = axis.vertical ? b.explicitHeight : b.explicitWidth;
    const double minCross = axis.vertical ? b.minWidth : b.minHeight;
    const double maxCross = axis.vertical ? b.maxWidth : b.maxHeight;
    const double minMain = axis.vertical ? b.minHeight : b.minWidth;
    const double maxMain = axis.vertical ? b.maxHeight : b.maxWidth;

    for (const auto& item : items) validateItem(*item);
    const bool stretch = crossPlace == Place::Stretch;
    if (stretch && !std::isnan(explicitCross)) {
        for (const auto& item : items) {
            // Paddings larger than the area give a size of 0 instead of a negative one.
            axis.setCross(*item, std::max(0.0, explicitCross - padCrossStart - padCrossEnd));
            // Validated again so that the length along the line reflects the new size across it.
            validateItem(*item);
        }
    }

    double maxItemCross = 0;
    for (const auto& item : items) maxItemCross = std::max(maxItemCross, axis.crossOf(*item));
    double viewCross = !std::isnan(explicitCross)
                           ? explicitCross
                           : clampTo(maxItemCross + padCrossStart + padCrossEnd, minCross, maxCross);
    // Without a fixed size the widest item decides, so stretching has to wait until all are
    // measured. In a column with widths 80 and 120 and paddings of 10, the area is 140 and both
    // items become 120 wide.
    if (stretch && std::isnan(explicitCross)) {
        for (const auto& item : items) {
            axis.setCross(*item, std::max(0.0, viewCross - padCrossStart - padCrossEnd));
            validateItem(*item);
        }
    }

    double total = 0;
    // The gap counts between items only: three items of 30 with a gap of 10 take 110. With no
    // items, the content is just the paddings.
    for (std::size_t i = 0; i < items.size(); ++i) total += axis.mainOf(*items[i]) + (i ? gap : 0);
    const double contentMain = total + padMainStart + padMainEnd;
    const double viewMain = !std::isnan(explicitMain) ? explicitMain : clampTo(contentMain, minMain, maxMain);

    // Spare room shifts the whole line. Content of 120 in an area of 200 moves by 40 when centred
    // and by 80 at the end; content that overflows keeps offset 0 and starts at the padding.
    double offset = 0;
    if (contentMain < viewMain) {
        if (linePlace == Place::Center) offset = (viewMain - contentMain) / 2;
        else if (linePlace == Place::End) offset = viewMain - contentMain;
    }
    const double innerCross = viewCross - padCrossStart - padCrossEnd;
    // The origin only shifts positions; it is not part of the reported sizes.
    const double originMain = axis.vertical ? b.y : b.x;
    const double originCross = axis.vertical ? b.x : b.y;
    double pos = padMainStart + offset;
    for (const auto& item : items) {
        const double c = axis.crossOf(*item);
        double cross = padCrossStart;
        // An item larger than the inner area gets a negative shift and sticks out evenly on both
        // sides: 120 in 100 starts 10 before the padding.
        if (crossPlace == Place::Center) cross += (innerCross - c) / 2;
        else if (crossPlace == Place::End) cross += innerCross - c;
        axis.place(*item, originMain + pos, originCross + cross);
        pos += axis.mainOf(*item) + gap;
    }

    LayoutResult r;
    const double contentCross = std::max(maxItemCross + padCrossStart + padCrossEnd, stretch ? viewCross : 0.0);
    // Once the line is shifted, the content is reported as filling the area, since the items no
    // longer start at the padding.
    const double mainExtent = offset > 0 ? viewMain : contentMain;
    if (axis.vertical) {
        r.contentWidth = contentCross;
        r.contentHeight = mainExtent;
        r.viewPortWidth = viewCross;
        r.viewPortHeight = viewMain;
    } else {
        r.contentWidth = mainExtent;
        r.contentHeight = contentCross;
        r.viewPortWidth = viewMain;
        r.viewPortHeight = viewCross;
    }
    return r;
}

Place fromH(HorizontalAlign a)
{
    switch (a) {
    case HorizontalAlign::Left: return Place::Start;
    case HorizontalAlign::Center: return Place::Center;
    case HorizontalAlign::Right: return Place::End;
    case HorizontalAlign::Justify: return Place::Stretch;
    }
    return Place::Start;
}

Place fromV(VerticalAlign a)
{
    switch (a) {
    case VerticalAlign::Top: return Place::Start;
    case VerticalAlign::Middle: return Place::Center;
    case VerticalAlign::Bottom: return Place::End;
    case VerticalAlign::Justify: return Place::Stretch;
    }
    return Place::Start;
}

// Stretching applies only across the line, so Justify along it falls back to the start.
Place noStretch(Place p)
{
    return p == Place::Stretch ? Place::Start : p;
}

} // namespace

void LineLayout::setGap(double gap)
{
    if (gap == _gap) return;
    _gap = gap;
    changed();
}

void LineLayout::setPadding(const Padding& padding)
{
    if (padding == _padding) return;
    _padding = padding;
    changed();
}

void LineLayout::setHorizontalAlign(HorizontalAlign align)
{
    if (align == _horizontalAlign) return;
    _horizontalAlign = align;
    changed();
}

void LineLayout::setVerticalAlign(VerticalAlign align)
{
    if (align == _verticalAlign) return;
    _verticalAlign = align;
    changed();
}

// This flag and the one below are only stored and announced here; layout() doesn't read them and
// places every item it is given.
void VerticalLayout::setUseVirtualLayout(bool on)
{
    if (on == _virtual) return;
    _virtual = on;
    changed();
}

void VerticalLayout::setHasVariableItemDimensions(bool on)
{
    if (on == _variable) return;
    _variable = on;
    changed();
}

// Along the line run top and bottom paddings, across it left and right. Horizontal alignment
// therefore acts on each item, vertical alignment on the column as a whole.
LayoutResult VerticalLayout::layout(const std::vector<std::shared_ptr<DisplayObject>>& items, const LayoutBounds& b)
{
    return lineLayout(items, b, Axis{true}, _gap, _padding.top, _padding.bottom, _padding.left, _padding.right,
                      fromH(_horizontalAlign), noStretch(fromV(_verticalAlign)));
}

// The same call with the roles swapped: vertical alignment acts on each item and may stretch it,
// horizontal alignment moves the whole row.
LayoutResult HorizontalLayout::layout(const std::vector<std::shared_ptr<DisplayObject>>& items, const LayoutBounds& b)
{
    return lineLayout(items, b, Axis{false}, _gap, _padding.left, _padding.right, _padding.top, _padding.bottom,
                      fromV(_verticalAlign), noStretch(fromH(_horizontalAlign)));
}

} // namespace platform::ui
