/*
 * Shows a vector of items as scrolling rows, with a small set of renderers that are reused. List
 * holds the items, layout, selection and renderer settings, and ListViewPort reads them through
 * _owner to measure and place rows. A change to items or layout goes through resetItems(), and the
 * next layoutContent() measures the first row, works out the view size and calls placeVisible().
 * Scrolling goes straight to visibleAreaChanged(), which places rows again and asks for a full
 * layout when newly measured rows change the content height. Renderers move between _active, keyed
 * by row index, and _pool, which holds hidden ones.
 */
#include "platform/ui/List.h"

#include "platform/ui/ListItemRenderer.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// NaN means no size was set, and then the content is clamped. Raising hi to at least lo keeps
// std::clamp defined: with lo 50 and hi 30 the result is 50.
double fit(double fixed, double content, double lo, double hi)
{
    return !std::isnan(fixed) ? fixed : std::clamp(content, lo, std::max(lo, hi));
}

} // namespace

// ---- ListViewPort ----------------------------------------------------------

void ListViewPort::resetItems()
{
    _heights.assign(std::size_t(_owner ? _owner->numItems() : 0), Control::NaN);
    _typicalHeight = -1;
    _typicalAt = Control::NaN;
    // These renderers keep their index, so commit() would skip them; the invalidation is what
    // makes them read the new items.
    for (auto& [index, r] : _active) r->invalidate(INVALIDATION_DATA);
    invalidate(INVALIDATION_LAYOUT);
}

void ListViewPort::refreshSelection()
{
    for (auto& [index, r] : _active) r->setSelected(index == _owner->selectedIndex());
}

void ListViewPort::refreshEnabled()
{
    // At once: a disabled list's rows take no tap from now on.
    auto active = _active;
    // Validating runs renderer code, so the loop walks a copy that stays intact if _active changes
    // meanwhile.
    for (auto& [index, r] : active) {
        r->invalidate(INVALIDATION_DATA);
        r->validate();
    }
    for (auto& r : _pool) r->invalidate(INVALIDATION_DATA);
}

void ListViewPort::forEachRenderer(const std::function<void(ListItemRenderer&)>& fn) const
{
    auto active = _active;
    for (auto& [index, r] : active) fn(*r);
}

ListItemRenderer* ListViewPort::rendererFor(int index) const
{
    auto it = _active.find(index);
    return it == _active.end() ? nullptr : it->second.get();
}

// Returns the renderer already showing the row, else a pooled one, else a new one. It becomes a
// child just once, when made; later it is only hidden and shown.
std::shared_ptr<ListItemRenderer> ListViewPort::obtain(int index)
{
    auto it = _active.find(index);
    if (it != _active.end()) return it->second;
    std::shared_ptr<ListItemRenderer> r;
    if (!_pool.empty()) {
        r = std::move(_pool.back());
        _pool.pop_back();
        r->setVisible(true);
    } else {
        r = _owner->makeRenderer();
        addChild(r);
    }
    commit(*r, index);
    _active[index] = r;
    return r;
}

void ListViewPort::commit(ListItemRenderer& r, int index)
{
    // A pooled renderer has index -1, so it gets its data again even when it returns to the same
    // row. That brings back the icon and accessory it let go of.
    if (r.owner() != _owner || r.index() != index) r.setData(_owner, index);
}

double ListViewPort::measure(ListItemRenderer& r, bool typical)
{
    // A row width that is NaN (not known yet) or zero leaves the renderer's width alone.
    if (!std::isnan(_itemWidth) && _itemWidth > 0) r.setWidth(_itemWidth);
    // Rows of one height all take the first row's.
    const bool fixed = !typical && !_owner->layout()->hasVariableItemDimensions() && _typicalHeight >= 0;
    // NaN lets the renderer find its own height, which validate() has to work out before it is
    // read.
    r.setHeight(fixed ? _typicalHeight : Control::NaN);
    r.validate();
    return r.actualHeight();
}

