#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/TextFormat.h"
#include "platform/display/TextLayout.h"

#include <limits>
#include <string>

namespace platform::display {

// A leaf that shows a text in a format, as plain text or in the markup
// subset of the copy texts (see parseHtmlText).
//
// The text sits in a box from (0, 0). A box width that is set makes word
// wrap break lines at it and aligns the lines in it; without one (NaN) the
// box is as wide as the widest line. A box height that is set clips the text;
// without one the box is as high as the text. Lines always end at the
// text's breaks; word wrap off keeps everything else on one line.
//
// Measuring is synchronous: textWidth(), textHeight() and numLines() lay the
// text out when something changed. Setting width or height sets the box
// (in the parent's space, so the scale is divided out), not the scale.
class TextField : public DisplayObject {
public:
    static constexpr double AUTO = std::numeric_limits<double>::quiet_NaN();

    explicit TextField(double boxWidth = AUTO, double boxHeight = AUTO, std::string text = {}, TextFormat format = {});
    ~TextField() override;

    const std::string& text() const { return _text; }
    // Shows the text as it is, markup included.
    void setText(std::string text);
    // Shows the text as markup.
    void setHtmlText(std::string html);
    bool isHtml() const { return _html; }

    const TextFormat& format() const { return _format; }
    void setFormat(const TextFormat& format);

    bool wordWrap() const { return _wordWrap; }
    void setWordWrap(bool wrap);

    // The box in the field's own space; NaN: follows the text.
    double boxWidth() const { return _boxWidth; }
    double boxHeight() const { return _boxHeight; }
    void setBoxWidth(double width);
    void setBoxHeight(double height);

    // The laid-out text: the widest line, the height of all lines with the
    // leading between them, the number of lines.
    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    const TextLayout& textLayout() const;

    void setWidth(double width) override;
    void setHeight(double height) override;

    QRectF localBounds() const override;
    void render(QPainter& painter, const RenderState& state) const override;

private:
    void changed();
    void ensureLayout() const;

    std::string _text;
    bool _html = false;
    TextFormat _format;
    bool _wordWrap = false;
    double _boxWidth;
    double _boxHeight;
    mutable TextLayout _layout;
    mutable bool _dirty = true;
};

} // namespace platform::display
