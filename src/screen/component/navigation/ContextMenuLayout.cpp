/*
 * Places the bar's controls in one pass with two cursors: left moves rightwards from the start
 * edge, right moves leftwards from the end edge. The cursors are not compared, so the two groups
 * can overlap in a narrow bar.
 */
#include "screen/component/navigation/ContextMenuLayout.h"

#include "application/screen/component/ContextMenu.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelButton.h"
#include "model/base/ThemeScale.h"
#include "screen/ScreenMath.h"
#include "screen/component/navigation/ContextMenuButton.h"

namespace screen::component::navigation {

void ContextMenuLayout::layout(application::screen::component::ContextMenu& menu)
{
    const auto controls = menu.getControls();
    if (controls.empty()) return;
    scale = model::base::ThemeScale::current().scale();
    double left = application::utils::scaled(LEFT_START, scale);
    double right = roundHalfUp(menu.menuWidth() - RIGHT_END * scale);
    for (const auto& control : controls) {
        // A hidden control takes no room and keeps its old x.
        if (!control->visible()) continue;
        auto* button = dynamic_cast<ContextMenuButton*>(control.get());
        const double w = button ? button->getMaximumWidth() : control->width();
        const bool toRight = button && button->model() && button->model()->align == std::string("right");
        if (toRight) {
            // The right cursor is moved before placing, because x is the control's left edge. At
            // scale 1 with a menu 800 wide it starts at 760, so a button of 100 lands at 660.
            right -= roundHalfUp(w);
            control->setX(right);
            right -= roundHalfUp(padding * scale);
        } else {
            control->setX(left);
            left += roundHalfUp(w + padding * scale);
        }
    }
}

} // namespace screen::component::navigation
