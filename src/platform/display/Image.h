#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

#include <QPointF>

#include <array>
#include <memory>

namespace platform::display {

// A texture drawn over a four-cornered shape, at first the texture's
// natural size (in units) from (0, 0).
//
// Corners are numbered 0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right. Each has a position in the image's own space and texture
// coordinates (0..1 across the texture; beyond that over a texture in
// repeat mode the texture tiles). Moving the corners of an axis-aligned
// rectangle and its texture coordinates together shows any part of a
// texture, shifted or tiled, without cutting the texture.
//
// The bounds are the corners' bounding box; the image is hit inside them.
// Drawing is smoothed unless smoothing is switched off.
class Image : public DisplayObject {
public:
    explicit Image(std::shared_ptr<Texture> texture);
    ~Image() override;

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    // Keeps the corners; readjustSize() takes the new texture's size.
    void setTexture(std::shared_ptr<Texture> texture);
    // Puts the corners on the texture's natural size and the texture
    // coordinates on the whole texture.
    void readjustSize();

    QPointF vertexPosition(int corner) const;
    void setVertexPosition(int corner, const QPointF& position);
    QPointF texCoords(int corner) const;
    void setTexCoords(int corner, const QPointF& uv);

    bool smoothing() const { return _smoothing; }
    void setSmoothing(bool smoothing);

    QRectF localBounds() const override;
    void render(QPainter& painter, const RenderState& state) const override;

private:
    std::shared_ptr<Texture> _texture;
    std::array<QPointF, 4> _positions;
    std::array<QPointF, 4> _uvs;
    bool _smoothing = true;
};

} // namespace platform::display
