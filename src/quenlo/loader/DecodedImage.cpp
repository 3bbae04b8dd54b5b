/*
 * Wraps a decoded bitmap in the display object that the content type asks for.
 */
#include "quenlo/loader/DecodedImage.h"

#include "quenlo/file/ContentType.h"

#include "platform/display/Image.h"
#include "platform/display/Texture.h"

#include <QImage>

#include <memory>

namespace quenlo::loader {

std::any makeImageResource(std::string_view contentType, const QImage& image)
{
    using file::ContentType;
    // The empty result is the failure signal: LoaderBackEnd::_onLoaderComplete tests has_value()
    // and ends the load with an error instead of a resource.
    if (image.isNull()) return {};
    if (contentType == ContentType::CTYPE_TEXTURE) return platform::display::Texture::fromImage(image, 1.0);
    if (contentType == ContentType::CTYPE_IMAGE)
        return std::make_shared<platform::display::Image>(platform::display::Texture::fromImage(image, 1.0));
    return {};
}

} // namespace quenlo::loader
