/*
 * Divides a block into a text half and a picture half and fills them separately. _initialize()
 * places both halves, builds the texts at once and starts the picture's load. Subclasses supply
 * the data through _align(), _headline(), _copy() and _pictureModel(), and finish the block in
 * _pictureDone(), which runs after the load or straight away if there is none.
 */
#include "screen/template/content/block/TemplateBlockSplit.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"

#include <cmath>

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockSplit::TemplateBlockSplit(TemplateBlockContainer* owner, Model model, double width, double height,
                                       double scale, Gaps gaps)
    : TemplateBlockBase(owner, std::move(model), width, height, scale,
                        {double(scaled(28, scale)), 0, double(scaled(42, scale)), double(scaled(42, scale))}),
      _gaps(gaps)
{
    dispatchesReadyState = true;
}

TemplateBlockSplit::~TemplateBlockSplit() = default;

void TemplateBlockSplit::_initialize()
{
    const double m = _gaps.middle;
    // Each half gives up one middle gap: a width of 1000 and a gap of 4 make halves of 496, the
    // second starting at 504.
    const double b = blockWidth / 2 - m;
    _halfWidth = b;
    _textHalf = std::make_shared<platform::display::Sprite>();
    _textHalf->setTouchable(false);
    _pictureHalf = std::make_shared<platform::display::Sprite>();
    // Rounded up to start on a whole pixel: with a width of 1001 and a gap of 4, 504.5 becomes
    // 505.
    const double second = std::ceil(b + 2 * m);
    // An unset alignment or any value other than "right" puts the picture on the left.
    const bool pictureRight = _align() == std::optional<std::string>("right");
    _textHalf->setX(pictureRight ? 0 : second);
    _pictureHalf->setX(pictureRight ? second : 0);
    _content->addChild(_textHalf);
    _content->addChild(_pictureHalf);

    double y = 0;
    if (const auto& headline = _headline()) {
        auto label = addHeadlineLabel(*_textHalf, 30, 0, 0, b, headline);
        y += roundHalfUp(label->height() + scaled(22, scale));
    }
    if (const auto& copy = _copy()) addContentLabel(*_textHalf, _gaps.copyX, y, b, copy);
    // The text half is flattened on its own, since it is complete before the picture arrives.
    _flattenOnNextFrame(_textHalf.get());

    const bool loading = _picture.load(*this, _pictureModel(), [this, b](const auto& texture, double detailScale) {
        if (texture) {
            _image = std::make_shared<platform::display::Image>(texture);
            _image->setScale(detailScale);
            application::utils::ScaleUtil::objectFitWidth(*_image, b);
            _pictureHalf->addChild(_image);
        }
        // Called for a failed load too, so a subclass has to check _image before using it.
        _pictureDone();
    });
    if (!loading) _pictureDone();
}

void TemplateBlockSplit::_tapPictureHalf(std::function<void()> fn)
{
    // The gesture sits on the half and not on the image; the guard binds the handler to this
    // block.
    _tap = makeTap(*_pictureHalf, platform::guarded(*this, std::move(fn)));
}

void TemplateBlockSplit::dispose()
{
    // The gesture goes before the half it was made on is released.
    if (_tap) _tap->dispose();
    _tap.reset();
    _picture.release();
    _image.reset();
    _textHalf.reset();
    _pictureHalf.reset();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
