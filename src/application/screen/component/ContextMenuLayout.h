#pragma once

namespace application::screen::component {

class ContextMenu;

// The placement rule of a context-menu bar: the visible controls side by
// side from the left, padding x scale before the first and between each two.
// Only x is set, unrounded; vertical placement is the owner's. Subclasses
// replace layout() with a rule of their own.
class ContextMenuLayout {
public:
    ContextMenuLayout() = default;
    virtual ~ContextMenuLayout() = default;

    virtual void layout(ContextMenu& menu);

    // In design units, multiplied by scale.
    double padding = 10;
    double scale = 1;
};

} // namespace application::screen::component
