#pragma once

#include "platform/display/SliceImage.h"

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
class NineSliceImage : public SliceImage {
public:
    NineSliceImage(std::shared_ptr<Texture> texture, const QRectF& centre, double textureScale = 1.0);

    const QRectF& centre() const { return _centre; }

    void render(QPainter& painter, const RenderState& state) const override;

private:
    QRectF _centre;
};

} // namespace platform::display
