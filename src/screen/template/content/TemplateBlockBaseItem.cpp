/*
 * Keeps the given size and scale unchanged for the derived items, which do the building.
 */
#include "screen/template/content/TemplateBlockBaseItem.h"

namespace screen::tmpl::content {

TemplateBlockBaseItem::TemplateBlockBaseItem(double itemWidth, double itemHeight, double scale)
    : itemWidth(itemWidth), itemHeight(itemHeight), scale(scale)
{
}

TemplateBlockBaseItem::~TemplateBlockBaseItem() = default;

} // namespace screen::tmpl::content
