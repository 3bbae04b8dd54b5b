#pragma once

#include "platform/display/Image.h"

#include <QRectF>

namespace screen::component {

// An image over a repeating texture whose visible rectangle (the clip, in
// the image's own units) and texture offset (the scroll, in texture pixels)
// change without another texture: one image unit is one texture pixel, so
// the texture tiles wherever the clip reaches beyond it. Making one switches
// the texture itself to repeat mode, for every image over it. The texture
// stays its owner's: dispose() does not release it.
class ScrollImage final : public platform::display::Image {
public:
    explicit ScrollImage(std::shared_ptr<platform::display::Texture> texture);
    ~ScrollImage() override;

    // Whole numbers, stored as the remainder by the texture's size with the
    // sign of the value set.
    int scrollX() const { return int(_scrollX); }
    int scrollY() const { return int(_scrollY); }
    void setScrollX(int value);
    void setScrollY(int value);

    double clipMaskLeft() const { return _clipMask.left(); }
    double clipMaskTop() const { return _clipMask.top(); }
    double clipMaskRight() const { return _clipMask.right(); }
    double clipMaskBottom() const { return _clipMask.bottom(); }
    // Each edge moves alone; the opposite edge stays.
    void setClipMaskLeft(double v);
    void setClipMaskTop(double v);
    void setClipMaskRight(double v);
    void setClipMaskBottom(double v);

    void dispose() override;

private:
    void updateUVs();
    double _scrollX = 0;
    double _scrollY = 0;
    QRectF _clipMask;
};

} // namespace screen::component
