/*
 * Builds a button and a list in initialize() and keeps both for later openings. The button is a
 * child of the picker, while the list goes up through the stage's PopUpManager in openList() and
 * comes down in closeList(). The picker's own index is the one that counts: it is copied into the
 * list under _syncingList, and a choice made there comes back through onListChange(), which closes
 * the list and then selects. _open is cleared before the list is taken down, so one closing does
 * not announce itself twice.
 */
#include "platform/ui/PickerList.h"

#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListItemRenderer.h"
#include "platform/ui/PopUpManager.h"

#include <cmath>

namespace platform::ui {

PickerList::PickerList() = default;
PickerList::~PickerList() = default;

void PickerList::setDataProvider(std::vector<ListItem> items)
{
    _items = std::move(items);
    if (_list) _list->setDataProvider(_items);
    // The index is kept, not the item: with index 2, three new items leave the third one selected,
    // while two new items reset the selection to -1 and send a change event.
    if (_selectedIndex >= numItems()) setSelectedIndex(-1);
    else refreshButtonLabel();
    invalidate(INVALIDATION_DATA);
}

const ListItem* PickerList::itemAt(int index) const
{
    if (index < 0 || index >= numItems()) return nullptr;
    return &_items[std::size_t(index)];
}

void PickerList::setLabelField(std::string field)
{
    _labelField = std::move(field);
    refreshButtonLabel();
    invalidate(INVALIDATION_DATA);
}

void PickerList::setSelectedIndex(int index)
{
    // Any index outside the items counts as none, so 5 in a list of three becomes -1 and sends
    // nothing if nothing was selected.
    if (index < -1 || index >= numItems()) index = -1;
    if (index == _selectedIndex) return;
    _selectedIndex = index;
    if (_list) {
        // The flag makes onListChange() ignore the change event that this call may raise in the
        // list.
        _syncingList = true;
        _list->setSelectedIndex(index);
        _syncingList = false;
    }
    refreshButtonLabel();
    invalidate(INVALIDATION_SELECTED);
    auto pin = lifeline().pin();
    dispatchEventWith(EVENT_CHANGE);
}

void PickerList::setPrompt(std::string prompt)
{
    _prompt = std::move(prompt);
    refreshButtonLabel();
}

void PickerList::setCustomButtonStyleName(std::string name)
{
    _buttonStyleName = std::move(name);
    // A button not styled yet takes the new name.
    if (_button && !_button->isStyled()) _button->setStyleName(_buttonStyleName);
}

void PickerList::setCustomListStyleName(std::string name)
{
    _listStyleName = std::move(name);
    if (_list && !_list->isStyled()) _list->setStyleName(_listStyleName);
}

void PickerList::setItemRendererFactory(List::RendererFactory factory)
{
    _rendererFactory = std::move(factory);
    if (_list) _list->setItemRendererFactory(_rendererFactory);
}

void PickerList::setCustomItemRendererStyleName(std::string name)
{
    _rendererStyleName = std::move(name);
    if (_list) _list->setCustomItemRendererStyleName(_rendererStyleName);
}

std::string PickerList::itemToLabel(const ListItem& item) const
{
    return item.text(_labelField);
}

void PickerList::refreshButtonLabel()
{
    if (!_button) return;
    const ListItem* item = selectedItem();
    _button->setLabel(item ? itemToLabel(*item) : _prompt);
}

void PickerList::initialize()
{
    _button = std::make_shared<Button>();
    _button->setStyleName(_buttonStyleName);
    _button->addEventListener(Button::EVENT_TRIGGERED, makeListener(guarded(*this, [this](Event&) { openList(); })));
    addChild(_button);

    // The list is not added as a child here; openList() hands it to the pop-up layer.
    _list = std::make_shared<List>();
    _list->setStyleName(_listStyleName);
    if (_rendererFactory) _list->setItemRendererFactory(_rendererFactory);
    if (!_rendererStyleName.empty()) _list->setCustomItemRendererStyleName(_rendererStyleName);
    // The field is read when a renderer is initialized, so later renderers follow setLabelField().
    _list->setItemRendererInitializer([this](ListItemRenderer& r) { r.setLabelField(_labelField); });
    _list->setDataProvider(_items);
    // Set before the change listener is attached, so the starting selection is not taken for a
    // choice.
    _list->setSelectedIndex(_selectedIndex);
    _list->addEventListener(List::EVENT_CHANGE, makeListener(guarded(*this, [this](Event&) { onListChange(); })));
    _list->addEventListener(PopUpManager::EVENT_KEY_DOWN, makeListener(guarded(*this, [this](Event& e) {
        auto* const* key = e.dataAs<KeyEvent*>();
        // PopUpManager sends the key as a pointer, so dataAs() gives a pointer to that pointer and
        // both are checked.
        if (!key || !*key || (*key)->key() != Key::Back || !_open) return;
        (*key)->preventDefault();
        closeList();
    })));
    refreshButtonLabel();
}

void PickerList::draw()
{
    // The button is given the picker's size limits and validated first, because the picker then
    // takes over the button's resulting size.
    _button->setEnabled(isEnabled());
    _button->setWidth(explicitWidth());
    _button->setHeight(explicitHeight());
    _button->setMinWidth(minWidth());
    _button->setMinHeight(minHeight());
    _button->validate();
    setSizeInternal(_button->actualWidth(), _button->actualHeight());
}

void PickerList::openList()
{
    if (_open || !stage() || !isEnabled() || isDisposed()) return;
    // Must come before the first use of _list, which is null until the picker is built.
    validate();
    display::Stage& s = *stage();
    _open = true;
    // The width is fixed but the height is only capped: on a stage 800 wide with side margins of
    // 20, the list is 760 wide.
    _list->setWidth(std::max(0.0, s.stageWidth() - _margins.left - _margins.right));
    _list->setMaxHeight(std::max(0.0, s.stageHeight() - _margins.top - _margins.bottom));
    // _open is already true, so without the flag a change event from this call would make
    // onListChange() close the list again.
    _syncingList = true;
    _list->setSelectedIndex(_selectedIndex);
    _syncingList = false;
    PopUpManager::forStage(s).addPopUp(_list, true, true);
    _openSubscriptions = std::make_unique<Subscriptions>();
    // A touch outside the list (on the overlay) closes it without a choice.
    _openSubscriptions->listen(s, display::TouchProcessor::EVENT_TOUCH, [this](Event& e) {
        const auto* data = e.dataAs<display::TouchEventData>();
        if (!data || !_open) return;
        const auto& t = data->changed();
        // Only the start of a touch counts, so a drag that began on the list and leaves it does
        // not close it.
        if (t.phase() == display::Touch::Phase::Began && !t.isTouching(*_list)) closeList();
    });
    // Taken away by someone else: closed.
    _openSubscriptions->listen(*_list, display::DisplayObject::EVENT_REMOVED_FROM_STAGE, [this](Event& e) {
        if (e.target() == _list.get() && _open) {
            _open = false;
            dispatchEventWith(EVENT_CLOSE);
        }
    });
    dispatchEventWith(EVENT_OPEN);
}

void PickerList::closeList()
{
    if (!_open) return;
    auto pin = lifeline().pin();
    // The flag and the listeners go first; otherwise the removal below would reach the
    // removed-from-stage listener and send a second close event.
    _open = false;
    if (_openSubscriptions) _openSubscriptions->clear();
    if (_list->stage()) PopUpManager::forStage(*_list->stage()).removePopUp(_list.get());
    dispatchEventWith(EVENT_CLOSE);
}

// The index is read before closing, and listeners hear "close" before "change". Choosing the item
// already selected closes the list without a change event.
void PickerList::onListChange()
{
    if (_syncingList || !_open) return;
    const int index = _list->selectedIndex();
    if (index < 0) return;
    auto pin = lifeline().pin();
    closeList();
    // A listener of the close event may have disposed the picker.
    if (isDisposed()) return;
    setSelectedIndex(index);
}

void PickerList::setEnabled(bool enabled)
{
    if (!enabled) closeList();
    Control::setEnabled(enabled);
}

void PickerList::onRemovedFromStage()
{
    // The list hangs in the stage's pop-up layer, not under the picker, so it would stay up after
    // the picker has gone.
    closeList();
    Control::onRemovedFromStage();
}

void PickerList::dispose()
{
    if (isDisposed()) return;
    // Needs _list, so it runs before the members are released; the list is then disposed by hand
    // because it is not a child.
    closeList();
    _openSubscriptions.reset();
    if (_list) _list->dispose();
    _list.reset();
    _button.reset();
    Control::dispose();
}

} // namespace platform::ui
