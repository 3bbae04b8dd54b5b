/*
 * Fills the hooks of the fond box with a brochure's content: a copy and one link button in the
 * text column, and a cover on an optional frame to its left. `_buildColumn` runs during the base's
 * build and passes the running y back, while `_placePicture` runs only if a cover texture arrives.
 * By then the column is complete, so the fond's height can be settled against `_textBottom`.
 */
#include "screen/template/content/block/TemplateBlockBrochure.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockBrochure::TemplateBlockBrochure(TemplateBlockContainer* owner, Model model, double width, double height,
                                             double scale)
    : TemplateBlockFondBoxOf(owner, std::move(model), width, height, scale)
{
}

// Rounding is applied to the sum, not to the parts: a height of 40.4 with a scaled gap of 10 gives
// 50.
double TemplateBlockBrochure::_headlineGap(double headlineHeight) const
{
    return roundHalfUp(headlineHeight + scaled(10, scale));
}

// Parts that are missing take no space. At scale 1, starting at y 76, a copy 60 high moves y to
// 151 and a button 40 high with the gap of 16 moves it to 207.
double TemplateBlockBrochure::_buildColumn(double y)
{
    if (!_typed) return y;
    if (_typed->copy) {
        auto copy = addContentLabel(*_content, _x0, y, _columnWidth, _typed->copy);
        y += roundHalfUp(copy->height() + scaled(15, scale));
    }
    if (const auto& link = _typed->brochureLink) {
        auto theme = screen::theme::VelmoTheme::current();
        _link = theme ? theme->getBlockButtonBrochureLink() : std::make_shared<platform::ui::Button>();
        _addButton(_link, _x0, y, _columnWidth, link->text);
        // A link without an intent still shows its button, only with no trigger listener. The
        // intent and title are captured by value, so the handler does not read the model again.
        if (auto intent = link->intent) {
            const model::base::Text title = _typed->headline;
            _link->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                    platform::makeListener(platform::guarded(
                                        *this, [intent, title](platform::Event&) { fireIntent(intent, title); })));
        }
        // The height can be read here because `_addButton` has validated the button.
        y += roundHalfUp(_link->height() + _gap);
    }
    return y;
}

void TemplateBlockBrochure::_placePicture()
{
    auto theme = screen::theme::VelmoTheme::current();
    if (theme) _frame = theme->getBlockImageBrochureImageBackground();
    // A frame comes only from a theme, so `theme` is not null inside this branch.
    if (_frame) {
        _frame->setScale(theme->definitionScale());
        _frame->setTouchable(false);
    }
    const double fx = scaled(51, scale);
    const double fy = scaled(10, scale);
    // Frame and cover go over the fond and under the texts: a frame wider
    // than the space left of the text column does not cover the headline.
    int index = 1;
    // Index 0 is the fond's. The frame takes 1 and the cover 2, or the cover takes 1 when there is
    // no frame.
    if (_frame) {
        _frame->setPosition(fx, fy);
        _content->addChildAt(_frame, index++);
    }
    _image->setPosition(fx, roundHalfUp(fy + scaled(15, scale)));
    _content->addChildAt(_image, index);
    const double coverBottom = _image->y() + _image->height();
    // Example at scale 1: a cover from y 25 with height 200 ends at 225, and with the gap of 16
    // the fond becomes 241 if the text ends at 207. With text ending at 120 and a cover ending at
    // 130, the fond shrinks from 182 to 146.
    if (coverBottom + _gap > _textBottom) _fond->setHeight(coverBottom + _gap);
}

void TemplateBlockBrochure::dispose()
{
    _link.reset();
    _frame.reset();
    TemplateBlockFondBox::dispose();
}

} // namespace screen::tmpl::content
