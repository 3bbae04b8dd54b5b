/*
 * Adds a selected state that taps flip, and leaves the decision to the toggle group when there is
 * one.
 */
#include "platform/ui/ToggleButton.h"

#include "platform/ui/ToggleGroup.h"

namespace platform::ui {

ToggleButton::ToggleButton() = default;
ToggleButton::~ToggleButton() = default;

void ToggleButton::setToggleGroup(const std::shared_ptr<ToggleGroup>& group)
{
    auto old = _group.lock();
    if (old == group) return;
    if (old) old->removeItem(this);
    // shared_from_this() requires the button to be owned by a shared_ptr already.
    if (group) group->addItem(std::static_pointer_cast<ToggleButton>(shared_from_this()));
}

void ToggleButton::setSelected(bool selected)
{
    if (selected == isSelected()) return;
    if (auto group = _group.lock()) {
        // The group decides, so the state may stay as it was.
        group->requestSelected(*this, selected);
        return;
    }
    Button::setSelected(selected);
}

void ToggleButton::handleTap()
{
    auto pin = lifeline().pin();
    Button::handleTap();
    // Listeners run by the base tap may have disposed or disabled the button.
    if (isDisposed() || !_isToggle || !isEnabled()) return;
    setSelected(!isSelected());
}

void Radio::handleTap()
{
    auto pin = lifeline().pin();
    Button::handleTap();
    // A selected radio ignores taps, so tapping cannot clear it.
    if (isDisposed() || !isToggle() || !isEnabled() || isSelected()) return;
    setSelected(true);
}

void ToggleButton::dispose()
{
    if (isDisposed()) return;
    if (auto group = _group.lock()) group->removeItem(this);
    Button::dispose();
}

} // namespace platform::ui
