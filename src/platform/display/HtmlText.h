#pragma once

#include "platform/display/TextFormat.h"

#include <QString>

#include <string_view>
#include <vector>

namespace platform::display {

// A piece of text set in one format (font, size, colour, bold, italic,
// underline; the alignment belongs to the paragraph).
struct TextSpan {
    QString text;
    TextFormat format;
};

// One line of the source text up to a hard break; wraps into one or more
// laid-out lines.
struct TextParagraph {
    std::vector<TextSpan> spans;
    TextAlign align = TextAlign::Left;

    bool empty() const;
};

// A text cut into paragraphs of formatted spans. An empty text has no
// paragraphs; a text that ends with a break ends with an empty paragraph.
using FormattedText = std::vector<TextParagraph>;

// Plain text: every character shows as it is, markup included; "\n", "\r\n"
// and "\r" break lines.
FormattedText plainText(std::string_view utf8, const TextFormat& format);

// The small markup subset of copy texts (HTML mode), parsed by our own reader
// (nothing is ever handed to an HTML engine, so nothing is loaded or
// followed):
// - `<br>` and "\n" break lines; `<p>` stands in paragraphs of its own, with
//   an optional align="left|center|right";
// - `<b>`, `<i>`, `<u>` and `<font color="#RRGGBB" size="14|+2|-2"
//   face="Arial,_sans">` change the format of what they enclose, nesting and
//   even overlapping;
// - character references (`&amp;`, `&#228;`, `&#xE4;`, the named entities
//   of HTML 4, from a fixed table) are decoded;
// - every other tag (links, images, scripts) is dropped while its content
//   shows as plain text; comments are dropped; a `<` or `&` that starts no
//   tag or reference shows as it is.
// A font size outside 1 to 500, absolute or relative, and a face list longer
// than 256 characters are unreadable and leave the format as it was. The
// time taken grows linearly with the text, however many formatting elements
// stay open; nothing is kept between calls.
FormattedText parseHtmlText(std::string_view utf8, const TextFormat& format);

// The characters of a formatted text, paragraphs joined by "\n".
QString toPlainString(const FormattedText& text);

} // namespace platform::display
