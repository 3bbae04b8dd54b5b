#include "platform/display/Texture.h"

namespace platform::display {

namespace {

// The formats the raster engine draws fastest: premultiplied alpha, or no
// alpha at all for opaque pictures.
QImage prepared(QImage image)
{
    if (image.isNull()) return image;
    const QImage::Format want =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != want) image.convertTo(want);
    return image;
}

} // namespace

std::shared_ptr<Texture> Texture::fromImage(QImage image, double scale)
{
    return std::make_shared<Texture>(std::move(image), scale);
}

Texture::Texture(QImage image, double scale)
    : _image(prepared(std::move(image))), _scale(scale > 0 ? scale : 1.0), _pixelWidth(_image.width()),
      _pixelHeight(_image.height()), _width(_pixelWidth / _scale), _height(_pixelHeight / _scale)
{
}

void Texture::dispose()
{
    _image = QImage();
    Disposable::dispose();
}

} // namespace platform::display
