#pragma once

#include "application/screen/component/ContextMenuLayout.h"

namespace screen::component::navigation {

// The app's layout of the context-menu bar, over the visible controls in
// the bar's order: a ContextMenuButton whose model says align "right" is
// placed from round(menuWidth - 40 x scale) leftwards (the first such one
// rightmost), every other control from round(7 x scale) rightwards; each is
// followed by round(padding x scale). A ContextMenuButton counts with its
// getMaximumWidth(). The scale is the theme's at every run; only x is set.
class ContextMenuLayout final : public application::screen::component::ContextMenuLayout {
public:
    static constexpr int LEFT_START = 7;
    static constexpr int RIGHT_END = 40;

    void layout(application::screen::component::ContextMenu& menu) override;
};

} // namespace screen::component::navigation
