#pragma once

#include "platform/display/DisplayObjectContainer.h"

#include <optional>

namespace platform::display {

// The general-purpose container, with two extras:
//
// - a clip rectangle (in its own space): children show, and are hit, only
//   inside it; the sprite's bounds are cut to it;
// - flattening: the subtree is drawn once into a cached picture that is then
//   drawn in its place, with the sprite's own transform, opacity and shadow
//   applied to it every frame. The picture is drawn again only when
//   something inside the subtree changes (or the sprite is drawn at another
//   scale), so flattening pays for static content.
class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;

    const std::optional<QRectF>& clipRect() const { return _clipRect; }
    void setClipRect(std::optional<QRectF> rect);

    void flatten();
    void unflatten();
    bool isFlattened() const { return _flattened; }

    DisplayObject* hitTest(const QPointF& localPoint) override;
    void render(QPainter& painter, const RenderState& state) const override;
    void dispose() override;

protected:
    QRectF mappedBounds(const QTransform& toTarget) const override;

private:
    void renderChildren(QPainter& painter, const RenderState& state) const;
    std::optional<QRectF> _clipRect;
    bool _flattened = false;
    mutable std::unique_ptr<CachedDrawing> _flatCache;
};

} // namespace platform::display
