/*
 * Keeps a text, its format and an optional box, and lays the text out only when a measurement or a
 * drawing asks for it. Setters that affect the lines mark the layout dirty and request a redraw;
 * the measuring methods, localBounds() and render() go through textLayout(), which rebuilds a
 * dirty layout first. NaN as a box size means that side follows the text.
 */
#include "platform/display/TextField.h"

#include "platform/display/HtmlText.h"

#include <QPainter>

#include <cmath>

namespace platform::display {

TextField::TextField(double boxWidth, double boxHeight, std::string text, TextFormat format)
    : _text(std::move(text)), _format(std::move(format)), _boxWidth(boxWidth), _boxHeight(boxHeight)
{
}

TextField::~TextField() = default;

void TextField::changed()
{
    _dirty = true;
    requestRedraw();
}

void TextField::setText(std::string text)
{
    // The same string still counts as a change when the field was showing it as markup, because it
    // must now be parsed as plain text.
    if (!_html && text == _text) return;
    _text = std::move(text);
    _html = false;
    changed();
}

void TextField::setHtmlText(std::string html)
{
    if (_html && html == _text) return;
    _text = std::move(html);
    _html = true;
    changed();
}

void TextField::setFormat(const TextFormat& format)
{
    if (format == _format) return;
    _format = format;
    changed();
}

void TextField::setWordWrap(bool wrap)
{
    if (wrap == _wordWrap) return;
    _wordWrap = wrap;
    changed();
}

namespace {
bool sameSize(double a, double b)
{
    // NaN never equals itself, so without the first test setting AUTO again would force a new
    // layout each time.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}
double boxSize(double v)
{
    // NaN must bypass the clamp: std::max(0.0, NaN) gives 0, which would turn an automatic side
    // into an empty box.
    return std::isnan(v) ? v : std::max(0.0, v);
}
} // namespace

void TextField::setBoxWidth(double width)
{
    width = boxSize(width);
    if (sameSize(width, _boxWidth)) return;
    _boxWidth = width;
    changed();
}

void TextField::setBoxHeight(double height)
{
    height = boxSize(height);
    if (sameSize(height, _boxHeight)) return;
    _boxHeight = height;
    // The layout does not depend on the height.
    requestRedraw();
}

void TextField::setWidth(double width)
{
    const double s = std::abs(scaleX());
    // At scale -2 a width of 100 gives a box of 50; at scale 0 there is nothing to divide by, so
    // the width is taken as it is.
    setBoxWidth(s > 0 ? width / s : width);
}

void TextField::setHeight(double height)
{
    const double s = std::abs(scaleY());
    setBoxHeight(s > 0 ? height / s : height);
}

void TextField::ensureLayout() const
{
    if (!_dirty) return;
    _dirty = false;
    const FormattedText content = _html ? parseHtmlText(_text, _format) : plainText(_text, _format);
    const double wrap = _wordWrap ? _boxWidth : AUTO;
    // The box width is passed even without wrapping, since the lines are still aligned in it.
    _layout.layout(content, _format, wrap, _boxWidth);
}

const TextLayout& TextField::textLayout() const
{
    ensureLayout();
    return _layout;
}

double TextField::textWidth() const
{
    return textLayout().textWidth();
}

double TextField::textHeight() const
{
    return textLayout().textHeight();
}

int TextField::numLines() const
{
    return textLayout().lineCount();
}

QRectF TextField::localBounds() const
{
    const double w = std::isnan(_boxWidth) ? textWidth() : _boxWidth;
    const double h = std::isnan(_boxHeight) ? textHeight() : _boxHeight;
    return {0, 0, w, h};
}

void TextField::render(QPainter& painter, const RenderState&) const
{
    const auto& layout = textLayout();
    if (layout.lineCount() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Only a text that overflows a box that was set needs the clip.
    if ((!std::isnan(_boxWidth) && layout.textWidth() > _boxWidth)
        || (!std::isnan(_boxHeight) && layout.textHeight() > _boxHeight))
        painter.setClipRect(localBounds(), Qt::IntersectClip);
    layout.draw(painter);
    painter.restore();
}

} // namespace platform::display
