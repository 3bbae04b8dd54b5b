#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/ui/Align.h"

#include <limits>
#include <memory>
#include <vector>

namespace platform::display {
class DisplayObject;
}

namespace platform::ui {

// The area a layout places items in: its origin, its size when that is fixed
// (NaN: measured from the items), and the bounds a measured size keeps to.
struct LayoutBounds {
    double x = 0;
    double y = 0;
    double explicitWidth = std::numeric_limits<double>::quiet_NaN();
    double explicitHeight = std::numeric_limits<double>::quiet_NaN();
    double minWidth = 0;
    double minHeight = 0;
    double maxWidth = std::numeric_limits<double>::infinity();
    double maxHeight = std::numeric_limits<double>::infinity();
};

struct LayoutResult {
    // What the items take, paddings included; never less than the area
    // where alignment placed items within the area.
    double contentWidth = 0;
    double contentHeight = 0;
    // The area: its fixed size, or the content kept within the bounds.
    double viewPortWidth = 0;
    double viewPortHeight = 0;
};

// Places the items of a container. Controls among the items are validated
// first, so their measured sizes count. "change" when a setting changes, so
// that the containers using the layout lay out again.
class Layout : public EventDispatcher {
public:
    static constexpr const char* EVENT_CHANGE = "change";

    virtual LayoutResult layout(const std::vector<std::shared_ptr<display::DisplayObject>>& items,
                                const LayoutBounds& bounds) = 0;

protected:
    void changed() { dispatchEventWith(EVENT_CHANGE); }
};

// Common settings of the two line layouts.
class LineLayout : public Layout {
public:
    double gap() const { return _gap; }
    void setGap(double gap);
    const Padding& padding() const { return _padding; }
    void setPadding(const Padding& padding);
    void setPadding(double all) { setPadding(Padding::all(all)); }
    HorizontalAlign horizontalAlign() const { return _horizontalAlign; }
    void setHorizontalAlign(HorizontalAlign align);
    VerticalAlign verticalAlign() const { return _verticalAlign; }
    void setVerticalAlign(VerticalAlign align);

protected:
    double _gap = 0;
    Padding _padding;
    HorizontalAlign _horizontalAlign = HorizontalAlign::Left;
    VerticalAlign _verticalAlign = VerticalAlign::Top;
};

// Items one under another, `gap` apart, inside the paddings. Horizontal
// alignment places each item across the area (Justify stretches it to the
// area's width); vertical alignment places the whole column when it is
// shorter than the area (Bottom: the last item touches the bottom padding).
//
// A list lays its items out virtually with these settings when
// useVirtualLayout is on: only the rows that show have renderers; with
// hasVariableItemDimensions the rows may differ in height (each row's height
// is measured when it first shows, the others are estimated from the first).
class VerticalLayout : public LineLayout {
public:
    bool useVirtualLayout() const { return _virtual; }
    void setUseVirtualLayout(bool on);
    bool hasVariableItemDimensions() const { return _variable; }
    void setHasVariableItemDimensions(bool on);

    LayoutResult layout(const std::vector<std::shared_ptr<display::DisplayObject>>& items,
                        const LayoutBounds& bounds) override;

private:
    bool _virtual = true;
    bool _variable = false;
};

// Items side by side, `gap` apart; vertical alignment places each item
// (Justify stretches it to the area's height), horizontal alignment places
// the row when it is narrower than the area.
class HorizontalLayout : public LineLayout {
public:
    LayoutResult layout(const std::vector<std::shared_ptr<display::DisplayObject>>& items,
                        const LayoutBounds& bounds) override;
};

} // namespace platform::ui
