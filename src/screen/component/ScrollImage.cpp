/*
 * Moves a repeating texture under a clip rectangle by rewriting the four corners of the image. The
 * scroll and clip setters change their field and then call updateUVs(), which derives positions
 * and texture coordinates from both together.
 */
#include "screen/component/ScrollImage.h"

#include "platform/display/Texture.h"

#include <cmath>

namespace screen::component {

ScrollImage::ScrollImage(std::shared_ptr<platform::display::Texture> texture) : Image(texture)
{
    // The base was given a copy of the pointer, so `texture` is still usable here.
    if (texture) texture->setRepeat(true);
    const QRectF bounds = localBounds();
    _clipMask = QRectF(0, 0, bounds.width(), bounds.height());
}

ScrollImage::~ScrollImage() = default;

void ScrollImage::setScrollX(int value)
{
    const double tw = texture() ? texture()->width() : 0;
    // With a texture width of 256, 300 becomes 44 and -300 becomes -44. Without a width the value
    // is kept whole, since a remainder by zero is not a number.
    _scrollX = tw > 0 ? std::fmod(double(value), tw) : double(value);
    updateUVs();
}

void ScrollImage::setScrollY(int value)
{
    const double th = texture() ? texture()->height() : 0;
    _scrollY = th > 0 ? std::fmod(double(value), th) : double(value);
    updateUVs();
}

void ScrollImage::setClipMaskLeft(double v)
{
    _clipMask.setLeft(v);
    updateUVs();
}

void ScrollImage::setClipMaskTop(double v)
{
    _clipMask.setTop(v);
    updateUVs();
}

void ScrollImage::setClipMaskRight(double v)
{
    _clipMask.setRight(v);
    updateUVs();
}

void ScrollImage::setClipMaskBottom(double v)
{
    _clipMask.setBottom(v);
    updateUVs();
}

void ScrollImage::updateUVs()
{
    const double tw = texture() ? texture()->width() : 0;
    const double th = texture() ? texture()->height() : 0;
    if (tw <= 0 || th <= 0) return;
    const QPointF corners[4] = {_clipMask.topLeft(), _clipMask.topRight(), _clipMask.bottomLeft(),
                                _clipMask.bottomRight()};
    for (int i = 0; i < 4; ++i) {
        setVertexPosition(i, corners[i]);
        // The scroll shifts only the texture coordinates, not the corners. With a width of 256, a
        // scroll of 64 and a clip from 0 to 512, the coordinate runs from 0.25 to 2.25, which is
        // two tiles.
        setTexCoords(i, QPointF((_scrollX + corners[i].x()) / tw, (_scrollY + corners[i].y()) / th));
    }
}

void ScrollImage::dispose()
{
    _clipMask = QRectF();
    Image::dispose();
}

} // namespace screen::component
