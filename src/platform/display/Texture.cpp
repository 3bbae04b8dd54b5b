/*
 * Wraps an image with its size in units, worked out once at construction, so the size can still be
 * read after dispose() has dropped the pixels.
 */
#include "platform/display/Texture.h"

#include "platform/display/ImageDecoding.h"

#include <QColor>

#include <algorithm>

namespace platform::display {

std::shared_ptr<Texture> Texture::fromImage(QImage image, double scale)
{
    return std::make_shared<Texture>(std::move(image), scale);
}

std::shared_ptr<Texture> Texture::filled(int width, int height, std::uint32_t argb)
{
    // A QImage with a zero or negative side would be null, hence the minimum of 1.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(argb));
    return fromImage(std::move(image));
}

// Members initialise in declaration order, so the image and scale must stay declared before the
// sizes derived from them.
Texture::Texture(QImage image, double scale)
    : _image(drawableFormat(std::move(image))), _scale(scale > 0 ? scale : 1.0), _pixelWidth(_image.width()),
      _pixelHeight(_image.height()), _width(_pixelWidth / _scale), _height(_pixelHeight / _scale)
{
}

void Texture::dispose()
{
    _image = QImage();
    Disposable::dispose();
}

} // namespace platform::display
