#pragma once

#include "platform/display/DisplayObject.h"

#include <QRgb>

namespace platform::display {

// A filled rectangle from (0, 0) to its size, in one colour (0xRRGGBB).
// It is hit inside its rectangle at any alpha, also 0, so transparent
// quads serve as hit areas and spacers.
class Quad : public DisplayObject {
public:
    Quad(double width, double height, QRgb color = 0xFFFFFF);

    QRgb color() const { return _color; }
    void setColor(QRgb rgb);

    QRectF localBounds() const override { return {0, 0, _w, _h}; }
    void render(QPainter& painter, const RenderState& state) const override;

private:
    double _w;
    double _h;
    QRgb _color;
};

} // namespace platform::display
