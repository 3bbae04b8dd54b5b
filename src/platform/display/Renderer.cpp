/*
 * Paints display objects through a QPainter, either onto a caller's surface or into a new image.
 * paintStage works out the device clip and hands over to the stage's render; paintObject places
 * one object, draws its shadow beneath it and then calls its render. Blurring is costly, so an
 * object's shadow is kept in its _filterCache and rebuilt only when the object's revision, the
 * drawing scale or the filter changes.
 */
#include "platform/display/Renderer.h"

#include "platform/display/CachedDrawing.h"
#include "platform/display/Stage.h"

#include <QColor>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace platform::display {

namespace {

// The blurred, coloured silhouette of an object's drawing, in its own space.
void buildShadow(const DisplayObject& o, const DropShadowFilter& f, double scale, CachedDrawing& out)
{
    CachedDrawing content;
    // Calls render directly, not paintObject, so the object's own transform and alpha stay out of
    // the picture; they come in later through the painter.
    drawIntoCache(content, o.localBounds(), scale, [&o](QPainter& p, const RenderState& s) { o.render(p, s); });
    out.image = QImage();
    out.rect = QRectF();
    if (content.image.isNull()) return;

    QImage silhouette = std::move(content.image);
    {
        QPainter p(&silhouette);
        // SourceIn keeps the alpha of each pixel and replaces its colour, which leaves a flat
        // silhouette.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(silhouette.rect(), QColor::fromRgb(f.color));
    }
    const double s = content.scale;
    const double blurPx = f.blur * s;
    if (!(blurPx > 0.5)) {
        out.image = std::move(silhouette);
        out.rect = content.rect;
        return;
    }
    // Room for the blur to fade out: blur 4 at scale 2 is 8 pixels, which gives a margin of 18
    // pixels, or 9 units on each side of the rectangle.
    const int margin = static_cast<int>(std::ceil(blurPx * 2)) + 2;
    QImage blurred(silhouette.width() + 2 * margin, silhouette.height() + 2 * margin,
                   QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::transparent);
    {
        QGraphicsScene scene;
        auto* item = scene.addPixmap(QPixmap::fromImage(silhouette));
        auto* effect = new QGraphicsBlurEffect;
        effect->setBlurRadius(blurPx);
        effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
        item->setGraphicsEffect(effect);
        QPainter p(&blurred);
        scene.render(&p, QRectF(0, 0, blurred.width(), blurred.height()),
                     QRectF(-margin, -margin, blurred.width(), blurred.height()));
    }
    out.image = std::move(blurred);
    const double m = margin / s;
    out.rect = content.rect.adjusted(-m, -m, m, m);
}

void paintShadow(const DisplayObject& o, const DropShadowFilter& f, std::unique_ptr<CachedDrawing>& cache,
                 QPainter& painter)
{
    const double scale = transformScale(painter.transform());
    if (!cache || cache->revision != o.revision() || !sameScale(cache->scale, scale) || cache->filter != f) {
        if (!cache) cache = std::make_unique<CachedDrawing>();
        buildShadow(o, f, scale, *cache);
        cache->revision = o.revision();
        cache->scale = scale;
        cache->filter = f;
    }
    if (cache->image.isNull()) return;
    const double dx = f.distance * std::cos(f.angle);
    const double dy = f.distance * std::sin(f.angle);
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * f.alpha);
    painter.drawImage(cache->rect.translated(dx, dy), cache->image);
    painter.setOpacity(opacity);
}

} // namespace

void paintObject(const DisplayObject& o, QPainter& painter, const RenderState& state)
{
    if (!o._visible || !(o._alpha > 0) || o.isDisposed()) return;
    const QTransform saved = painter.transform();
    const double savedOpacity = painter.opacity();
    const QTransform m = o.transformationMatrix() * saved;
    // A shadow can reach past localBounds, so an object with a filter is not skipped on its
    // bounds. A turned leaf is tested by its enclosing rectangle, which can only err towards
    // drawing.
    if (!o._isContainer && !o._filter) {
        if (!m.mapRect(o.localBounds()).intersects(state.deviceClip)) return;
    }
    painter.setTransform(m);
    painter.setOpacity(savedOpacity * o._alpha);
    if (o._filter) paintShadow(o, *o._filter, o._filterCache, painter);
    o.render(painter, state);
    // Only transform and opacity are put back here; a render that sets a clip must undo it itself,
    // as Sprite does with save and restore.
    painter.setTransform(saved);
    painter.setOpacity(savedOpacity);
}

void paintStage(Stage& stage, QPainter& painter)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    RenderState state{painter.transform().mapRect(QRectF(0, 0, stage.stageWidth(), stage.stageHeight()))};
    if (!stage.isDisposed()) stage.render(painter, state);
    stage.markRendered();
}

QImage renderStageToImage(Stage& stage, double scale)
{
    // Rounded up so that a fractional edge fits: 100.5 units at scale 1 give 101 pixels. The
    // minimum of 1 keeps a zero-sized stage from giving a null image.
    const int w = std::max(1, static_cast<int>(std::ceil(stage.stageWidth() * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(stage.stageHeight() * scale)));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintStage(stage, painter);
    return image;
}

bool writeStagePng(Stage& stage, const QString& path, double scale)
{
    return renderStageToImage(stage, scale).save(path, "PNG");
}

} // namespace platform::display
