/*
 * Lays a headline and a subline over a picture as wide as the block and reports ready once the
 * picture's loading has ended. _initialize() places both texts hidden and starts the load; the
 * load's callback puts in the picture and calls complete(). When no load starts, _initialize()
 * calls complete() itself, so both ways end in the same step. dispose() gives up the picture
 * before the base class cleans up.
 */
#include "screen/template/content/block/TemplateBlockHeadImage.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/component/ScrollImage.h"
#include "screen/template/content/BlockKit.h"
#include "screen/theme/VelmoTheme.h"

#include <cmath>

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockHeadImage::TemplateBlockHeadImage(TemplateBlockContainer* owner, Model model, double width, double height,
                                               double scale)
    : TemplateBlockBase(owner, std::move(model), width, height, scale)
{
    // Marks the block as one that reports ready itself, which complete() does.
    dispatchesReadyState = true;
}

TemplateBlockHeadImage::~TemplateBlockHeadImage() = default;

TemplateBlockHeadImage::Model TemplateBlockHeadImage::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockHeadImage>(_model);
}

void TemplateBlockHeadImage::_initialize()
{
    const auto m = model();
    if (!m) return;
    const auto* meta = m->meta.get();
    // Places a text by its meta group and takes its colour code.
    auto place = [&](const char* group, double& x, double& y, std::uint32_t& colour) {
        if (!meta) return;
        // Each value is looked up on its own, so a group holding only "y" moves the text down and
        // leaves the default x and colour.
        if (auto v = meta->getNumber({group, "x"})) x = scaledDesign(*v, scale);
        if (auto v = meta->getNumber({group, "y"})) y = scaledDesign(*v, scale);
        if (auto code = meta->getText({group, "colorcode"})) colour = parseColourCode(*code);
    };
    // Declared outside both branches so that a code read for the headline is still set when the
    // subline is placed.
    std::uint32_t colour = screen::theme::VelmoTheme::COLOR_FONT_BLACK_SMOOTH;
    if (m->headline) {
        // The default is 30 percent from the left: a block 1000 wide puts the text at 300 with 700
        // left for it. Moving x through the meta data changes that width too.
        double x = roundHalfUp(blockWidth * 0.3);
        double y = scaled(65, scale);
        place("dimension-headline", x, y, colour);
        _headline = addHeadlineLabel(*_content, 30, x, y, roundHalfUp(blockWidth - x), m->headline, colour);
        _headline->setVisible(false);
    }
    if (m->subline) {
        double x = roundHalfUp(blockWidth * 0.3);
        double y = scaled(65, scale);
        // Read from the finished label, so the subline follows a headline that the meta data has
        // moved or that wraps onto more lines.
        if (_headline) {
            x = _headline->x();
            y = roundHalfUp(_headline->y() + _headline->height());
        }
        place("dimension-subline", x, y, colour);
        _subline = addHeadlineLabel(*_content, 20, x, y, roundHalfUp(blockWidth - x), m->subline, colour);
        _subline->setVisible(false);
    }
    // The detail's scale is not used: the width fit sizes the picture.
    const bool loading = _picture.load(*this, m->image, [this](const auto& texture, double) {
        // A failed load arrives here with an empty texture; complete() still runs, so the texts
        // appear without a picture.
        if (texture) {
            _image = std::make_shared<screen::component::ScrollImage>(texture);
            application::utils::ScaleUtil::objectFitWidth(*_image, roundHalfUp(blockWidth));
            // A height that is NaN means no limit. The clip is set in the picture's own unscaled
            // units: a limit of 300 at a vertical scale of 0.5 cuts at 600.
            if (!std::isnan(blockHeight) && _image->height() > blockHeight)
                _image->setClipMaskBottom(blockHeight / _image->scaleY());
            _image->setTouchable(false);
            // The texts are already in _content, so the picture has to go in at index 0 to lie
            // behind them.
            _content->addChildAt(_image, 0);
        }
        complete();
    });
    if (!loading) complete();
}

// The texts are shown before flattening is requested, so that the flattened block includes them.
void TemplateBlockHeadImage::complete()
{
    if (_headline) _headline->setVisible(true);
    if (_subline) _subline->setVisible(true);
    _flattenOnNextFrame();
    _dispatchReady();
}

void TemplateBlockHeadImage::dispose()
{
    // The texture was loaded for this block alone.
    _picture.release();
    _image.reset();
    _headline.reset();
    _subline.reset();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
