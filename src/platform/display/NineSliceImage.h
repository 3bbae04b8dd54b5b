#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"

#include <memory>

namespace platform::display {

// A texture cut into a 3 x 3 grid by a centre rectangle: the corners keep
// their size, the edges stretch along one axis and the centre along both,
// so a skin fits any size without distorting its corners.
//
// The centre rectangle is in texture pixels. The fixed regions are drawn at
// `textureScale` units per texture unit (pixels divided by the texture's own
// scale factor), and so is the natural size. Setting width or height resizes
// the grid (the scale stays); a size smaller than the two fixed regions
// shrinks them alike.
class NineSliceImage : public DisplayObject {
public:
    NineSliceImage(std::shared_ptr<Texture> texture, const QRectF& centre, double textureScale = 1.0);

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    const QRectF& centre() const { return _centre; }
    double textureScale() const { return _textureScale; }

    void setWidth(double width) override;
    void setHeight(double height) override;
    // The grid's size in the object's own space.
    void setSize(double width, double height);

    QRectF localBounds() const override { return {0, 0, _w, _h}; }
    void render(QPainter& painter, const RenderState& state) const override;

private:
    std::shared_ptr<Texture> _texture;
    QRectF _centre;
    double _textureScale;
    double _w;
    double _h;
};

} // namespace platform::display