bool ListViewPort::sameWidth(double a, double b)
{
    // NaN never equals itself, so a plain comparison would see an unknown width as changed each
    // time.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// With variable dimensions a measured row counts with its own height; other rows count with the
// first row's, or 0 before that is measured.
double ListViewPort::heightOf(int index) const
{
    const auto& layout = *_owner->layout();
    const double h = _heights[std::size_t(index)];
    if (layout.hasVariableItemDimensions() && !std::isnan(h)) return h;
    return _typicalHeight < 0 ? 0 : _typicalHeight;
}

double ListViewPort::contentHeight() const
{
    const auto& layout = *_owner->layout();
    const int n = _owner->numItems();
    double total = layout.padding().top + layout.padding().bottom;
    // Gaps stand between rows only: three rows of 40 with gap 5 and padding 10 above and below
    // give 20 + 40 + 45 + 45 = 150.
    for (int i = 0; i < n; ++i) total += heightOf(i) + (i ? layout.gap() : 0);
    return total;
}

// Works out row width, view size and content size, in that order, since row heights depend on the
// width and the view height on the row heights.
LayoutResult ListViewPort::layoutContent(const LayoutBounds& b)
{
    const auto& layout = *_owner->layout();
    const Padding& pad = layout.padding();
    const int n = _owner->numItems();
    if (int(_heights.size()) != n) _heights.assign(std::size_t(n), Control::NaN);
    const bool justify = layout.horizontalAlign() == HorizontalAlign::Justify;
    const bool virtualLayout = layout.useVirtualLayout();

    // The width rows get: the visible width when they are stretched and it
    // is known; otherwise they are measured at their own width first.
    _itemWidth = Control::NaN;
    if (justify && !std::isnan(b.explicitWidth)) _itemWidth = std::max(0.0, b.explicitWidth - pad.left - pad.right);

    // The first row is the typical one: measured again only when the width
    // rows get changes (heights depend on it, so the others are forgotten).
    auto measureTypical = [&] {
        if (n == 0) return;
        if (_typicalHeight >= 0 && sameWidth(_typicalAt, _itemWidth)) return;
        if (!sameWidth(_typicalAt, _itemWidth)) _heights.assign(std::size_t(n), Control::NaN);
        auto first = obtain(0);
        _typicalHeight = measure(*first, true);
        _typicalWidth = first->actualWidth();
        _typicalAt = _itemWidth;
        _heights[0] = _typicalHeight;
    };
    measureTypical();
    double widest = n > 0 ? _typicalWidth : 0;
    if (!virtualLayout) {
        for (int i = 0; i < n; ++i) {
            auto r = obtain(i);
            // Without a virtual layout each row gets a renderer and is measured here, so the
            // widest row is exact. A virtual layout knows just the first row and the active ones.
            _heights[std::size_t(i)] = measure(*r);
            widest = std::max(widest, r->actualWidth());
        }
    } else {
        for (auto& [i, r] : _active) widest = std::max(widest, r->actualWidth());
    }
    _viewWidth = fit(b.explicitWidth, widest + pad.left + pad.right, b.minWidth, b.maxWidth);
    if (justify) {
        _itemWidth = std::max(0.0, _viewWidth - pad.left - pad.right);
        // When no width was set, the first row was measured before the stretched width was known.
        // A row 180 wide with padding 10 on both sides gives a view of 200 (within the limits) and
        // a row width of 180, which differs from NaN, so it is measured again. With an explicit
        // width both calls see the same row width and this one returns at once.
        measureTypical();
    }

    double total = contentHeight();
    _viewHeight = fit(b.explicitHeight, total, b.minHeight, b.maxHeight);
    // From now on visibleAreaChanged() may place rows; before this the view size it needs is not
    // known.
    _laidOut = true;
    placeVisible(_scrollTop, _viewHeight);
    // Rows measured now may have changed the height of a list that fits them.
    const double fitted = fit(b.explicitHeight, contentHeight(), b.minHeight, b.maxHeight);
    // Example: three rows estimated at 40 give a view of 120. If the second turns out 60 high, the
    // content is 140, and without a set height the view grows to 140 and the rows are placed
    // again.
    if (fitted != _viewHeight) {
        _viewHeight = fitted;
        placeVisible(_scrollTop, _viewHeight);
    }

    const double contentW = std::max(widest + pad.left + pad.right, justify ? _viewWidth : 0.0);
    // Rows pushed down by the alignment offset end below the plain content height, so the content
    // then covers the whole view.
    const double contentH = std::max(contentHeight(), _offset > 0 ? _viewHeight : 0.0);
    setSizeInternal(contentW, contentH);
    LayoutResult r;
    r.contentWidth = contentW;
    r.contentHeight = contentH;
    r.viewPortWidth = _viewWidth;
    r.viewPortHeight = _viewHeight;
    return r;
}

void ListViewPort::visibleAreaChanged(const QRectF& area)
{
    // Kept even before the first layout, which then places the rows at this position.
    _scrollTop = area.y();
    if (!_laidOut || !_owner) return;
    const double before = contentHeight();
    placeVisible(area.y(), area.height() > 0 ? area.height() : _viewHeight);
    // Rows measured for the first time can change the scroll range.
    if (contentHeight() != before) _owner->invalidate(INVALIDATION_LAYOUT);
}

// Walks the rows from the top, adding up heights, and gives each row in view a renderer. Measured
// heights are stored on the way, so rows further down in the same pass already stand at corrected
// positions.
void ListViewPort::placeVisible(double top, double height)
{
    const auto& layout = *_owner->layout();
    const Padding& pad = layout.padding();
    const int n = _owner->numItems();
    const double gap = layout.gap();
    const double total = contentHeight();
    _offset = 0;
    // Alignment matters just for content shorter than the view: 100 in a view of 300 is moved down
    // by 200 for Bottom and 100 for Middle.
    if (total < _viewHeight) {
        if (layout.verticalAlign() == VerticalAlign::Bottom) _offset = _viewHeight - total;
        else if (layout.verticalAlign() == VerticalAlign::Middle) _offset = (_viewHeight - total) / 2;
    }
    const bool virtualLayout = layout.useVirtualLayout();
    const double bottom = top + height;

    std::map<int, std::shared_ptr<ListItemRenderer>> keep;
    double y = pad.top + _offset;
    for (int i = 0; i < n; ++i) {
        double h = heightOf(i);
        // With top 100, bottom 200 and rows of 40, the row from 80 to 120 shows and the one
        // starting at 200 does not. A row of height 0 standing exactly at top fails the first
        // test, so the last one lets it in.
        const bool inView = !virtualLayout || (y + h > top && y < bottom) || (h <= 0 && y >= top && y < bottom);
        if (inView) {
            auto r = obtain(i);
            const double measured = measure(*r);
            if (std::isnan(_heights[std::size_t(i)]) || _heights[std::size_t(i)] != measured) {
                _heights[std::size_t(i)] = measured;
                h = heightOf(i);
            }
            double x = pad.left;
            const double inner = _viewWidth - pad.left - pad.right;
            if (layout.horizontalAlign() == HorizontalAlign::Center) x += (inner - r->actualWidth()) / 2;
            else if (layout.horizontalAlign() == HorizontalAlign::Right) x += inner - r->actualWidth();
            r->setPosition(x, y);
            keep[i] = r;
        } else if (virtualLayout && y >= bottom) {
            break;
        }
        y += h + gap;
    }
    // Renderers of rows that left the view go to the pool after the walk, so they serve a later
    // pass, not this one. This also takes back the first row's renderer when it was needed just
    // for measuring.
    for (auto& [index, r] : _active) {
        if (keep.count(index)) continue;
        r->setVisible(false);
        r->releaseItemObjects();
        r->_index = -1;
        _pool.push_back(r);
    }
    _active = std::move(keep);
}

void ListViewPort::dispose()
{
    if (isDisposed()) return;
    // Icons and accessories belong to the items, so the renderers let go of them before the base
    // class disposes.
    for (auto& [index, r] : _active) r->releaseItemObjects();
    for (auto& r : _pool) r->releaseItemObjects();
    _active.clear();
    _pool.clear();
    ViewPort::dispose();
}

// ---- List ------------------------------------------------------------------

List::List() : List(std::make_shared<ListViewPort>()) {}

List::List(std::shared_ptr<ListViewPort> rows) : Scroller(rows), _rows(rows)
{
    // The owner and the listener have to be in place before setLayout(), which resets the rows
    // through the one and registers the other.
    _rows->_owner = this;
    _layoutListener = makeListener(guarded(*this, [this](Event&) {
        _rows->resetItems();
        invalidate(INVALIDATION_LAYOUT);
    }));
    auto layout = std::make_shared<VerticalLayout>();
    layout->setHorizontalAlign(HorizontalAlign::Justify);
    setLayout(layout);
    setHorizontalScrollPolicy(ScrollPolicy::Off);
}

List::~List() = default;

void List::setDataProvider(std::vector<ListItem> items)
{
    _items = std::move(items);
    _rows->resetItems();
    invalidate(INVALIDATION_DATA);
    // An index still in range stays selected, now for another item, without a change event. With 2
    // new items a selected index 3 is cleared, and the event goes out after the new items are in
    // place.
    if (_selectedIndex >= numItems()) setSelectedIndex(-1);
}

const ListItem* List::itemAt(int index) const
{
    if (index < 0 || index >= numItems()) return nullptr;
    // The pointer leads into _items, so it must not be kept past the next setDataProvider().
    return &_items[std::size_t(index)];
}

void List::setLayout(std::shared_ptr<VerticalLayout> layout)
{
    // Null is ignored, so the layout set in the constructor can be replaced but never removed; the
    // rows use it unchecked.
    if (!layout || layout == _layout) return;
    if (_layout) _layout->removeEventListener(Layout::EVENT_CHANGE, _layoutListener);
    _layout = std::move(layout);
    _layout->addEventListener(Layout::EVENT_CHANGE, _layoutListener);
    _rows->resetItems();
    invalidate(INVALIDATION_LAYOUT);
}

// Like the style name and the initializer, the factory counts for renderers made from now on;
// those already active or pooled stay as they are.
void List::setItemRendererFactory(RendererFactory factory)
{
    _factory = std::move(factory);
}

void List::setCustomItemRendererStyleName(std::string name)
{
    _rendererStyleName = std::move(name);
}

void List::setItemRendererInitializer(std::function<void(ListItemRenderer&)> init)
{
    _initializer = std::move(init);
}

std::shared_ptr<ListItemRenderer> List::makeRenderer()
{
    // The factory has to return a renderer, since the rows use the result at once.
    auto r = _factory ? _factory() : std::make_shared<ListItemRenderer>();
    if (!_rendererStyleName.empty()) r->addStyleName(_rendererStyleName);
    if (_initializer) _initializer(*r);
    return r;
}

// Turning this off clears the selection and stops taps from selecting; setSelectedIndex() itself
// does not check it.
void List::setIsSelectable(bool selectable)
{
    _selectable = selectable;
    if (!selectable) setSelectedIndex(-1);
}

void List::setSelectedIndex(int index)
{
    if (index < -1 || index >= numItems()) index = -1;
    if (index == _selectedIndex) return;
    _selectedIndex = index;
    // The rows are updated before the event, so a listener finds them in step with the new index.
    _rows->refreshSelection();
    auto pin = lifeline().pin();
    dispatchEventWith(EVENT_CHANGE);
}

void List::setEnabled(bool enabled)
{
    if (enabled == isEnabled()) return;
    // This comes first because the renderers read the list's enabled state when they commit.
    Scroller::setEnabled(enabled);
    _rows->refreshEnabled();
}

void List::dragStarted()
{
    _rows->forEachRenderer([](ListItemRenderer& r) { r.ownerScrollStarted(); });
}

void List::dispose()
{
    if (isDisposed()) return;
    if (_layout) _layout->removeEventListener(Layout::EVENT_CHANGE, _layoutListener);
    Scroller::dispose();
    // Cleared last, so the items still hold their display objects while the base class disposes.
    _items.clear();
}

} // namespace platform::ui
