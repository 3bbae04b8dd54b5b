#pragma once

#include "platform/core/EventDispatcher.h"

#include <memory>
#include <vector>

namespace platform::ui {

class ToggleButton;

// A set of toggle buttons of which at most one is selected; while a
// selection is required (the default) exactly one is, as soon as the group
// has a button: the first button to join is selected, selecting another
// deselects it, and the selected one cannot be switched off (a second tap
// leaves it on). "change" at every change of the selection.
//
// Make it with std::make_shared. The group holds its buttons weakly; a
// disposed button leaves it.
class ToggleGroup : public EventDispatcher {
public:
    static constexpr const char* EVENT_CHANGE = "change";

    ToggleGroup() = default;

    void addItem(const std::shared_ptr<ToggleButton>& item);
    void removeItem(const ToggleButton* item);
    void removeAllItems();
    int numItems() const;
    std::shared_ptr<ToggleButton> getItemAt(int index) const;
    int getItemIndex(const ToggleButton* item) const;

    // -1: none (only while no selection is required, or without items).
    int selectedIndex() const;
    void setSelectedIndex(int index);
    std::shared_ptr<ToggleButton> selectedItem() const;
    void setSelectedItem(const ToggleButton* item);

    bool isSelectionRequired() const { return _required; }
    void setIsSelectionRequired(bool required);

    void dispose() override;

private:
    friend class ToggleButton;
    // A button asks to change its state; answers the state it gets.
    bool requestSelected(ToggleButton& item, bool selected);
    void prune();

    std::vector<std::weak_ptr<ToggleButton>> _items;
    ToggleButton* _selected = nullptr;
    bool _required = true;
};

} // namespace platform::ui
