/*
 * Completes the picture half of a split block after the base reports that its picture has answered
 * or that there is none. With a video in the model it centres the play icon, has the half
 * flattened on the next frame and ties a tap to an online video intent. Ready goes out last in
 * every case, so a block without a video still reports.
 */
#include "screen/template/content/block/TemplateBlockVideoCopy.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Image.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::tmpl::content {

using application::utils::scaled;

TemplateBlockVideoCopy::TemplateBlockVideoCopy(TemplateBlockContainer* owner, Model model, double width, double height,
                                               double scale)
    : TemplateBlockSplitOf(owner, std::move(model), width, height, scale,
                           Gaps{double(scaled(4, scale)), double(scaled(2, scale))})
{
}

void TemplateBlockVideoCopy::_pictureDone()
{
    if (const auto video = _typed ? _typed->video : nullptr) {
        if (auto theme = screen::theme::VelmoTheme::current()) {
            auto icon = theme->getIconVideo();
            icon->setScale(theme->definitionScale());
            if (_image) {
                // The icon's centre is put on the picture's: x 10, picture width 200 and icon
                // width 40 give 10 + 100 - 20 = 90.
                icon->setPosition(screen::roundHalfUp(_image->x() + _image->width() / 2 - icon->width() / 2),
                                  screen::roundHalfUp(_image->y() + _image->height() / 2 - icon->height() / 2));
            } else {
                // Without a picture there is nothing to measure, so the text half's height stands
                // in for the picture's.
                icon->setPosition(screen::roundHalfUp(halfWidth() / 2 - icon->width() / 2),
                                  screen::roundHalfUp(_textHalf->height() / 2 - icon->height() / 2));
            }
            _pictureHalf->addChild(icon);
        }
        _flattenOnNextFrame(_pictureHalf.get());
        // The source stays as written; the referer plays no part here.
        auto intent = std::make_shared<model::base::ModelIntent>();
        intent->type = "video-online";
        intent->source = video->source;
        // The title is copied so that the tap callback does not refer back to the model.
        const model::base::Text title = _typed->headline;
        _tapPictureHalf([intent, title] { fireIntent(intent, title); });
    }
    _dispatchReady();
}

} // namespace screen::tmpl::content
