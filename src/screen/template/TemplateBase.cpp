/*
 * Applies the model's forced-menu setting at construction, releases the shared objects on disposal
 * and builds the shadowed column. The constructor runs before that of a subclass, so menu fields
 * assigned there override what the meta asked for.
 */
#include "screen/template/TemplateBase.h"

#include "model/base/ModelMeta.h"
#include "model/template/ModelTemplateBase.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/Quad.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/theme/VelmoTheme.h"

#include <utility>

namespace screen::tmpl {

TemplateBase::TemplateBase(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width, double height,
                           double scale)
    : Screen(width, height, scale), _model(std::move(model))
{
    if (_model && _model->meta && _model->meta->hasParameter({"context", "force-menu"})) {
        const platform::Value* value = _model->meta->getParameter({"context", "force-menu"});
        // Only a boolean true counts: the string "true" or the number 1 leaves both defaults in
        // place.
        if (value && value->is_boolean() && value->get<bool>()) {
            contextMenuConditional = false;
            contextMenuBehaviour = navigator::ContextMenu::DISPLAY_ABOVE;
        }
    }
}

TemplateBase::~TemplateBase() = default;

void TemplateBase::dispose()
{
    _model.reset();
    contextMenu.reset();
    parameters.reset();
    Screen::dispose();
}

std::shared_ptr<platform::display::Sprite> TemplateBase::shadowedColumn(double width, double height, double scale)
{
    auto column = std::make_shared<platform::display::Sprite>();
    auto theme = screen::theme::VelmoTheme::current();
    // Without a theme the column is empty but not null, so callers can still add children to it.
    if (!theme) return column;
    auto fond = theme->getFond(width, height);
    platform::display::DropShadowFilter shadow;
    // Only the distance follows the scale: at scale 2 it is 4, while the blur stays 4.
    shadow.distance = 2 * scale;
    shadow.angle = 0; // straight to the right
    shadow.color = 0x000000;
    shadow.alpha = 0.15;
    shadow.blur = 4;
    fond->setFilter(shadow);
    column->addChild(fond);
    return column;
}

} // namespace screen::tmpl
