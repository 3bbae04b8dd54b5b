/*
 * Draws a texture over four corners, each holding a position and a texture coordinate in two
 * arrays indexed 0 to 3. The setters ask for a redraw only when a value really changes, while
 * readjustSize() resets both arrays from the texture. render() copies the image directly when both
 * arrays are upright rectangles and the source lies inside the image; otherwise it fills a polygon
 * with a transformed texture brush.
 */
#include "platform/display/Image.h"

#include <QBrush>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <stdexcept>

namespace platform::display {

namespace {

void checkCorner(int corner)
{
    if (corner < 0 || corner > 3) throw std::out_of_range("Corner index out of range");
}

// Corners 0..3 span an upright rectangle in their natural orientation.
bool upright(const std::array<QPointF, 4>& p)
{
    // Exact comparisons: a slightly turned shape is not upright, and the strict < also turns away
    // mirrored or zero-sized ones, such as texture coordinates running from 1 to 0.
    return p[0].y() == p[1].y() && p[2].y() == p[3].y() && p[0].x() == p[2].x() && p[1].x() == p[3].x() &&
           p[0].x() < p[1].x() && p[0].y() < p[2].y();
}

// Restores the hint on leaving the scope, so the early return in render() cannot leave it changed
// for whatever is painted next.
class SmoothingScope {
public:
    SmoothingScope(QPainter& p, bool smooth) : _p(p), _was(p.testRenderHint(QPainter::SmoothPixmapTransform))
    {
        if (_was != smooth) _p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }
    ~SmoothingScope()
    {
        if (_p.testRenderHint(QPainter::SmoothPixmapTransform) != _was)
            _p.setRenderHint(QPainter::SmoothPixmapTransform, _was);
    }

private:
    QPainter& _p;
    bool _was;
};

} // namespace

Image::Image(std::shared_ptr<Texture> texture) : _texture(std::move(texture))
{
    readjustSize();
}

Image::~Image() = default;

void Image::setTexture(std::shared_ptr<Texture> texture)
{
    // Compares the pointers, not the pixels: setting the same object again asks for no redraw.
    if (texture == _texture) return;
    _texture = std::move(texture);
    requestRedraw();
}

void Image::readjustSize()
{
    // Without a texture all four corners fall on (0, 0).
    const double w = _texture ? _texture->width() : 0;
    const double h = _texture ? _texture->height() : 0;
    _positions = {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)};
    _uvs = {QPointF(0, 0), QPointF(1, 0), QPointF(0, 1), QPointF(1, 1)};
    requestRedraw();
}

QPointF Image::vertexPosition(int corner) const
{
    checkCorner(corner);
    return _positions[corner];
}

void Image::setVertexPosition(int corner, const QPointF& position)
{
    checkCorner(corner);
    if (_positions[corner] == position) return;
    _positions[corner] = position;
    requestRedraw();
}

QPointF Image::texCoords(int corner) const
{
    checkCorner(corner);
    return _uvs[corner];
}

void Image::setTexCoords(int corner, const QPointF& uv)
{
    checkCorner(corner);
    if (_uvs[corner] == uv) return;
    _uvs[corner] = uv;
    requestRedraw();
}

void Image::setSmoothing(bool smoothing)
{
    if (smoothing == _smoothing) return;
    _smoothing = smoothing;
    requestRedraw();
}

QRectF Image::localBounds() const
{
    // Starts from corner 0 rather than zero, so a shape away from the origin does not stretch its
    // bounds to it.
    double l = _positions[0].x(), r = l, t = _positions[0].y(), b = t;
    for (const auto& p : _positions) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

void Image::render(QPainter& painter, const RenderState&) const
{
    if (!_texture) return;
    const QImage& image = _texture->image();
    if (image.isNull()) return;
    SmoothingScope smoothing(painter, _smoothing);
    const double W = image.width();
    const double H = image.height();

    if (upright(_positions) && upright(_uvs)) {
        const QRectF target(_positions[0], _positions[3]);
        // Texture coordinates scale by the image's pixels, not the texture's units: 0.25 to 0.75
        // across 200 pixels gives left 50, width 100.
        const QRectF source(_uvs[0].x() * W, _uvs[0].y() * H, (_uvs[1].x() - _uvs[0].x()) * W,
                            (_uvs[2].y() - _uvs[0].y()) * H);
        // Absorbs rounding in the products, which would otherwise send a whole-texture draw to the
        // brush.
        const double eps = 1e-6;
        if (source.left() >= -eps && source.top() >= -eps && source.right() <= W + eps &&
            source.bottom() <= H + eps) {
            painter.drawImage(target, image, source);
            return;
        }
    }

    // Any other shape, or tiling: fill the corners' shape with the texture,
    // mapped so that each corner shows its texture coordinates.
    const QPolygonF dest{_positions[0], _positions[1], _positions[3], _positions[2]};
    QPolygonF src;
    // The order 0, 1, 3, 2 walks round the outline, where 0, 1, 2, 3 would cross itself; `dest`
    // uses the same order so the corners pair up.
    for (int i : {0, 1, 3, 2}) src << QPointF(_uvs[i].x() * W, _uvs[i].y() * H);
    QTransform map;
    // Fails for shapes without a usable mapping, such as corners collapsed to a point; nothing is
    // drawn then.
    if (!QTransform::quadToQuad(src, dest, map)) return;
    QBrush brush(image);
    brush.setTransform(map);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPolygon(dest);
    painter.setBrush(Qt::NoBrush);
}

} // namespace platform::display
