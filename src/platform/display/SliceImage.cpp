/*
 * Draws a texture into a box by cutting it into cells, so that the ends keep their proportions
 * while the middle stretches. In both classes render finds the cut edges in texture pixels, spans
 * places the matching edges in the box, and drawCells maps each source cell onto its target.
 * setWidth and setHeight turn an outer size into the box's own and go through setSize, which asks
 * for a redraw only on a change.
 */
#include "platform/display/NineSliceImage.h"
#include "platform/display/ThreeSliceImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform::display {

namespace {

// Edges of three spans along one axis: the fixed `a` and `c` at the ends and
// the rest in between; the ends shrink alike when they do not fit.
std::array<double, 4> spans(double length, double a, double c)
{
    // Length 15 with ends 10 and 20 gives f = 0.5, so the edges are 0, 5, 5, 15 and the middle
    // vanishes. A negative length counts as 0.
    if (a + c > length && a + c > 0) {
        const double f = std::max(0.0, length) / (a + c);
        a *= f;
        c *= f;
    }
    // With room to spare, length 100 and ends 10 and 20 give 0, 10, 80, 100. The max keeps the
    // third edge from falling before the second.
    return {0, a, std::max(a, length - c), std::max(a, length - c) + c};
}

// Size along one axis after setting the bounds' size to `size`.
double ownSize(double size, double scale)
{
    // Width 200 at scale 2 or -2 needs a box of 100. At scale 0 no box would do, so the size is
    // taken as it is.
    const double s = std::abs(scale);
    return s > 0 ? size / s : size;
}

void drawCells(QPainter& painter, const QImage& image, const std::array<double, 4>& tx,
               const std::array<double, 4>& ty, const std::array<double, 4>& sx, const std::array<double, 4>& sy,
               int columns, int rows)
{
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const QRectF target(QPointF(tx[i], ty[j]), QPointF(tx[i + 1], ty[j + 1]));
            const QRectF source(QPointF(sx[i], sy[j]), QPointF(sx[i + 1], sy[j + 1]));
            if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0)
                continue;
            painter.drawImage(target, image, source);
        }
    }
}

} // namespace

// --- NineSliceImage ---------------------------------------------------------

NineSliceImage::NineSliceImage(std::shared_ptr<Texture> texture, const QRectF& centre, double textureScale)
    : _texture(std::move(texture)), _centre(centre), _textureScale(textureScale > 0 ? textureScale : 1.0)
{
    _w = _texture ? _texture->width() * _textureScale : 0;
    _h = _texture ? _texture->height() * _textureScale : 0;
}

void NineSliceImage::setSize(double width, double height)
{
    if (width == _w && height == _h) return;
    _w = width;
    _h = height;
    requestRedraw();
}

void NineSliceImage::setWidth(double width)
{
    setSize(ownSize(width, scaleX()), _h);
}

void NineSliceImage::setHeight(double height)
{
    setSize(_w, ownSize(height, scaleY()));
}

void NineSliceImage::render(QPainter& painter, const RenderState&) const
{
    if (!_texture || _texture->image().isNull()) return;
    const QImage& image = _texture->image();
    const double W = image.width(), H = image.height();
    // A texture of scale 2 at _textureScale 1 gives k = 0.5, so a corner of 10 pixels takes 5
    // units.
    const double k = _textureScale / _texture->scale(); // units per texture pixel
    const QRectF c = _centre.intersected(QRectF(0, 0, W, H));
    const std::array<double, 4> sx{0, c.left(), c.right(), W};
    const std::array<double, 4> sy{0, c.top(), c.bottom(), H};
    const auto tx = spans(_w, c.left() * k, (W - c.right()) * k);
    const auto ty = spans(_h, c.top() * k, (H - c.bottom()) * k);
    drawCells(painter, image, tx, ty, sx, sy, 3, 3);
}

// --- ThreeSliceImage --------------------------------------------------------

ThreeSliceImage::ThreeSliceImage(std::shared_ptr<Texture> texture, SliceDirection direction, double firstRegion,
                                 double middleRegion, double textureScale)
    : _texture(std::move(texture)), _direction(direction), _first(std::max(0.0, firstRegion)),
      _middle(std::max(0.0, middleRegion)), _textureScale(textureScale > 0 ? textureScale : 1.0)
{
    _w = _texture ? _texture->width() * _textureScale : 0;
    _h = _texture ? _texture->height() * _textureScale : 0;
}

void ThreeSliceImage::setSize(double width, double height)
{
    if (width == _w && height == _h) return;
    _w = width;
    _h = height;
    requestRedraw();
}

void ThreeSliceImage::setWidth(double width)
{
    setSize(ownSize(width, scaleX()), _h);
}

void ThreeSliceImage::setHeight(double height)
{
    setSize(_w, ownSize(height, scaleY()));
}

void ThreeSliceImage::render(QPainter& painter, const RenderState&) const
{
    if (!_texture || _texture->image().isNull()) return;
    const QImage& image = _texture->image();
    const double W = image.width(), H = image.height();
    const bool horizontal = _direction == SliceDirection::Horizontal;
    const double along = horizontal ? W : H;
    const double first = std::min(_first, along);
    // The regions are limited in turn, so first + middle stays within the texture and the last
    // region takes what is left, which may be 0.
    const double middle = std::min(_middle, along - first);
    const std::array<double, 4> s{0, first, first + middle, along};
    // The ends keep their proportions: they scale with the cross size.
    const double k = horizontal ? _h / H : _w / W;
    // A 30 x 10 texture with regions of 10, in a box 100 wide and 20 high, has k = 2: the ends
    // take 20 units each and the edges are 0, 20, 80, 100.
    const auto t = spans(horizontal ? _w : _h, first * k, (along - first - middle) * k);
    if (horizontal) {
        drawCells(painter, image, t, {0, _h, _h, _h}, s, {0, H, H, H}, 3, 1);
    } else {
        drawCells(painter, image, {0, _w, _w, _w}, t, {0, W, W, W}, s, 1, 3);
    }
}

} // namespace platform::display
