#pragma once

#include "platform/ui/Button.h"

#include <memory>

namespace platform::ui {

class ToggleGroup;

// A button that a tap switches between selected and not ("change" at every
// switch, after "triggered"). In a toggle group, selecting it deselects the
// group's other buttons, and the group decides whether it may be switched off.
class ToggleButton : public Button {
public:
    ToggleButton();
    ~ToggleButton() override;

    // Whether a tap switches the selection (true by default).
    bool isToggle() const { return _isToggle; }
    void setIsToggle(bool toggle) { _isToggle = toggle; }

    // Joins a group (leaving the previous one); null leaves it.
    void setToggleGroup(const std::shared_ptr<ToggleGroup>& group);
    std::shared_ptr<ToggleGroup> toggleGroup() const { return _group.lock(); }

    void setSelected(bool selected) override;
    void dispose() override;

protected:
    void handleTap() override;

private:
    friend class ToggleGroup;
    // Changes the state without asking the group (the group itself calls it).
    void setSelectedByGroup(bool selected) { Button::setSelected(selected); }

    bool _isToggle = true;
    std::weak_ptr<ToggleGroup> _group;
};

// A toggle button that a tap only switches on: tapping a selected radio
// leaves it selected.
class Radio : public ToggleButton {
public:
    Radio() = default;

protected:
    void handleTap() override;
};

} // namespace platform::ui
