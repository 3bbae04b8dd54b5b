#pragma once

#include "platform/ui/ListItemRenderer.h"

namespace screen::theme {

// The item renderer of the theme's picker lists, with an enabled state per
// item: the item's own "enabled" field decides it, and nothing else does (a
// list that enables or disables its renderers changes nothing). An item
// without the field is enabled, also when the renderer showed a disabled
// item before. A disabled renderer can be neither pressed nor selected.
class VelmoThemeItemRenderer final : public platform::ui::ListItemRenderer {
public:
    VelmoThemeItemRenderer() = default;

    // Sets the enabled state to `flag`.
    void setEnabledExplicit(bool flag);
    // Acts only as part of setEnabledExplicit; any other call is ignored.
    void setEnabled(bool enabled) override;

    void ownerScrollStarted() override;

protected:
    void commitData() override;
    void handleTouch(platform::Event& event) override;

private:
    bool _explicitEnable = false;
};

} // namespace screen::theme
