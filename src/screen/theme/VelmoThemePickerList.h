#pragma once

#include "platform/ui/PickerList.h"

#include <string>

namespace screen::theme {

// The theme's picker list: a text its button shows while nothing is
// selected, and also for a selected item whose label is empty. Its look
// comes from the theme's nameless style of this class when it first reaches
// the stage; its button is made with buttonObjectName as style name.
class VelmoThemePickerList final : public platform::ui::PickerList {
public:
    VelmoThemePickerList() = default;

    const std::string& defaultButtonLabel() const { return prompt(); }
    void setDefaultButtonLabel(std::string label) { setPrompt(std::move(label)); }

    // The style name the button is made with ("picker-list-button" by default).
    const std::string& buttonObjectName() const { return customButtonStyleName(); }
    void setButtonObjectName(std::string name) { setCustomButtonStyleName(std::move(name)); }
    // The button; null before the picker is built.
    platform::ui::Button* buttonObject() const { return button().get(); }

    // The base label of the item, or defaultButtonLabel when that is empty.
    std::string itemToLabel(const platform::ui::ListItem& item) const override;
};

} // namespace screen::theme
