/*
 * Loads one picture and swaps it, or an error label, for a loader animation. start moves
 * _loadState from NotLoading to Loading, and the loader callbacks move it on to Shown or Failed,
 * each removing the animation first. Only NotLoading begins a load, so a restart after either
 * result keeps what is there.
 */
#include "screen/popup/ImagePopup.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Texture.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/ScreenMath.h"
#include "screen/popup/PopupViews.h"
#include "screen/theme/VelmoTheme.h"

#include <utility>

namespace screen::popup {

using application::utils::BitmapLoader;
using application::utils::ScaleUtil;
using screen::theme::VelmoTheme;

ImagePopup::ImagePopup(std::string source) : _source(std::move(source)) {}

ImagePopup::~ImagePopup() = default;

void ImagePopup::_initialize()
{
    Popup::_initialize();
    _loaderAnim = makeCentredLoader(_content->explicitWidth(), _content->explicitHeight());
    if (_loaderAnim) _content->addChild(_loaderAnim);
}

void ImagePopup::start()
{
    if (!_isStartable()) return;
    if (_loadState == NotLoading) {
        _loadState = Loading;
        _loaderTicket = BitmapLoader::load(
            _source,
            platform::guarded(*this, [this](const BitmapLoader::Bitmap& bitmap) { onLoaded(bitmap); }),
            platform::guarded(*this, [this] { onFailed(); }));
    }
    Popup::start();
}

void ImagePopup::removeLoader()
{
    // The member is emptied before the animation is disposed, so a repeated call finds nothing to
    // do.
    if (auto loader = std::exchange(_loaderAnim, nullptr)) {
        if (loader->parent()) {
            loader->removeFromParent(true);
        } else {
            loader->dispose();
        }
    }
}

void ImagePopup::onLoaded(const BitmapLoader::Bitmap& bitmap)
{
    removeLoader();
    _loadState = Shown;
    _image = bitmap.image;
    if (!_image) {
        // dispose() reaches a texture only through _image, so one that came without an image is
        // released here.
        if (bitmap.texture) bitmap.texture->dispose();
        return;
    }
    const double w = _content->explicitWidth();
    const double h = _content->explicitHeight();
    ScaleUtil::objectFitTo(*_image, {0, 0, w, h});
    ScaleUtil::objectMaxBounds(*_image, w, h);
    auto theme = VelmoTheme::current();
    // The cap applies after the fit. A picture 100 pixels wide that the fit scales to 6 in an area
    // 800 wide is cut to 4 in HD, so it is 400 wide and sits at x 200; otherwise, or without a
    // theme, the cap is 2.
    const double limit = theme && theme->definition() == VelmoTheme::DEFINITION_HD ? 4 : 2;
    if (_image->scaleX() > limit) _image->setScale(limit);
    _image->setPosition(roundHalfUp((w - _image->width()) / 2), roundHalfUp((h - _image->height()) / 2));
    _content->addChild(_image);
}

void ImagePopup::onFailed()
{
    removeLoader();
    _loadState = Failed;
    _errorLabel = makeErrorLabel(_content->explicitWidth(), errorText("imagepopup-error", {}, _source));
    if (!_errorLabel) return;
    _content->addChild(_errorLabel);
    centreVertically(*_errorLabel, _content->explicitHeight());
}

void ImagePopup::stop()
{
    // Tested before Popup::stop(), as the check depends on the state the popup is still in. A
    // finished or failed load keeps its result.
    if (_state == STATE_START && _loadState == Loading) {
        BitmapLoader::abort(_loaderTicket);
        _loadState = NotLoading;
    }
    Popup::stop();
}

void ImagePopup::dispose()
{
    if (isDisposed()) return;
    auto pin = lifeline().pin();
    if (auto image = std::exchange(_image, nullptr)) {
        // The texture is disposed through the image, so it has to go before the image itself.
        if (image->texture()) image->texture()->dispose();
        image->dispose();
    }
    _loaderAnim.reset();
    _errorLabel.reset();
    // Covers a popup disposed while its load is still running.
    if (_loadState == Loading) BitmapLoader::abort(_loaderTicket);
    Popup::dispose();
}

} // namespace screen::popup
