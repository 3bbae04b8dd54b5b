/*
 * Takes a ready-made shadow image from the current theme and fits it to the block's width. Without
 * a theme or without the image _build() reports false and adds nothing.
 */
#include "screen/template/content/block/TemplateBlockSeparatorShadow.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Image.h"
#include "screen/template/content/BlockKit.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::tmpl::content {

using application::utils::scaled;

// At scale 1 the insets are 20 above and below and 42 at the sides, the same as for the separator
// line, so either can stand in the other's place.
TemplateBlockSeparatorShadow::TemplateBlockSeparatorShadow(TemplateBlockContainer* owner, Model model, double width,
                                                           double height, double scale)
    : TemplateBlockStatic(
        owner, std::move(model), width, height, scale,
        {double(scaled(20, scale)), double(scaled(20, scale)), double(scaled(42, scale)), double(scaled(42, scale))})
{
}

TemplateBlockSeparatorShadow::Model TemplateBlockSeparatorShadow::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockSeparatorShadow>(_model);
}

bool TemplateBlockSeparatorShadow::_build()
{
    auto theme = screen::theme::VelmoTheme::current();
    // Both checks come before anything is added, so a false result leaves _content as it was.
    if (!theme) return false;
    // The texture is the theme's: disposing the image leaves it.
    auto image = theme->getShadowSeparatorFullWidth();
    if (!image) return false;
    // Fitted before it is added, so _content receives the image at its final size.
    application::utils::ScaleUtil::imageFitWidth(*image, blockWidth);
    _content->addChild(image);
    return true;
}

} // namespace screen::tmpl::content
