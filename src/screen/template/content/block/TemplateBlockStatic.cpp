/*
 * Shuts off touch first, then lets the subclass's _build result decide whether a flatten is
 * scheduled.
 */
#include "screen/template/content/block/TemplateBlockStatic.h"

namespace screen::tmpl::content {

void TemplateBlockStatic::_initialize()
{
    _content->setTouchable(false);
    if (_build()) _flattenOnNextFrame();
}

} // namespace screen::tmpl::content
