#include "platform/display/HtmlText.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::display;

namespace {

TextFormat baseFormat()
{
    TextFormat f;
    f.font = "Arial,_sans,_serif";
    f.size = 13;
    f.color = 0x797979;
    return f;
}

// The visible characters, paragraphs joined by "|".
std::string lines(const FormattedText& t)
{
    return toPlainString(t).replace(QLatin1Char('\n'), QLatin1Char('|')).toStdString();
}

} // namespace

TEST(TextHtml, MarkupSubsetGivesTheseLines)
{
    struct Case {
        const char* html;
        const char* lines;
    } cases[] = {
        {"", ""},
        {"one<br>two", "one|two"},
        {"one<BR/>two<br />three", "one|two|three"},
        {"one\ntwo\r\nthree\rfour", "one|two|three|four"},
        {"a\n", "a|"},
        {"<p>first</p><p>second</p>", "first|second"},
        {"lead<p>para</p>tail", "lead|para|tail"},
        {"<p>a</p><br>b", "a||b"},
        {"<p>only</p>", "only"},
        {"&lt;b&gt; &amp; &quot;x&quot; &apos;", "<b> & \"x\" '"},
        {"M&uuml;ller &auml;&szlig; &euro;5 &copy;", "M\u00fcller \u00e4\u00df \u20ac5 \u00a9"},
        {"&#228;&#xE4;&#Xe4;", "\u00e4\u00e4\u00e4"},
        {"&nbsp;", "\u00a0"},
        {"&unknownentity; &#0; &#xD800; &#99999999; & x &amp", "&unknownentity; &#0; &#xD800; &#99999999; & x &amp"},
        {"<a href=\"http://example.com/\">link</a> text", "link text"},
        {"x<img src=\"http://127.0.0.1:1/y.png\">y", "xy"},
        {"<script>alert(1)</script>", "alert(1)"},
        {"<span style=\"color:red\">s</span>", "s"},
        {"a <!-- hidden <b>x</b> --> b", "a  b"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"<3 <", "<3 <"},
        {"<b unterminated", "<b unterminated"},
        {"</b>stray</i>", "stray"},
        {"<font face=\"x\" size='20' color=#ff0000>f</font>", "f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(lines(parseHtmlText(c.html, baseFormat())), c.lines);
    }
}

TEST(TextHtml, PlainModeShowsMarkupLiterally)
{
    const auto t = plainText("a<br>b &amp; <b>c</b>\nd", baseFormat());
    EXPECT_EQ(lines(t), "a<br>b &amp; <b>c</b>|d");
    ASSERT_EQ(t.size(), 2u);
    ASSERT_EQ(t[0].spans.size(), 1u);
    EXPECT_EQ(t[0].spans[0].format, baseFormat());
}

TEST(TextHtml, FormattingTagsNestAndOverlap)
{
    const auto t = parseHtmlText("n<b>b<i>bi</b>i</i><u>u</u>", baseFormat());
    ASSERT_EQ(t.size(), 1u);
    const auto& s = t[0].spans;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].text, "n");
    EXPECT_FALSE(s[0].format.bold);
    EXPECT_TRUE(s[1].format.bold && !s[1].format.italic);
    EXPECT_TRUE(s[2].format.bold && s[2].format.italic);
    EXPECT_EQ(s[3].text, "i");
    EXPECT_TRUE(!s[3].format.bold && s[3].format.italic);
    EXPECT_TRUE(s[4].format.underline && !s[4].format.italic);
}

TEST(TextHtml, FontTagSetsColourSizeAndFace)
{
    const auto t = parseHtmlText(
        "<font color=\"#FF0000\" size=\"20\">a<font size=\"+2\" face=\"_serif\">b</font></font>"
        "<font size=\"-3\" color=\"#0f0\">c</font><font color=\"red\" size=\"big\">d</font>",
        baseFormat());
    ASSERT_EQ(t.size(), 1u);
    const auto& s = t[0].spans;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].format.color, 0xFF0000u);
    EXPECT_EQ(s[0].format.size, 20);
    EXPECT_EQ(s[1].format.size, 22);
    EXPECT_EQ(s[1].format.font, "_serif");
    EXPECT_EQ(s[1].format.color, 0xFF0000u);
    EXPECT_EQ(s[2].format.size, 10);
    EXPECT_EQ(s[2].format.color, 0x00FF00u);
    // Unreadable values leave the format as it was.
    EXPECT_EQ(s[3].format, baseFormat());
}

TEST(TextHtml, ParagraphAlignment)
{
    auto base = baseFormat();
    base.align = TextAlign::Right;
    const auto t = parseHtmlText("top<p align=\"center\">mid<br>mid2</p>end", base);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].align, TextAlign::Right);
    EXPECT_EQ(t[1].align, TextAlign::Center);
    EXPECT_EQ(t[2].align, TextAlign::Center);
    EXPECT_EQ(t[3].align, TextAlign::Right);
}
