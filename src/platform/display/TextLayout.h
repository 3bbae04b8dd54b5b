#pragma once

#include "platform/display/HtmlText.h"
#include "platform/display/TextFormat.h"

#include <QPointF>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

namespace platform::display {

// A formatted text laid out into lines with Qt's text layout: wrapped at a
// width or not at all, each line aligned in a box, lines spaced by the
// format's leading. Measures synchronously; draws with a QPainter. Needs a
// QGuiApplication; UI thread only.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;

    // `base` gives the font of empty lines and the leading. `wrapWidth`: the
    // width lines wrap at, or NaN for no wrapping (lines end only at breaks).
    // `boxWidth`: the width lines are aligned in, or NaN for the wrap width,
    // else the widest line.
    void layout(const FormattedText& text, const TextFormat& base, double wrapWidth, double boxWidth);

    int lineCount() const { return int(_lines.size()); }
    // The width of the widest line.
    double textWidth() const { return _textWidth; }
    // From the top of the first line to the bottom of the last.
    double textHeight() const { return _textHeight; }
    double lineWidth(int index) const { return _lines.at(std::size_t(index)).width; }
    // The left edge of a line inside the box.
    double lineX(int index) const { return _lines.at(std::size_t(index)).x; }

    void draw(QPainter& painter, QPointF origin = {}) const;

private:
    struct Line {
        int paragraph;
        int index;
        double x, y, width, height;
    };
    std::vector<std::unique_ptr<QTextLayout>> _paragraphs;
    std::vector<Line> _lines;
    double _textWidth = 0;
    double _textHeight = 0;
};

} // namespace platform::display
