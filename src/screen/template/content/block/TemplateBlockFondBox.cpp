/*
 * Lays out a block with a fond, a text column and a picture that may arrive later. `_initialize`
 * fixes the column's measures, adds the fond, then headline and derived content, and sets the
 * fond's height from the running y. Only then is the picture requested, because `_placePicture`
 * relies on the finished column. Each outcome of the request, including no picture at all, ends in
 * `_dispatchReady`, so the owner is not left waiting.
 */
#include "screen/template/content/block/TemplateBlockFondBox.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/theme/VelmoTheme.h"
#include "util/ScrollManager.h"

#include <algorithm>

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockFondBox::TemplateBlockFondBox(TemplateBlockContainer* owner, Model model, double width, double height,
                                           double scale)
    : TemplateBlockBase(
        owner, std::move(model), width, height, scale,
        {double(scaled(5, scale)), double(scaled(5, scale)), double(scaled(42, scale)), double(scaled(42, scale))})
{
    // Set in the constructor, so an owner can see that it has to wait before the block builds.
    dispatchesReadyState = true;
}

TemplateBlockFondBox::~TemplateBlockFondBox() = default;

void TemplateBlockFondBox::_initialize()
{
    const double s = scale;
    _x0 = scaled(238, s);
    // At scale 1 a block 684 wide leaves 684 - 238 - 19 = 427 for the column.
    _columnWidth = roundHalfUp(blockWidth - _x0 - scaled(19, s));
    _gap = scaled(16, s);
    auto theme = screen::theme::VelmoTheme::current();
    _fond = theme ? theme->getFond(blockWidth, scaled(182, s))
                  : std::make_shared<platform::display::Quad>(blockWidth, scaled(182, s), 0xF5F5F5);
    _fond->setTouchable(false);
    // Added before the texts, so it lies beneath them.
    _content->addChild(_fond);

    // Without a headline the column begins at the top gap itself, and no headline gap is added.
    double y = _gap;
    if (const auto& headline = _headline()) {
        auto label = addHeadlineLabel(*_content, 20, _x0, y, _columnWidth, headline,
                                      screen::theme::VelmoTheme::COLOR_FONT_BLACK_SMOOTH, double(scaled(5, s)));
        y += _headlineGap(label->height());
    }
    y = _buildColumn(y);
    _textBottom = y;
    // A column ending at 150 still gets a fond of 182 at scale 1; one ending at 240 gets 240.
    _fond->setHeight(std::max<double>(y, scaled(182, s)));

    const bool loading = _picture.load(*this, _pictureModel(), [this](const auto& texture, double detailScale) {
        if (texture) {
            // `_image` is set and scaled before `_placePicture`, which reads its height. A null
            // texture skips the placing but still sends "ready".
            _image = std::make_shared<platform::display::Image>(texture);
            _image->setScale(detailScale);
            _image->setTouchable(false);
            _placePicture();
        }
        _dispatchReady();
    });
    // With no load under way "ready" is sent from here; should the callback have sent it already,
    // the second call does nothing.
    if (!loading) _dispatchReady();
}

void TemplateBlockFondBox::_addButton(const std::shared_ptr<platform::ui::Button>& button, double x, double y,
                                      double width, const model::base::Text& label)
{
    button->setPosition(x, y);
    button->setWidth(width);
    button->setLabel(label.value_or("") + " ");
    _content->addChild(button);
    // Validated once it is in the content, so that callers can read the button's height for the
    // running y.
    button->validate();
    // Disabled while a scroll container is dragged, so a drag never fires it.
    util::ScrollManager::addControl(*button);
}

void TemplateBlockFondBox::dispose()
{
    // The picture request is released first, ahead of the fond and image that its callback works
    // on.
    _picture.release();
    _image.reset();
    _fond.reset();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
