#pragma once

#include "platform/ui/ListItem.h"
#include "screen/component/navigation/NavigationEntryButton.h"

#include <vector>

namespace platform::ui {
class Callout;
class List;
} // namespace platform::ui

namespace screen::component::navigation {

// An entry for an item with children: built like a button entry, and a tap
// on it (active or not) opens a callout upwards with the theme's navigation
// list of the children; it never fires the item's own intent (dispatch()
// still does). Choosing a row closes the callout, fires that child's
// "default" intent with data "navigation" the child, and clears the
// selection. At the app's first "update" the rows of children with the
// update accessory get a badge and the list is made anew once.
class NavigationEntryPicker : public NavigationEntryButton {
public:
    NavigationEntryPicker(Item item, std::shared_ptr<util::TextureManager> textures, double defaultHeight = NONE);
    ~NavigationEntryPicker() override;

    const std::shared_ptr<platform::ui::List>& list() const { return _list; }
    const std::shared_ptr<platform::ui::Callout>& callout() const { return _callout; }
    // How many lists were made (the first, and one at an update).
    int listsMade() const { return _listsMade; }

    void dispose() override;

protected:
    void _buildButton() override;
    void _registerButtonListener() override;
    virtual void _buildChildren();

private:
    void _createList();
    void _handleUpdate();
    void openCallout();
    void onListChange();

    struct Row {
        Item child;
        platform::ui::ListItem item;
    };
    std::vector<Row> _rows;
    std::shared_ptr<platform::ui::List> _list;
    std::shared_ptr<platform::ui::Callout> _callout;
    platform::Subscriptions _listSubscriptions;
    platform::Subscriptions _calloutSubscriptions;
    int _listsMade = 0;
};

} // namespace screen::component::navigation
