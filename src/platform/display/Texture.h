#pragma once

#include "platform/core/Disposable.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace platform::display {

// A bitmap that images draw, shared by any number of them. No mipmaps. Its
// pixels are kept in the form of drawableFormat() (ImageDecoding.h).
//
// The scale factor tells how many pixels make one unit: a 200-pixel-wide
// bitmap at scale 2 is 100 units wide, so pictures made for a high-density
// screen show at their design size. In repeat mode, texture coordinates
// beyond 0..1 tile the bitmap (otherwise they are not meant to be used).
//
// dispose() releases the pixels at once; images over a disposed texture
// draw nothing. Textures are disposed by whoever made them, not by images.
class Texture : public Disposable {
public:
    static std::shared_ptr<Texture> fromImage(QImage image, double scale = 1.0);
    // A texture of one colour (0xAARRGGBB, alpha 0 fully transparent), at
    // least 1 by 1 pixels.
    static std::shared_ptr<Texture> filled(int width, int height, std::uint32_t argb);

    explicit Texture(QImage image, double scale = 1.0);

    // The size in units.
    double width() const { return _width; }
    double height() const { return _height; }
    int pixelWidth() const { return _pixelWidth; }
    int pixelHeight() const { return _pixelHeight; }
    double scale() const { return _scale; }

    // Null once disposed.
    const QImage& image() const { return _image; }

    bool repeat() const { return _repeat; }
    void setRepeat(bool repeat) { _repeat = repeat; }

    void dispose() override;

private:
    QImage _image;
    double _scale;
    int _pixelWidth;
    int _pixelHeight;
    double _width;
    double _height;
    bool _repeat = false;
};

} // namespace platform::display
