/*
 * Shows the model's text as a single label across the whole block width, built in `_build`, with
 * paddings scaled in the constructor and passed to the static block base.
 */
#include "screen/template/content/block/TemplateBlockCopy.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/template/content/BlockKit.h"

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockCopy::TemplateBlockCopy(TemplateBlockContainer* owner, Model model, double width, double height,
                                     double scale)
    : TemplateBlockStatic(owner, std::move(model), width, height, scale,
                          {double(scaled(28, scale)), 0, double(scaled(42, scale)), double(scaled(42, scale))})
{
}

TemplateBlockCopy::Model TemplateBlockCopy::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockCopy>(_model);
}

bool TemplateBlockCopy::_build()
{
    const auto m = model();
    // Answers false before anything is added, both for a model of another type, which `model()`
    // turns into null, and for one without text.
    if (!m || !m->text) return false;
    addContentLabel(*_content, 0, 0, blockWidth, m->text);
    return true;
}

} // namespace screen::tmpl::content
