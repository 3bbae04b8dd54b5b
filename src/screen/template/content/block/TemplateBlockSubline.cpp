/*
 * Turns the model's text into a single headline label when the static base calls _build.
 */
#include "screen/template/content/block/TemplateBlockSubline.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/template/content/BlockKit.h"

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockSubline::TemplateBlockSubline(TemplateBlockContainer* owner, Model model, double width, double height,
                                           double scale)
    : TemplateBlockStatic(owner, std::move(model), width, height, scale,
                          {0, 0, double(scaled(42, scale)), double(scaled(42, scale))})
{
}

TemplateBlockSubline::Model TemplateBlockSubline::model() const
{
    // The cast gives null for a missing model or one of another class, which _build checks.
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockSubline>(_model);
}

bool TemplateBlockSubline::_build()
{
    const auto m = model();
    // Answering false keeps the base from scheduling a flatten for a block without a label.
    if (!m || !m->text) return false;
    addHeadlineLabel(*_content, 20, 0, 0, blockWidth, m->text);
    return true;
}

} // namespace screen::tmpl::content
