/*
 * Stacks up to three optional texts from the top down inside a margin and lays a grey fond behind
 * them. _build() keeps a running y that grows by the height of each text it places. The fond is
 * made last because its height is known only once the texts have been laid out.
 */
#include "screen/template/content/block/TemplateBlockFondHeadSublineCopy.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Quad.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockFondHeadSublineCopy::TemplateBlockFondHeadSublineCopy(TemplateBlockContainer* owner, Model model,
                                                                   double width, double height, double scale)
    : TemplateBlockStatic(owner, std::move(model), width, height, scale, {})
{
}

TemplateBlockFondHeadSublineCopy::Model TemplateBlockFondHeadSublineCopy::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockFondHeadSublineCopy>(_model);
}

bool TemplateBlockFondHeadSublineCopy::_build()
{
    const auto m = model();
    // One of the three texts is enough; with none of them false is returned and no fond is drawn.
    if (!m || (!m->headline && !m->subline && !m->copy)) return false;
    const double margin = scaled(42, scale);
    // The margin is taken off both sides: at scale 1 a block 1000 wide leaves 916 for the texts.
    const double w = screen::roundHalfUp(blockWidth - 2 * margin);
    double y = scaled(25, scale);
    if (m->headline) y += addHeadlineLabel(*_content, 30, margin, y, w, m->headline)->height();
    if (m->subline) {
        const double h = addHeadlineLabel(*_content, 20, margin, y, w, m->subline)->height();
        // The gap of 15 comes with the subline, so a copy straight after a headline starts without
        // one.
        y += screen::roundHalfUp(h + scaled(15, scale));
    }
    if (m->copy) y += screen::roundHalfUp(addContentLabel(*_content, margin, y, w, m->copy)->height());
    // Index 0 puts the fond behind the texts added before it. Without a current theme the texts
    // stand alone.
    if (auto theme = screen::theme::VelmoTheme::current())
        _content->addChildAt(theme->getFond(blockWidth, y + margin), 0);
    return true;
}

} // namespace screen::tmpl::content
