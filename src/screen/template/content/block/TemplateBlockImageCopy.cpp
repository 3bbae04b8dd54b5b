/*
 * Adds a tap action to the split layout of picture and text. The base class calls _pictureDone()
 * once the picture's loading has ended, with or without a result.
 */
#include "screen/template/content/block/TemplateBlockImageCopy.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "screen/template/content/BlockKit.h"

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockImageCopy::TemplateBlockImageCopy(TemplateBlockContainer* owner, Model model, double width, double height,
                                               double scale)
    : TemplateBlockSplitOf(owner, std::move(model), width, height, scale, Gaps{4 * scale, 2 * scale})
{
}

void TemplateBlockImageCopy::_pictureDone()
{
    // Flattening and the tap need a loaded picture; ready is sent either way, so a missing picture
    // does not hold up the block.
    if (_image && _typed) {
        _flattenOnNextFrame(_pictureHalf.get());
        if (_typed->intents) {
            if (auto intent = _typed->intents->get("default")) _tapPictureHalf([intent] { fireIntent(intent); });
        }
    }
    _dispatchReady();
}

} // namespace screen::tmpl::content
