/*
 * Replaces an empty item label with the picker's default button label.
 */
#include "screen/theme/VelmoThemePickerList.h"

namespace screen::theme {

std::string VelmoThemePickerList::itemToLabel(const platform::ui::ListItem& item) const
{
    std::string label = PickerList::itemToLabel(item);
    return label.empty() ? defaultButtonLabel() : label;
}

} // namespace screen::theme
