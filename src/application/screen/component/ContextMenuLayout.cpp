/*
 * Walks a bar's controls in order with a running x.
 */
#include "application/screen/component/ContextMenuLayout.h"

#include "application/screen/component/ContextMenu.h"

namespace application::screen::component {

void ContextMenuLayout::layout(ContextMenu& menu)
{
    // Padding 10 and scale 2 give a gap of 20; widths 50 and 30 then land at 20 and 90.
    const double gap = padding * scale;
    double x = gap;
    for (const auto& control : menu.getControls()) {
        if (!control->visible()) continue;
        control->setX(x);
        x += control->width() + gap;
    }
}

} // namespace application::screen::component
