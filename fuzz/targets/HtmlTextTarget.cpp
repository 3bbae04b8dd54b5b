/*
 * Reads one input as plain text and as HTML and checks both results against the source. htmlText
 * gives both readings the same base format and passes each through checkShape, which holds the
 * rules for a single result. It then compares across results: plain text must give the source
 * back, HTML must not grow it, and sameText decides whether two readings agree.
 */
#include "targets/FuzzCheck.h"
#include "targets/Targets.h"

#include "platform/display/HtmlText.h"

namespace fuzzing {

namespace {

using platform::display::FormattedText;
using platform::display::TextAlign;
using platform::display::TextFormat;

std::string text(const QString& s)
{
    return printable(s.toStdString());
}

void checkShape(const FormattedText& t, const char* mode)
{
    for (std::size_t p = 0; p < t.size(); ++p) {
        const auto& spans = t[p].spans;
        const TextAlign a = t[p].align;
        FUZZ_CHECK(a == TextAlign::Left || a == TextAlign::Center || a == TextAlign::Right,
                   std::string(mode) + ": paragraph " + std::to_string(p));
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const TextFormat& f = spans[i].format;
            FUZZ_CHECK(!spans[i].text.isEmpty(), std::string(mode) + ": an empty span");
            FUZZ_CHECK(f.size >= 1 && f.size <= 500, std::string(mode) + ": size " + std::to_string(f.size));
            FUZZ_CHECK(f.color <= 0xFFFFFF, std::string(mode) + ": colour " + std::to_string(f.color));
            FUZZ_CHECK(!f.font.empty() && f.font.size() <= 1024, std::string(mode) + ": font " + printable(f.font));
            // A run of one format must arrive as a single span. The i == 0 test comes first
            // because the first span has no neighbour before it.
            FUZZ_CHECK(i == 0 || !(spans[i - 1].format == f),
                       std::string(mode) + ": neighbouring spans of one format " + text(spans[i].text));
        }
    }
}

bool sameText(const FormattedText& a, const FormattedText& b)
{
    // Sizes are compared before the elements, here and for the spans, so indexing b by a's
    // positions stays in range.
    if (a.size() != b.size()) return false;
    for (std::size_t p = 0; p < a.size(); ++p) {
        if (a[p].align != b[p].align || a[p].spans.size() != b[p].spans.size()) return false;
        for (std::size_t i = 0; i < a[p].spans.size(); ++i) {
            if (a[p].spans[i].text != b[p].spans[i].text || !(a[p].spans[i].format == b[p].spans[i].format))
                return false;
        }
    }
    return true;
}

} // namespace

void htmlText(std::string_view input)
{
    TextFormat base;
    base.font = "Arial,_sans";
    base.size = 13;
    base.color = 0x797979;

    // From here on lengths count UTF-16 units, the same measure as the results, not input bytes.
    const QString source = QString::fromUtf8(input.data(), qsizetype(input.size()));
    QString lines = source;
    // The pair goes first: replacing '\r' alone beforehand would turn "a\r\nb" into "a\n\nb", one
    // break too many.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // Plain mode shows every character as it is, each break a new paragraph.
    const FormattedText plain = platform::display::plainText(input, base);
    checkShape(plain, "plain");
    FUZZ_CHECK(platform::display::toPlainString(plain) == lines,
               "plain text changed: " + text(platform::display::toPlainString(plain)));

    const FormattedText html = platform::display::parseHtmlText(input, base);
    checkShape(html, "html");
    const QString shown = platform::display::toPlainString(html);
    // Tags go and references shrink: nothing is added, and a NUL only shows
    // where the text had one.
    FUZZ_CHECK(shown.size() <= source.size(), "more characters than the source: " + text(shown));
    FUZZ_CHECK(source.contains(QChar(0)) || !shown.contains(QChar(0)), "a NUL appeared: " + text(shown));
    // Without '<' or '&' there is no tag or reference to interpret, so even alignment and formats
    // must match the plain reading.
    if (!source.contains(u'<') && !source.contains(u'&')) {
        FUZZ_CHECK(sameText(html, plain), "markup-free text read differently from plain text");
    }
    // Nothing carries over from one text to the next.
    FUZZ_CHECK(sameText(platform::display::parseHtmlText(input, base), html), "a second read differs");
}

} // namespace fuzzing
