/*
 * Keeps a container's size in step with its children and its layout. Each change (another layout,
 * a change event from the layout, a child removed or resized) just marks the layout invalid, and
 * draw() then does the work once. One listener is moved from the old layout to the new one, so a
 * replaced layout can no longer mark this group.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

namespace platform::ui {

LayoutGroup::LayoutGroup()
{
    _layoutListener = makeListener(guarded(*this, [this](Event&) { invalidate(INVALIDATION_LAYOUT); }));
}

void LayoutGroup::setLayout(std::shared_ptr<Layout> layout)
{
    if (layout == _layout) return;
    if (_layout) _layout->removeEventListener(Layout::EVENT_CHANGE, _layoutListener);
    _layout = std::move(layout);
    if (_layout) _layout->addEventListener(Layout::EVENT_CHANGE, _layoutListener);
    invalidate(INVALIDATION_LAYOUT);
}

std::shared_ptr<display::DisplayObject> LayoutGroup::removeChild(const display::DisplayObject* child, bool dispose)
{
    auto removed = Control::removeChild(child, dispose);
    // A child that was not found leaves the group as it was, so it needs no new layout.
    if (removed) invalidate(INVALIDATION_LAYOUT);
    return removed;
}

std::shared_ptr<display::DisplayObject> LayoutGroup::removeChildAt(int index, bool dispose)
{
    auto removed = Control::removeChildAt(index, dispose);
    invalidate(INVALIDATION_LAYOUT);
    return removed;
}

void LayoutGroup::removeChildren(int begin, int end, bool dispose)
{
    Control::removeChildren(begin, end, dispose);
    invalidate(INVALIDATION_LAYOUT);
}

void LayoutGroup::draw()
{
    if (_layout) {
        LayoutBounds b;
        b.explicitWidth = explicitWidth();
        b.explicitHeight = explicitHeight();
        b.minWidth = minWidth();
        b.minHeight = minHeight();
        b.maxWidth = maxWidth();
        b.maxHeight = maxHeight();
        // The layout places the children itself, and the view port size it returns becomes the
        // group's size.
        const LayoutResult r = _layout->layout(children(), b);
        setSizeInternal(r.viewPortWidth, r.viewPortHeight);
        return;
    }
    // Starting at 0 keeps the size from going negative: children ending at x 80 and 120 give width
    // 120, one ending at -10 gives 0.
    double right = 0, bottom = 0;
    for (const auto& child : children()) {
        // A control has to be validated first, or its bounds would still be those of its last
        // pass.
        if (auto* c = dynamic_cast<Control*>(child.get())) c->validate();
        const QRectF r = child->getBounds(this);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    setSizeInternal(right, bottom);
}

void LayoutGroup::dispose()
{
    if (isDisposed()) return;
    // The layout is shared and may outlive the group, so the listener has to come off first.
    if (_layout) _layout->removeEventListener(Layout::EVENT_CHANGE, _layoutListener);
    _layout.reset();
    Control::dispose();
}

} // namespace platform::ui
