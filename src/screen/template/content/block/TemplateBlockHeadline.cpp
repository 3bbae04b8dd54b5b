/*
 * Shows one headline across the block's width and builds nothing when the model has no text. The
 * space around it comes from the insets handed to the base class, not from the label's position.
 */
#include "screen/template/content/block/TemplateBlockHeadline.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/template/content/BlockKit.h"

namespace screen::tmpl::content {

using application::utils::scaled;

// At scale 1 the insets are 28 above, 0 below and 42 at either side.
TemplateBlockHeadline::TemplateBlockHeadline(TemplateBlockContainer* owner, Model model, double width, double height,
                                             double scale)
    : TemplateBlockStatic(owner, std::move(model), width, height, scale,
                          {double(scaled(28, scale)), 0, double(scaled(42, scale)), double(scaled(42, scale))})
{
}

TemplateBlockHeadline::Model TemplateBlockHeadline::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockHeadline>(_model);
}

bool TemplateBlockHeadline::_build()
{
    const auto m = model();
    if (!m || !m->text) return false;
    // Placed at 0, 0 because the indent is already in the insets; adding it here would count it
    // twice.
    addHeadlineLabel(*_content, 30, 0, 0, blockWidth, m->text);
    return true;
}

} // namespace screen::tmpl::content
