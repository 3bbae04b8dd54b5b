#include "platform/display/Texture.h"

#include "platform/display/ImageDecoding.h"

namespace platform::display {

std::shared_ptr<Texture> Texture::fromImage(QImage image, double scale)
{
    return std::make_shared<Texture>(std::move(image), scale);
}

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
