#pragma once

#include "platform/ui/Align.h"
#include "platform/ui/Control.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Button;

// A button that opens a list of items as a modal pop-up centred on the
// stage, kept `popUpMargins` from its edges; choosing an item closes the
// list and selects the item. A touch outside the list or the back key
// closes it without a choice.
//
// selectedIndex -1 means none; the button then shows the prompt, otherwise
// the label of the selected item (its labelField). "change" is sent at once
// at every change of the selection, also to none, so a selection made while
// the picker is being built reaches only the listeners attached before.
//
// The button is made when the picker is built (after its style ran), with
// customButtonStyleName; the list with customListStyleName and the item
// renderer factory and style name given here.
class PickerList : public Control {
public:
    static constexpr const char* EVENT_CHANGE = "change";
    static constexpr const char* EVENT_OPEN = "open";
    static constexpr const char* EVENT_CLOSE = "close";
    static constexpr const char* DEFAULT_CHILD_STYLE_NAME_BUTTON = "picker-list-button";
    static constexpr const char* DEFAULT_CHILD_STYLE_NAME_LIST = "picker-list-list";

    PickerList();
    ~PickerList() override;

    const std::vector<ListItem>& dataProvider() const { return _items; }
    void setDataProvider(std::vector<ListItem> items);
    int numItems() const { return int(_items.size()); }
    const ListItem* itemAt(int index) const;

    const std::string& labelField() const { return _labelField; }
    void setLabelField(std::string field);

    int selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int index);
    const ListItem* selectedItem() const { return itemAt(_selectedIndex); }

    // What the button shows while nothing is selected.
    const std::string& prompt() const { return _prompt; }
    void setPrompt(std::string prompt);

    const std::string& customButtonStyleName() const { return _buttonStyleName; }
    void setCustomButtonStyleName(std::string name);
    const std::string& customListStyleName() const { return _listStyleName; }
    void setCustomListStyleName(std::string name);
    void setItemRendererFactory(List::RendererFactory factory);
    void setCustomItemRendererStyleName(std::string name);

    const Padding& popUpMargins() const { return _margins; }
    void setPopUpMargins(const Padding& margins) { _margins = margins; }

    // Null until the picker is built.
    const std::shared_ptr<Button>& button() const { return _button; }
    const std::shared_ptr<List>& list() const { return _list; }

    void openList();
    void closeList();
    bool isOpen() const { return _open; }

    // The label the button shows for an item.
    virtual std::string itemToLabel(const ListItem& item) const;
    // Puts the selected item's label (or the prompt) on the button.
    virtual void refreshButtonLabel();

    void setEnabled(bool enabled) override;
    void dispose() override;

protected:
    void initialize() override;
    void draw() override;
    void onRemovedFromStage() override;

private:
    void onListChange();

    std::vector<ListItem> _items;
    std::string _labelField = "text";
    int _selectedIndex = -1;
    std::string _prompt;
    std::string _buttonStyleName = DEFAULT_CHILD_STYLE_NAME_BUTTON;
    std::string _listStyleName = DEFAULT_CHILD_STYLE_NAME_LIST;
    List::RendererFactory _rendererFactory;
    std::string _rendererStyleName;
    Padding _margins;
    std::shared_ptr<Button> _button;
    std::shared_ptr<List> _list;
    bool _open = false;
    bool _syncingList = false;
    std::unique_ptr<Subscriptions> _openSubscriptions;
};

} // namespace platform::ui
