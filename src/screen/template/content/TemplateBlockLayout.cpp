/*
 * Stacks a container's blocks in one pass and turns the space above the first and below the last
 * into transparent spacers. The running y places each block and then, through placeSpacerBottom,
 * becomes the content height. The spacers are kept between passes and are moved, resized or
 * detached as the paddings change.
 */
#include "screen/template/content/TemplateBlockLayout.h"

#include "model/base/ThemeScale.h"
#include "model/template/content/ModelTemplateContent.h"
#include "platform/display/Quad.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/TemplateBlockBase.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/content/TemplateContent.h"

#include <cmath>

namespace screen::tmpl::content {

namespace {

std::shared_ptr<platform::display::Quad> makeSpacer()
{
    // Later calls change only its y and height, so a spacer stays one unit wide.
    auto q = std::make_shared<platform::display::Quad>(1, 1, 0xFFFFFF);
    q->setAlpha(0);
    q->setTouchable(false);
    return q;
}

bool autoPaddingOn(const TemplateBlockContainer& container)
{
    const TemplateContent* page = container.owner();
    if (!page) return true;
    const auto& m = page->getModelBase();
    if (!m || !m->meta) return true;
    const auto v = m->meta->getBool({"settings", "auto-padding"});
    // Only an explicit false turns the padding off; an unset value counts as on, like a missing
    // page, model or meta above.
    return !(v && !*v);
}

} // namespace

TemplateBlockLayout::TemplateBlockLayout() = default;

TemplateBlockLayout::~TemplateBlockLayout() = default;

void TemplateBlockLayout::layout(TemplateBlockContainer& container)
{
    const auto& blocks = container.blocks();
    double y = 0;
    bool first = true;
    for (const auto& block : blocks) {
        if (first) placeSpacerTop(container, block->paddingTop);
        first = false;
        y += roundHalfUp(block->paddingTop);
        // With paddings 10 above and 5 below a block 100 high, it sits at y 10 and leaves y at
        // 115; a next block with 20 above sits at 135.
        block->setY(y);
        // Rounded as one sum: 100.3 plus 0.4 advances y by 101, where rounding each part would
        // give 100.
        y += roundHalfUp(block->height() + block->paddingBottom);
    }
    const double a = autoPaddingOn(container) ? 15 * model::base::ThemeScale::current().scale() : 0;
    const double b = blocks.empty() ? 0 : blocks.back()->paddingBottom;
    // A bottom padding that is not positive is ignored: with b = -4 and a = 15 the spacer is 15
    // high.
    if (b > 0) {
        placeSpacerBottom(container, y, b + a);
    } else if (a > 0) {
        placeSpacerBottom(container, y, a);
    } else {
        placeSpacerBottom(container, y, 0);
    }
}

void TemplateBlockLayout::placeSpacerTop(TemplateBlockContainer& container, double height)
{
    // NaN equals nothing, so it needs its own test. The spacer is only detached, ready for reuse
    // by a later pass.
    if (height == 0 || std::isnan(height)) {
        if (_spacerTop && _spacerTop->parent() == &container) container.removeChild(_spacerTop.get());
        return;
    }
    if (!_spacerTop) _spacerTop = makeSpacer();
    _spacerTop->setHeight(height);
    _spacerTop->setY(0);
    if (_spacerTop->parent() != &container) container.addChild(_spacerTop);
}

void TemplateBlockLayout::placeSpacerBottom(TemplateBlockContainer& container, double y, double height)
{
    if (std::isnan(y) || std::isnan(height) || height == 0) {
        if (_spacerBot && _spacerBot->parent() == &container) container.removeChild(_spacerBot.get());
        // The content height is set on this path too, which is why layout() calls here even with
        // height 0.
        _contentHeight = std::isnan(y) ? 0 : y;
        return;
    }
    if (!_spacerBot) _spacerBot = makeSpacer();
    _spacerBot->setY(y);
    _spacerBot->setHeight(height);
    if (_spacerBot->parent() != &container) container.addChild(_spacerBot);
    _contentHeight = y + height;
}

void TemplateBlockLayout::dispose()
{
    // Spacers are made on first need, so either may still be null.
    if (_spacerTop) _spacerTop->dispose();
    if (_spacerBot) _spacerBot->dispose();
    _spacerTop.reset();
    _spacerBot.reset();
}

} // namespace screen::tmpl::content
