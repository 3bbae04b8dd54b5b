#include "screen/theme/VelmoThemeItemRenderer.h"

#include "platform/ui/ListItem.h"

namespace screen::theme {

void VelmoThemeItemRenderer::setEnabledExplicit(bool flag)
{
    _explicitEnable = true;
    setEnabled(flag);
}

void VelmoThemeItemRenderer::setEnabled(bool enabled)
{
    if (!_explicitEnable) return;
    _explicitEnable = false;
    ListItemRenderer::setEnabled(enabled);
}

void VelmoThemeItemRenderer::ownerScrollStarted()
{
    if (isEnabled()) ListItemRenderer::ownerScrollStarted();
}

void VelmoThemeItemRenderer::commitData()
{
    ListItemRenderer::commitData();
    // A renderer is reused for other items as the list scrolls: an item
    // without the field is enabled, whatever the previous item was.
    bool enabled = true;
    if (const platform::ui::ListItem* item = data()) {
        const platform::Value& field = platform::member(item->fields, "enabled");
        if (field.is_boolean()) enabled = field.get<bool>();
    }
    setEnabledExplicit(enabled);
}

void VelmoThemeItemRenderer::handleTouch(platform::Event& event)
{
    if (isEnabled()) ListItemRenderer::handleTouch(event);
}

} // namespace screen::theme
