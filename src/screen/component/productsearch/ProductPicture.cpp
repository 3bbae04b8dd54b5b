/*
 * Shows one picture at a time inside a host sprite, moving from a loading animation to the loaded
 * image or to the theme's fallback. The load ticket marks the pending state: both load callbacks
 * clear it and remove the animation before they add a picture. Disposal ends a pending load, then
 * lets go of the texture and the options.
 */
#include "screen/component/productsearch/ProductPicture.h"

#include "application/utils/ScaleUtil.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Texture.h"
#include "screen/theme/VelmoTheme.h"

namespace screen::component::productsearch {

using application::utils::BitmapLoader;
using application::utils::ScaleUtil;

// The load callbacks capture this object but are guarded by the host, so a load still pending has
// to be aborted here in case the host lives longer.
ProductPicture::~ProductPicture()
{
    if (_ticket) BitmapLoader::abort(*_ticket);
}

void ProductPicture::show(platform::display::Sprite& host, const std::optional<std::string>& url, double scale,
                          Options options)
{
    _options = std::move(options);
    if (!url) {
        showFallback(host);
        return;
    }
    auto theme = screen::theme::VelmoTheme::current();
    if (theme) {
        _loader = theme->getLoaderAnimation();
        _loader->setWidth(_options.loaderWidth);
        _loader->setHeight(_options.loaderHeight);
        if (_options.placeLoader) _options.placeLoader(*_loader);
        host.addChild(_loader);
    }
    platform::display::Sprite* target = &host;
    _ticket = BitmapLoader::load(
        *url,
        platform::guarded(host,
                          [this, target, scale](const BitmapLoader::Bitmap& bitmap) {
                              // Cleared before the placing callbacks run, so isLoading() is
                              // already false inside them.
                              _ticket.reset();
                              removeLoader();
                              _texture = bitmap.texture;
                              _picture = bitmap.image;
                              // The scale is set first because the box limit applies to the scaled
                              // size.
                              _picture->setScale(scale);
                              ScaleUtil::objectMaxBounds(*_picture, _options.maxWidth, _options.maxHeight);
                              if (_options.placePicture) _options.placePicture(*_picture);
                              target->addChild(_picture);
                              if (_options.loaded) _options.loaded(*_picture);
                          }),
        platform::guarded(host, [this, target] {
            _ticket.reset();
            removeLoader();
            showFallback(*target);
        }));
}

void ProductPicture::showFallback(platform::display::Sprite& host)
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) return;
    _fallback = true;
    _picture = theme->getTemplateProductSearchFallback200x200();
    _picture->setScale(theme->definitionScale());
    ScaleUtil::objectMaxBounds(*_picture, _options.maxWidth, _options.maxHeight);
    _picture->setTouchable(false);
    if (_options.placePicture) _options.placePicture(*_picture);
    host.addChild(_picture);
}

void ProductPicture::removeLoader()
{
    if (!_loader) return;
    _loader->removeFromParent();
    _loader->dispose();
    _loader.reset();
}

void ProductPicture::dispose()
{
    if (_ticket) BitmapLoader::abort(*_ticket);
    _ticket.reset();
    removeLoader();
    // Set by a finished load alone, so a fallback picture has no texture released here.
    if (_texture) _texture->dispose();
    _texture.reset();
    _picture.reset();
    // Drops the callbacks along with whatever they capture.
    _options = {};
}

} // namespace screen::component::productsearch
