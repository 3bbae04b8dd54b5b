/*
 * Draws one flat grey bar across the block's width, with the space around it coming from the
 * insets given to the base class. It needs no data from the model, so building it succeeds without
 * a check.
 */
#include "screen/template/content/block/TemplateBlockSeparatorLine.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Quad.h"
#include "screen/template/content/BlockKit.h"

#include <algorithm>

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockSeparatorLine::TemplateBlockSeparatorLine(TemplateBlockContainer* owner, Model model, double width,
                                                       double height, double scale)
    : TemplateBlockStatic(
        owner, std::move(model), width, height, scale,
        {double(scaled(20, scale)), double(scaled(20, scale)), double(scaled(42, scale)), double(scaled(42, scale))})
{
}

TemplateBlockSeparatorLine::Model TemplateBlockSeparatorLine::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockSeparatorLine>(_model);
}

bool TemplateBlockSeparatorLine::_build()
{
    // Small scales can round the height down to 0; the lower limit of 1 keeps the line visible.
    const double h = std::max(1, scaled(1, scale));
    // The quad starts at 0, 0 because the insets already hold the distance to the neighbours.
    _content->addChild(std::make_shared<platform::display::Quad>(blockWidth, h, 0xE7E7E7));
    return true;
}

} // namespace screen::tmpl::content
