/*
 * Turns formatted paragraphs into positioned lines in two passes. The first builds one QTextLayout
 * per paragraph and records the size of each line; the second, once the widest line is known,
 * aligns the lines and stacks them downwards. draw() then paints every paragraph from the same
 * origin, because the line positions already hold their place in the whole text.
 */
#include "platform/display/TextLayout.h"

#include "platform/display/FontRegistry.h"

#include <QColor>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace platform::display {

namespace {

QColor rgb(std::uint32_t color)
{
    return QColor(int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF));
}

// Wide enough for any line that does not wrap.
constexpr double kNoWrapWidth = 1.0e6;

} // namespace

// Defaulted here because the header only forward-declares QTextLayout, and destroying the
// unique_ptrs needs the complete type.
TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::layout(const FormattedText& text, const TextFormat& base, double wrapWidth, double boxWidth)
{
    _paragraphs.clear();
    _lines.clear();
    _textWidth = 0;
    _textHeight = 0;

    const auto& fonts = FontRegistry::instance();
    const bool wrap = !std::isnan(wrapWidth);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft);
    const double lineWidth = wrap ? std::max(1.0, wrapWidth) : kNoWrapWidth;

    std::vector<TextAlign> aligns;
    for (const auto& paragraph : text) {
        QString chars;
        QList<QTextLayout::FormatRange> ranges;
        for (const auto& span : paragraph.spans) {
            QTextLayout::FormatRange r;
            // Taken before the span is appended, so it is the span's offset in the paragraph:
            // after "ab", a span "cde" gets start 2 and length 3.
            r.start = int(chars.size());
            r.length = int(span.text.size());
            r.format.setFont(fonts.font(span.format), QTextCharFormat::FontPropertiesAll);
            r.format.setForeground(rgb(span.format.color));
            chars += span.text;
            ranges.push_back(r);
        }
        const QFont font = fonts.font(paragraph.spans.empty() ? base : paragraph.spans.front().format);
        auto layout = std::make_unique<QTextLayout>(chars, font);
        layout->setTextOption(option);
        layout->setFormats(ranges);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (int index = 0;; ++index) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            line.setLineWidth(lineWidth);
            // The two zeros are x and y, which the second pass fills in.
            _lines.push_back({int(_paragraphs.size()), index, 0, 0, line.naturalTextWidth(), line.height()});
        }
        layout->endLayout();
        _paragraphs.push_back(std::move(layout));
        aligns.push_back(paragraph.align);
    }

    for (const auto& line : _lines) _textWidth = std::max(_textWidth, line.width);
    // Automatic alignment without wrapping uses the widest line, so this cannot be settled until
    // all lines are measured.
    const double box = !std::isnan(boxWidth) ? boxWidth : wrap ? wrapWidth : _textWidth;
    double y = 0;
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        auto& line = _lines[i];
        // Leading goes between lines only: three lines of height 14 with leading 2 give a text
        // height of 46.
        if (i) y += base.leading;
        switch (aligns[std::size_t(line.paragraph)]) {
        case TextAlign::Left: line.x = 0; break;
        // In a box of 100, a line of 60 starts at 20 when centred and at 40 when right-aligned. A
        // line wider than the box starts at 0 rather than at a negative x.
        case TextAlign::Center: line.x = std::max(0.0, (box - line.width) / 2); break;
        case TextAlign::Right: line.x = std::max(0.0, box - line.width); break;
        }
        line.y = y;
        y += line.height;
        _paragraphs[std::size_t(line.paragraph)]->lineAt(line.index).setPosition(QPointF(line.x, line.y));
    }
    _textHeight = y;
}

void TextLayout::draw(QPainter& painter, QPointF origin) const
{
    for (const auto& p : _paragraphs) p->draw(&painter, origin);
}

} // namespace platform::display
