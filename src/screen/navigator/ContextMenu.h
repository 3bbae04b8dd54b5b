#pragma once

#include "application/screen/component/ContextMenu.h"

namespace screen::navigator {

// The app's context-menu bar: the framework's named bar with the two ways a
// template lies relative to it (a template's contextMenuBehaviour).
class ContextMenu : public application::screen::component::ContextMenu {
public:
    // The template lies below the bar.
    static constexpr const char* DISPLAY_ABOVE = "above";
    // The template lies under the bar, which covers its top strip.
    static constexpr const char* DISPLAY_OVERLAY = "overlay";

    using application::screen::component::ContextMenu::ContextMenu;
};

} // namespace screen::navigator
