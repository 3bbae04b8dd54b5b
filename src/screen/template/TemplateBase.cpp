#include "screen/template/TemplateBase.h"

#include "model/base/ModelMeta.h"
#include "model/template/ModelTemplateBase.h"
#include "screen/navigator/ContextMenu.h"

#include <utility>

namespace screen::tmpl {

TemplateBase::TemplateBase(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width, double height,
                           double scale)
    : Screen(width, height, scale), _model(std::move(model))
{
    if (_model && _model->meta && _model->meta->hasParameter({"context", "force-menu"})) {
        const platform::Value* value = _model->meta->getParameter({"context", "force-menu"});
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

} // namespace screen::tmpl
