/*
 * Fills its rectangle with one opaque colour; only the painter's opacity makes it translucent.
 */
#include "platform/display/Quad.h"

#include <QColor>
#include <QPainter>

namespace platform::display {

Quad::Quad(double width, double height, QRgb color) : _w(width), _h(height), _color(color & 0xFFFFFF) {}

void Quad::setColor(QRgb rgb)
{
    // The top byte is dropped: 0xFF336699 and 0x336699 count as the same colour.
    rgb &= 0xFFFFFF;
    if (rgb == _color) return;
    _color = rgb;
    requestRedraw();
}

void Quad::render(QPainter& painter, const RenderState&) const
{
    painter.fillRect(QRectF(0, 0, _w, _h), QColor::fromRgb(_color));
}

} // namespace platform::display
