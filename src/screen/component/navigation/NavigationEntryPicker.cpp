/*
 * Turns the children of a model item into rows and shows them as a list in a callout above the
 * entry's button. Building the button also builds the rows and then the list, in that order,
 * because the list is filled from the rows. A tap puts the list into a callout, and a change of
 * selection closes it and throws the chosen child's intent. The rows stay in list order beside the
 * list, so a selected index finds its child and the list can be made again.
 */
#include "screen/component/navigation/NavigationEntryPicker.h"

#include "app/KolApp.h"
#include "model/base/ThemeScale.h"
#include "model/resources/ModelNavigationItem.h"
#include "platform/display/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Callout.h"
#include "platform/ui/List.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::component::navigation {

using screen::theme::VelmoTheme;

namespace {

std::shared_ptr<platform::display::Image> updateBadge()
{
    auto theme = VelmoTheme::current();
    if (!theme) return nullptr;
    auto badge = theme->getIconUpdateNotify();
    badge->setScale(theme->definitionScale());
    return badge;
}

} // namespace

NavigationEntryPicker::NavigationEntryPicker(Item item, std::shared_ptr<util::TextureManager> textures,
                                             double defaultHeight)
    : NavigationEntryButton(std::move(item), std::move(textures), defaultHeight)
{
}

NavigationEntryPicker::~NavigationEntryPicker() = default;

void NavigationEntryPicker::_buildButton()
{
    NavigationEntryButton::_buildButton();
    _buildChildren();
    _createList();
    // The rows exist by now, so the handler can work on them whenever the event comes. Rows that
    // got their badge in _buildChildren are passed over there.
    if (auto* app = app::KolApp::instance()) {
        _subscriptions.listenOnce(*app, app::KolApp::EVENT_UPDATE,
                                  platform::guarded(*this, [this](platform::Event&) { _handleUpdate(); }));
    }
}

void NavigationEntryPicker::_buildChildren()
{
    _rows.clear();
    if (!_model || !_model->children) return;
    auto* app = app::KolApp::instance();
    const bool updateKnown = app && app->hasUpdate();
    for (const auto& child : *_model->children) {
        Row row;
        row.child = child;
        // A null child still gets a row, with empty text, so row indices stay in step with the
        // model's children.
        row.item.fields = platform::Value{{"text", child && child->text ? *child->text : std::string()}};
        if (auto icon = itemImage(child, "-normal")) {
            icon->setScale(model::base::ThemeScale::current().definitionScale());
            row.item.objects["icon"] = icon;
        }
        if (updateKnown && hasUpdateAccessory(child)) {
            if (auto badge = updateBadge()) row.item.objects["accessory"] = badge;
        }
        _rows.push_back(std::move(row));
    }
}

void NavigationEntryPicker::_createList()
{
    auto theme = VelmoTheme::current();
    if (!theme) return;
    // The former list's subscription goes before _list is replaced, so that only the current list
    // reaches onListChange.
    _listSubscriptions.clear();
    _list = theme->getNavigationList();
    std::vector<platform::ui::ListItem> items;
    items.reserve(_rows.size());
    // The items are copied, not moved: _handleUpdate needs the rows again to fill the next list.
    for (const auto& row : _rows) items.push_back(row.item);
    _list->setDataProvider(std::move(items));
    _listSubscriptions.listen(*_list, platform::ui::List::EVENT_CHANGE,
                              platform::guarded(*this, [this](platform::Event&) { onListChange(); }));
    ++_listsMade;
}

void NavigationEntryPicker::_registerButtonListener()
{
    // The picker's own button opens the list, active or not; it never fires
    // the item's intent (dispatch() does).
    if (!_button) return;
    _subscriptions.listen(*_button, platform::ui::Button::EVENT_TRIGGERED,
                          platform::guarded(*this, [this](platform::Event&) { openCallout(); }));
}

void NavigationEntryPicker::openCallout()
{
    if (_callout || !_list || !_button || !_button->stage()) return;
    _callout = platform::ui::Callout::show(_list, *_button, platform::ui::Callout::Direction::Up);
    // The list outlives the callout, for the next opening.
    _callout->setDisposeContent(false);
    _calloutSubscriptions.listen(*_callout, platform::ui::Callout::EVENT_CLOSE,
                                 platform::guarded(*this, [this](platform::Event&) {
                                     _calloutSubscriptions.clear();
                                     if (_list && _list->parent()) _list->removeFromParent(false);
                                     _callout.reset();
                                 }));
}

void NavigationEntryPicker::onListChange()
{
    if (!_list) return;
    // The index is read before the callout closes. The child and the list are then held in locals,
    // so both outlast the intent even if it leads to dispose(), which empties _rows and _list.
    const int index = _list->selectedIndex();
    if (_callout) _callout->close();
    if (index < 0 || index >= int(_rows.size())) return;
    Item child = _rows[std::size_t(index)].child;
    auto list = _list;
    if (child && child->intents && child->intents->get("default")) _throwIntent(child, "default");
    // The same row can be chosen again.
    if (list && !list->isDisposed()) list->clearSelection();
}

// Rows that already carry an accessory are skipped, and without a new badge the list stays as it
// is. One new badge among three rows is enough to replace the whole list.
void NavigationEntryPicker::_handleUpdate()
{
    bool badged = false;
    for (auto& row : _rows) {
        if (!hasUpdateAccessory(row.child) || row.item.objects.count("accessory")) continue;
        if (auto badge = updateBadge()) {
            row.item.objects["accessory"] = badge;
            badged = true;
        }
    }
    if (!badged) return;
    // The callout shows the old list, so it closes before that list is disposed.
    if (_callout) _callout->close();
    if (_list) _list->dispose();
    _list.reset();
    _createList();
}

void NavigationEntryPicker::dispose()
{
    // The close handler is dropped first, so it does not run during the teardown. The callout does
    // not dispose its content, so the list is disposed here.
    _calloutSubscriptions.clear();
    _listSubscriptions.clear();
    if (_callout) _callout->close();
    _callout.reset();
    if (_list) _list->dispose();
    _list.reset();
    _rows.clear();
    NavigationEntryButton::dispose();
}

} // namespace screen::component::navigation
