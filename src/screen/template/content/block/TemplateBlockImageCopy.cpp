#include "screen/template/content/block/TemplateBlockImageCopy.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/template/content/BlockKit.h"

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockImageCopy::TemplateBlockImageCopy(TemplateBlockContainer* owner, Model model, double width, double height, double scale)
    : TemplateBlockSplit(owner, model, width, height, scale, Gaps{4 * scale, 2 * scale}), _typed(std::move(model))
{
}

TemplateBlockImageCopy::Model TemplateBlockImageCopy::model() const
{
    return _typed;
}

const model::base::Text& TemplateBlockImageCopy::_headline() const
{
    static const model::base::Text none;
    return _typed ? _typed->headline : none;
}

const model::base::Text& TemplateBlockImageCopy::_copy() const
{
    static const model::base::Text none;
    return _typed ? _typed->copy : none;
}

const model::base::Text& TemplateBlockImageCopy::_align() const
{
    static const model::base::Text none;
    return _typed ? _typed->align : none;
}

std::shared_ptr<model::base::ModelImage> TemplateBlockImageCopy::_pictureModel() const
{
    return _typed ? _typed->image : nullptr;
}

void TemplateBlockImageCopy::_pictureDone()
{
    if (_image && _typed) {
        _flattenOnNextFrame(_pictureHalf.get());
        if (_typed->intents) {
            if (auto intent = _typed->intents->get("default")) _tapPictureHalf([intent] { fireIntent(intent); });
        }
    }
    _dispatchReady();
}

} // namespace screen::tmpl::content
