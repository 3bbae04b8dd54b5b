/*
 * Fills a toggle button from one item of a list and passes taps back to the list as a selection.
 * setData() and the field setters just mark the data invalid; draw() then runs commitData(), which
 * pulls label, icon, accessory, enabled and selected state from the list. The renderer holds the
 * list by a plain pointer with a lifeline, so code here reaches it through owner().
 */
#include "platform/ui/ListItemRenderer.h"

#include "platform/ui/List.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

ListItemRenderer::ListItemRenderer()
{
    setHorizontalAlign(HorizontalAlign::Left);
}

ListItemRenderer::~ListItemRenderer() = default;

List* ListItemRenderer::owner() const
{
    // A list that is gone counts as no list, and data() then gives null as well.
    return _ownerLife.alive() ? _owner : nullptr;
}

const ListItem* ListItemRenderer::data() const
{
    List* list = owner();
    return list ? list->itemAt(_index) : nullptr;
}

void ListItemRenderer::setData(List* list, int index)
{
    _owner = list;
    _ownerLife = list ? list->lifeline() : Disposable::Lifeline();
    _index = index;
    invalidate(INVALIDATION_DATA);
}

void ListItemRenderer::setLabelField(std::string field)
{
    _labelField = std::move(field);
    invalidate(INVALIDATION_DATA);
}

void ListItemRenderer::setIconField(std::string field)
{
    _iconField = std::move(field);
    invalidate(INVALIDATION_DATA);
}

void ListItemRenderer::setAccessoryField(std::string field)
{
    _accessoryField = std::move(field);
    invalidate(INVALIDATION_DATA);
}

void ListItemRenderer::setAccessoryGap(double gap)
{
    if (gap == _accessoryGap) return;
    _accessoryGap = gap;
    // The gap affects placing, not the item, so the data is not committed again.
    invalidate(INVALIDATION_STYLES);
}

void ListItemRenderer::ownerScrollStarted()
{
    cancelPress();
}

void ListItemRenderer::releaseItemObjects()
{
    if (_itemIcon) {
        setDefaultIcon(nullptr);
        // A display object has one parent at a time, and another renderer may have taken this one
        // over; then it is left where it is.
        if (_itemIcon->parent() == this) removeChild(_itemIcon.get());
        _itemIcon.reset();
    }
    if (_accessory) {
        if (_accessory->parent() == this) removeChild(_accessory.get());
        _accessory.reset();
    }
}

void ListItemRenderer::commitData()
{
    const ListItem* item = data();
    List* list = owner();
    setLabel(item ? item->text(_labelField) : std::string());
    auto icon = item && !_iconField.empty() ? item->object(_iconField) : nullptr;
    // An unchanged object stays in place; a new one replaces the old, which is removed first if it
    // is still a child here.
    if (icon != _itemIcon) {
        if (_itemIcon && _itemIcon->parent() == this) removeChild(_itemIcon.get());
        _itemIcon = icon;
        setDefaultIcon(icon);
    }
    auto accessory = item && !_accessoryField.empty() ? item->object(_accessoryField) : nullptr;
    if (accessory != _accessory) {
        if (_accessory && _accessory->parent() == this) removeChild(_accessory.get());
        _accessory = accessory;
        if (_accessory) addChild(_accessory);
    }
    bool itemEnabled = true;
    if (item) {
        const Value& e = member(item->fields, "enabled");
        // Anything but a boolean, such as the text "false", leaves the item enabled.
        if (e.is_boolean()) itemEnabled = e.get<bool>();
    }
    setEnabled((!list || list->isEnabled()) && itemEnabled);
    // A list without a selection has index -1, as has a renderer without a row, so the test for 0
    // keeps the two from matching.
    setSelected(list && _index >= 0 && list->selectedIndex() == _index);
}

void ListItemRenderer::draw()
{
    // Committed before the base class draws, so that the new label and icon are measured and
    // placed in this same pass.
    if (isInvalid(INVALIDATION_DATA)) commitData();
    ToggleButton::draw();
}

void ListItemRenderer::handleTap()
{
    auto pin = lifeline().pin();
    Button::handleTap();
    // The base tap can run listeners that dispose or disable this renderer or drop the list, so
    // all of it is checked afterwards. The selected look comes back through the list, and a tap on
    // the selected row changes nothing.
    if (isDisposed() || !isEnabled()) return;
    List* list = owner();
    if (list && list->isSelectable() && _index >= 0) list->setSelectedIndex(_index);
}

QSizeF ListItemRenderer::measureContent(double maxContentWidth)
{
    if (!_accessory) return ToggleButton::measureContent(maxContentWidth);
    if (auto* c = dynamic_cast<Control*>(_accessory.get())) c->validate();
    const double aw = _accessory->width();
    const double ah = _accessory->height();
    // With 300 available, an accessory 40 wide and a gap of 10, the label gets 250; a label 120
    // wide then makes the content 170.
    const QSizeF inner = ToggleButton::measureContent(maxContentWidth - aw - _accessoryGap);
    return {inner.width() + _accessoryGap + aw, std::max(inner.height(), ah)};
}

void ListItemRenderer::layoutContent(const QRectF& inner)
{
    if (!_accessory) {
        ToggleButton::layoutContent(inner);
        return;
    }
    const double aw = _accessory->width();
    const double ah = _accessory->height();
    // Right-aligned and centred in height on whole pixels: in an area 300 by 50 at the origin, an
    // accessory of 40 by 30 stands at 260, 10.
    _accessory->setPosition(std::round(inner.right() - aw), std::round(inner.y() + (inner.height() - ah) / 2));
    ToggleButton::layoutContent(
        QRectF(inner.x(), inner.y(), std::max(0.0, inner.width() - aw - _accessoryGap), inner.height()));
}

void ListItemRenderer::dispose()
{
    if (isDisposed()) return;
    // The item's objects belong to the item, not to the renderer.
    releaseItemObjects();
    ToggleButton::dispose();
}

} // namespace platform::ui
