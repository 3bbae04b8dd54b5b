#pragma once

// Internal to the display folder: cached pictures of flattened sprites and
// drop shadows.

#include "platform/display/DropShadowFilter.h"
#include "platform/display/RenderState.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <optional>

class QPainter;
class QTransform;

namespace platform::display {

struct CachedDrawing {
    QImage image;
    // Where the image goes, in the owner's own space.
    QRectF rect;
    // What it was drawn from.
    std::uint64_t revision = 0;
    double scale = 0;
    std::optional<DropShadowFilter> filter;
};

// Device pixels per unit of a transform (the larger axis).
double transformScale(const QTransform& transform);

// Whether a picture drawn at `cachedScale` still looks right at `scale`.
bool sameScale(double cachedScale, double scale);

// Draws into a transparent image covering `rect` (own space) at `scale`
// device pixels per unit; `rect` is widened to whole device pixels and
// `scale` may be lowered to keep the image at a sane size. Fills `out`
// (image and rect); an empty rect gives a null image.
void drawIntoCache(CachedDrawing& out, QRectF rect, double scale,
                   const std::function<void(QPainter&, const RenderState&)>& draw);

} // namespace platform::display
