#pragma once

#include <any>
#include <string_view>

class QImage;

namespace quenlo::loader {

// What a decoded picture is delivered as: for "c-texture" a
// std::shared_ptr<platform::display::Texture> (no mipmaps, scale 1), for
// "c-image" a std::shared_ptr<platform::display::Image> over such a texture.
// Both belong to the receiver, who disposes the texture. Empty for any other
// key or a null picture.
std::any makeImageResource(std::string_view contentType, const QImage& image);

} // namespace quenlo::loader
