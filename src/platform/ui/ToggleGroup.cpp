/*
 * Keeps the single selection of a set of toggle buttons and the links between each button and its
 * group. A button's own request arrives through requestSelected and, like the index setter, can
 * end in setSelectedItem; joining and leaving change the selection in place. These paths move
 * _selected first, then switch buttons through setSelectedByGroup, which does not ask the group
 * again, and dispatch the change last, so that listeners find a settled state.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/ui/ToggleButton.h"

#include <algorithm>

namespace platform::ui {

// _selected is a raw pointer that may outlive its button. getItemIndex only compares it with
// living items, so a stale address is cleared here without being dereferenced, and no event is
// sent.
void ToggleGroup::prune()
{
    _items.erase(std::remove_if(_items.begin(), _items.end(),
                                [](const auto& w) {
                                    auto p = w.lock();
                                    return !p || p->isDisposed();
                                }),
                 _items.end());
    if (_selected && getItemIndex(_selected) < 0) _selected = nullptr;
}

void ToggleGroup::addItem(const std::shared_ptr<ToggleButton>& item)
{
    if (!item || getItemIndex(item.get()) >= 0) return;
    // A button belongs to one group at a time, so the old group lets go first and may select
    // another of its buttons.
    if (auto old = item->_group.lock(); old && old.get() != this) old->removeItem(item.get());
    prune();
    _items.push_back(item);
    item->_group = std::static_pointer_cast<ToggleGroup>(shared_from_this());
    auto pin = lifeline().pin();
    // With a selection required, A joins an empty group while off and is switched on; if B then
    // joins while on, B takes over and A goes off.
    if (item->isSelected() || (_required && !_selected)) {
        // The newcomer is on: it takes the selection.
        ToggleButton* previous = _selected;
        _selected = item.get();
        item->setSelectedByGroup(true);
        if (previous && previous != item.get()) previous->setSelectedByGroup(false);
        dispatchEventWith(EVENT_CHANGE);
    }
}

void ToggleGroup::removeItem(const ToggleButton* item)
{
    int index = getItemIndex(item);
    if (index < 0) return;
    auto pin = lifeline().pin();
    auto held = _items[std::size_t(index)].lock();
    _items.erase(_items.begin() + index);
    if (held) held->_group.reset();
    if (_selected == item) {
        _selected = nullptr;
        prune();
        // With B selected in a required group of A, B and C, removing B selects A. B itself keeps
        // its selected state.
        if (_required && !_items.empty()) {
            if (auto first = _items.front().lock()) {
                _selected = first.get();
                first->setSelectedByGroup(true);
            }
        }
        dispatchEventWith(EVENT_CHANGE);
    }
}

void ToggleGroup::removeAllItems()
{
    auto items = _items;
    _items.clear();
    for (auto& w : items) {
        if (auto p = w.lock()) p->_group.reset();
    }
    const bool had = _selected != nullptr;
    _selected = nullptr;
    if (had) dispatchEventWith(EVENT_CHANGE);
}

int ToggleGroup::numItems() const
{
    return static_cast<int>(_items.size());
}

std::shared_ptr<ToggleButton> ToggleGroup::getItemAt(int index) const
{
    if (index < 0 || index >= numItems()) return nullptr;
    return _items[std::size_t(index)].lock();
}

int ToggleGroup::getItemIndex(const ToggleButton* item) const
{
    for (std::size_t i = 0; i < _items.size(); ++i) {
        auto p = _items[i].lock();
        if (p && p.get() == item) return static_cast<int>(i);
    }
    return -1;
}

int ToggleGroup::selectedIndex() const
{
    return _selected ? getItemIndex(_selected) : -1;
}

void ToggleGroup::setSelectedIndex(int index)
{
    if (index < 0 || index >= numItems()) {
        if (_required && numItems() > 0) return;
        setSelectedItem(nullptr);
        return;
    }
    // The temporary shared pointer lives until the call returns. An expired entry gives null,
    // which asks for no selection.
    setSelectedItem(getItemAt(index).get());
}

std::shared_ptr<ToggleButton> ToggleGroup::selectedItem() const
{
    int i = selectedIndex();
    return i < 0 ? nullptr : getItemAt(i);
}

void ToggleGroup::setSelectedItem(const ToggleButton* item)
{
    auto pin = lifeline().pin();
    prune();
    if (item == _selected) return;
    if (!item) {
        if (_required && !_items.empty()) return;
        ToggleButton* previous = _selected;
        _selected = nullptr;
        if (previous) previous->setSelectedByGroup(false);
        dispatchEventWith(EVENT_CHANGE);
        return;
    }
    const int index = getItemIndex(item);
    if (index < 0) return;
    auto next = getItemAt(index);
    ToggleButton* previous = _selected;
    _selected = next.get();
    next->setSelectedByGroup(true);
    if (previous) previous->setSelectedByGroup(false);
    dispatchEventWith(EVENT_CHANGE);
}

bool ToggleGroup::requestSelected(ToggleButton& item, bool selected)
{
    if (selected) {
        setSelectedItem(&item);
        return true;
    }
    // Only the current button can be switched off; any other is answered as off without an event.
    if (_selected != &item) return false;
    if (_required) return true; // the one that is on stays on
    setSelectedItem(nullptr);
    return false;
}

void ToggleGroup::setIsSelectionRequired(bool required)
{
    if (required == _required) return;
    _required = required;
    prune();
    if (_required && !_selected && !_items.empty()) setSelectedIndex(0);
}

void ToggleGroup::dispose()
{
    removeAllItems();
    EventDispatcher::dispose();
}

} // namespace platform::ui
