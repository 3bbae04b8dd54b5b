/*
 * Puts a scroller around a view port that arranges its children, either through a Layout or at the
 * places they already have. The container forwards child and layout calls to that view port.
 * Changes mark both the view port and the control around it for a new layout, and layoutContent()
 * then reports the content size and the visible size.
 */
#include "platform/ui/ScrollContainer.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

LayoutViewPort::LayoutViewPort()
{
    // Kept as a member so that the same listener can be taken off a layout again.
    _layoutListener = makeListener(guarded(*this, [this](Event&) {
        invalidate(INVALIDATION_LAYOUT);
        // The parent's own size may depend on the content, so it is invalidated too.
        if (auto* owner = dynamic_cast<Control*>(parent())) owner->invalidate(INVALIDATION_LAYOUT);
    }));
}

void LayoutViewPort::setLayout(std::shared_ptr<Layout> layout)
{
    if (layout == _layout) return;
    if (_layout) _layout->removeEventListener(Layout::EVENT_CHANGE, _layoutListener);
    _layout = std::move(layout);
    if (_layout) _layout->addEventListener(Layout::EVENT_CHANGE, _layoutListener);
    invalidate(INVALIDATION_LAYOUT);
    if (auto* owner = dynamic_cast<Control*>(parent())) owner->invalidate(INVALIDATION_LAYOUT);
}

LayoutResult LayoutViewPort::layoutContent(const LayoutBounds& visible)
{
    LayoutResult r;
    if (_layout) {
        r = _layout->layout(children(), visible);
    } else {
        // Starting from 0 means that content left of or above the origin adds nothing; children
        // ending at 120 and 300 give a width of 300.
        double right = 0, bottom = 0;
        for (const auto& child : children()) {
            if (auto* c = dynamic_cast<Control*>(child.get())) c->validate();
            const QRectF b = child->getBounds(this);
            right = std::max(right, b.right());
            bottom = std::max(bottom, b.bottom());
        }
        r.contentWidth = right;
        r.contentHeight = bottom;
        auto fit = [](double fixed, double content, double lo, double hi) {
            // NaN stands for no explicit size. Content of 300 with limits 50 and 250 gives 250,
            // and a minimum above the maximum wins.
            return !std::isnan(fixed) ? fixed : std::clamp(content, lo, std::max(lo, hi));
        };
        r.viewPortWidth = fit(visible.explicitWidth, right, visible.minWidth, visible.maxWidth);
        r.viewPortHeight = fit(visible.explicitHeight, bottom, visible.minHeight, visible.maxHeight);
    }
    // The view port object takes the full content size; the visible size goes back to the caller
    // in the result.
    setSizeInternal(r.contentWidth, r.contentHeight);
    return r;
}

void LayoutViewPort::dispose()
{
    if (isDisposed()) return;
    // The layout is shared and may outlive this view port.
    if (_layout) _layout->removeEventListener(Layout::EVENT_CHANGE, _layoutListener);
    _layout.reset();
    ViewPort::dispose();
}

ScrollContainer::ScrollContainer() : ScrollContainer(std::make_shared<LayoutViewPort>()) {}

// The base class and _content share the same view port.
ScrollContainer::ScrollContainer(std::shared_ptr<LayoutViewPort> content) : Scroller(content), _content(content) {}

const std::shared_ptr<Layout>& ScrollContainer::layout() const
{
    return _content->layout();
}

void ScrollContainer::setLayout(std::shared_ptr<Layout> layout)
{
    _content->setLayout(std::move(layout));
}

void ScrollContainer::contentChanged()
{
    _content->invalidate(INVALIDATION_LAYOUT);
    invalidate(INVALIDATION_LAYOUT);
}

std::shared_ptr<display::DisplayObject> ScrollContainer::removeChild(const display::DisplayObject* child, bool dispose)
{
    auto removed = _content->removeChild(child, dispose);
    // Nothing is laid out again if the child was not found.
    if (removed) contentChanged();
    return removed;
}

std::shared_ptr<display::DisplayObject> ScrollContainer::removeChildAt(int index, bool dispose)
{
    auto removed = _content->removeChildAt(index, dispose);
    contentChanged();
    return removed;
}

void ScrollContainer::removeChildren(int begin, int end, bool dispose)
{
    _content->removeChildren(begin, end, dispose);
    contentChanged();
}

void ScrollContainer::setChildIndex(const display::DisplayObject* child, int index)
{
    _content->setChildIndex(child, index);
    contentChanged();
}

} // namespace platform::ui
