/*
 * Turns a drawing callback into an off-screen picture together with the rectangle it covers in the
 * owner's units. The pixel edges are snapped outward to whole device pixels, so the stored
 * rectangle can be larger than the one asked for. Scales are compared with a relative tolerance of
 * one in a thousand.
 */
#include "platform/display/CachedDrawing.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform::display {

namespace {
// The longest side of a cached picture in pixels; larger content is cached
// at a lower resolution rather than as a picture of unbounded size.
constexpr double MAX_CACHE_SIDE = 4096;
} // namespace

double transformScale(const QTransform& t)
{
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

bool sameScale(double cachedScale, double scale)
{
    return std::abs(cachedScale - scale) <= 1e-3 * std::max(cachedScale, scale);
}

void drawIntoCache(CachedDrawing& out, QRectF rect, double scale,
                   const std::function<void(QPainter&, const RenderState&)>& draw)
{
    out.image = QImage();
    out.rect = QRectF();
    // The negated comparisons also reject NaN; out keeps a null image and an empty rect, but its
    // old scale.
    if (!(rect.width() > 0) || !(rect.height() > 0) || !(scale > 0) || !std::isfinite(scale)) return;
    scale = std::min(scale, MAX_CACHE_SIDE / std::max(rect.width(), rect.height()));
    // For left 0.3 and right 10.2 at scale 2, l is 0 and w is 21, so the stored rect spans 0 to
    // 10.5.
    const double l = std::floor(rect.left() * scale);
    const double t = std::floor(rect.top() * scale);
    const int w = std::max(1, static_cast<int>(std::ceil(rect.right() * scale) - l));
    const int h = std::max(1, static_cast<int>(std::ceil(rect.bottom() * scale) - t));

    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved out.
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.translate(-l, -t);
        p.scale(scale, scale);
        draw(p, RenderState{QRectF(0, 0, w, h)});
    }
    out.image = std::move(image);
    out.rect = QRectF(l / scale, t / scale, w / scale, h / scale);
    out.scale = scale;
}

} // namespace platform::display
