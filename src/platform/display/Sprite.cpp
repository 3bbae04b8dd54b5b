/*
 * Draws, measures and hit-tests a container's children cut to an optional rectangle, and can
 * replace drawing them by one cached picture. render either calls renderChildren on the painter or
 * lets it draw into _flatCache, so the clip is already part of the picture. The picture counts as
 * current while the revision and drawing scale stored with it still match.
 */
#include "platform/display/Sprite.h"

#include "platform/display/CachedDrawing.h"

#include <QPainter>

#include <algorithm>

namespace platform::display {

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

void Sprite::setClipRect(std::optional<QRectF> rect)
{
    if (rect == _clipRect) return;
    _clipRect = rect;
    requestRedraw();
}

void Sprite::flatten()
{
    _flattened = true;
    // Dropped even when already flattened, so calling flatten again forces a fresh picture.
    _flatCache.reset();
    requestRedraw();
}

void Sprite::unflatten()
{
    if (!_flattened) return;
    _flattened = false;
    _flatCache.reset();
    requestRedraw();
}

QRectF Sprite::mappedBounds(const QTransform& toTarget) const
{
    QRectF b = childrenBounds(toTarget);
    if (!_clipRect) return b;
    const QRectF c = toTarget.mapRect(*_clipRect);
    const double l = std::max(b.left(), c.left());
    const double t = std::max(b.top(), c.top());
    // Without overlap the size falls to 0, not below: children ending at 10 and a clip from 20 to
    // 30 give l = r = 20.
    const double r = std::max(l, std::min(b.right(), c.right()));
    const double bt = std::max(t, std::min(b.bottom(), c.bottom()));
    return QRectF(QPointF(l, t), QPointF(r, bt));
}

DisplayObject* Sprite::hitTest(const QPointF& p)
{
    if (!visible() || !touchable() || isDisposed()) return nullptr;
    if (_clipRect && !_clipRect->contains(p)) return nullptr;
    return hitTestChildren(p);
}

void Sprite::renderChildren(QPainter& painter, const RenderState& state) const
{
    if (!_clipRect) {
        DisplayObjectContainer::render(painter, state);
        return;
    }
    // The clip belongs to the painter and would otherwise stay on for whatever is drawn next.
    painter.save();
    painter.setClipRect(*_clipRect, Qt::IntersectClip);
    // The same cut in device space lets paintObject skip leaves that the clip hides.
    RenderState inner{state.deviceClip & painter.transform().mapRect(*_clipRect)};
    DisplayObjectContainer::render(painter, inner);
    painter.restore();
}

void Sprite::render(QPainter& painter, const RenderState& state) const
{
    if (!_flattened) {
        renderChildren(painter, state);
        return;
    }
    const double scale = transformScale(painter.transform());
    if (!_flatCache || _flatCache->revision != revision() || !sameScale(_flatCache->scale, scale)) {
        if (!_flatCache) _flatCache = std::make_unique<CachedDrawing>();
        drawIntoCache(*_flatCache, localBounds(), scale,
                      [this](QPainter& p, const RenderState& s) { renderChildren(p, s); });
        _flatCache->revision = revision();
        _flatCache->scale = scale;
    }
    if (!_flatCache->image.isNull()) painter.drawImage(_flatCache->rect, _flatCache->image);
}

void Sprite::dispose()
{
    if (isDisposed()) return;
    _flatCache.reset();
    DisplayObjectContainer::dispose();
}

} // namespace platform::display
