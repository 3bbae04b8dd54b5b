/*
 * Checks how markup turns into paragraphs, spans and the format of each span. Every parse starts
 * from a base format; an opening tag changes the format for the text after it and the matching
 * closing tag takes that change back. The first tests look at the visible characters alone, the
 * later ones at formats, alignment and limits. Input that cannot be read as a tag, entity or value
 * is expected to stay as text or to leave the format alone.
 */
#include "platform/display/HtmlText.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::display;

namespace {

// Size 13 matters to the tests below, since relative sizes are counted from it.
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
    // Showing breaks as a bar keeps empty lines visible: an empty one between a and b reads
    // "a||b".
    return toPlainString(t).replace(QLatin1Char('\n'), QLatin1Char('|')).toStdString();
}

} // namespace

TEST(TextHtml, MarkupSubsetGivesTheseLines)
{
    // A carriage return followed by a newline counts as one break. A paragraph adds no empty line
    // before or after itself, but a newline at the end does leave an empty last line. Numbers that
    // stand for no valid character, such as 0, a surrogate or one beyond the Unicode range, stay
    // as written, and so does an entity without its semicolon. Tags without a meaning here vanish
    // while the text between them stays.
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
        // Names the input in a failure message, as the rows share one check.
        SCOPED_TRACE(c.html);
        EXPECT_EQ(lines(parseHtmlText(c.html, baseFormat())), c.lines);
    }
}

TEST(TextHtml, PlainModeShowsMarkupLiterally)
{
    const auto t = plainText("a<br>b &amp; <b>c</b>\nd", baseFormat());
    EXPECT_EQ(lines(t), "a<br>b &amp; <b>c</b>|d");
    // Only the newline splits plain text; the br tag is shown as it was typed.
    ASSERT_EQ(t.size(), 2u);
    ASSERT_EQ(t[0].spans.size(), 1u);
    EXPECT_EQ(t[0].spans[0].format, baseFormat());
}

TEST(TextHtml, FormattingTagsNestAndOverlap)
{
    // The b element closes while i is still open, so italic goes on alone for the fourth span.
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
    // Sizes work out as 20, then 20 + 2 = 22 inside it, and 13 - 3 = 10 for the separate tag after
    // both have closed.
    EXPECT_EQ(s[0].format.size, 20);
    EXPECT_EQ(s[1].format.size, 22);
    EXPECT_EQ(s[1].format.font, "_serif");
    // The inner tag names no colour and so keeps that of the tag around it.
    EXPECT_EQ(s[1].format.color, 0xFF0000u);
    EXPECT_EQ(s[2].format.size, 10);
    // The short form doubles each digit: 0f0 becomes 00ff00.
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
    // The line after the br is still in the paragraph and shares its alignment; the text before
    // and after keeps the base one.
    EXPECT_EQ(t[1].align, TextAlign::Center);
    EXPECT_EQ(t[2].align, TextAlign::Center);
    EXPECT_EQ(t[3].align, TextAlign::Right);
}

TEST(TextHtml, FontSizesStayInRangeWithoutOverflow)
{
    struct Case {
        const char* size;
        // The limits hold for the result, not the number written: 13 + 487 = 500 is taken, 13 +
        // 488 = 501 is not, and 13 - 13 = 0 is too small. Adding 2147483647 to 13 would overflow a
        // 32-bit int, so it has to be refused without wrapping round to some size in range.
        int expected; // the base size is 13
    } cases[] = {
        {"20", 20}, {"500", 500}, {"1", 1}, {"+487", 500}, {"-12", 1},
        // Outside 1 to 500, or unreadable: the size stays.
        {"501", 13}, {"0", 13}, {"+488", 13}, {"-13", 13},
        {"+2147483647", 13}, {"-2147483648", 13}, {"2147483647", 13}, {"+2147483648", 13},
        {"99999999999999999999", 13}, {"+", 13}, {"2x", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const auto t = parseHtmlText(std::string("<font size=\"") + c.size + "\">x</font>", baseFormat());
        ASSERT_EQ(t.size(), 1u);
        ASSERT_EQ(t[0].spans.size(), 1u);
        EXPECT_EQ(t[0].spans[0].format.size, c.expected);
    }
    // A relative size counts from the size around it.
    const auto t = parseHtmlText("<font size=\"+400\"><font size=\"+100\">a</font><font size=\"-400\">b</font></font>",
                                 baseFormat());
    // The outer tag gives 13 + 400 = 413. Another 100 would make 513, beyond 500, so "a" stays at
    // 413, while "b" goes down to 413 - 400 = 13.
    ASSERT_EQ(t[0].spans.size(), 2u);
    EXPECT_EQ(t[0].spans[0].format.size, 413);
    EXPECT_EQ(t[0].spans[1].format.size, 13);
}

TEST(TextHtml, ClosingTagsEndTheInnermostElementOfTheirName)
{
    // The first closing b ends the inner element only, so bold lasts until the second one. The
    // font element then closes across an open b, which must lose the colour but not the bold.
    const auto t = parseHtmlText("<b><i><b>a</b>b</b>c</i>d"
                                 "<font color=\"#ff0000\"><b>e</font>f</b>"
                                 "<font size=\"20\"><font color=\"#00ff00\" face=\"_serif\">g</font>h</font>i",
                                 baseFormat());
    ASSERT_EQ(t.size(), 1u);
    const auto& s = t[0].spans;
    // Text on either side of a tag that changes nothing ends up in one span, so "a" and "b" count
    // as one.
    ASSERT_EQ(s.size(), 8u);
    auto expectSpan = [&](std::size_t i, const char* text, bool bold, bool italic, std::uint32_t color, int size,
                          const char* font) {
        SCOPED_TRACE(text);
        EXPECT_EQ(s[i].text, text);
        EXPECT_EQ(s[i].format.bold, bold);
        EXPECT_EQ(s[i].format.italic, italic);
        EXPECT_EQ(s[i].format.color, color);
        EXPECT_EQ(s[i].format.size, size);
        EXPECT_EQ(s[i].format.font, font);
    };
    const auto base = baseFormat();
    expectSpan(0, "ab", true, true, base.color, 13, base.font.c_str()); // one <b> is still open after "a"
    expectSpan(1, "c", false, true, base.color, 13, base.font.c_str());
    expectSpan(2, "d", false, false, base.color, 13, base.font.c_str());
    expectSpan(3, "e", true, false, 0xFF0000, 13, base.font.c_str());
    expectSpan(4, "f", true, false, base.color, 13, base.font.c_str());
    expectSpan(5, "g", false, false, 0x00FF00, 20, "_serif");
    // Closing the inner font takes back its colour and face, but the size of 20 belongs to the
    // outer one, which is still open.
    expectSpan(6, "h", false, false, base.color, 20, base.font.c_str());
    EXPECT_EQ(s[7].text, "i");
    EXPECT_EQ(s[7].format, base);
}

TEST(TextHtml, ElementsNestToAnyDepthAndMayStayOpen)
{
    // Deep enough that a parser calling itself for each open element could run out of stack.
    constexpr int DEPTH = 20000;
    std::string html;
    for (int i = 0; i < DEPTH; ++i) html += "<font color=\"#010203\"><u>";
    html += "deep";
    for (int i = 0; i < DEPTH; ++i) html += "</u></font>";
    html += "out";
    // These are left unclosed on purpose; the text after them must still come out, in bold.
    for (int i = 0; i < DEPTH; ++i) html += "<b>";
    html += "open";
    const auto t = parseHtmlText(html, baseFormat());
    ASSERT_EQ(t.size(), 1u);
    const auto& s = t[0].spans;
    // The thousands of tags without text between them make no spans of their own.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].format.color, 0x010203u);
    EXPECT_TRUE(s[0].format.underline);
    // Equal to the base in every field, so each of the nested changes was taken back.
    EXPECT_EQ(s[1].format, baseFormat());
    EXPECT_EQ(s[2].text, "open");
    EXPECT_TRUE(s[2].format.bold);
}

TEST(TextHtml, OverlongFaceListLeavesTheFont)
{
    // 256 characters is the longest face accepted; the second tag adds one more and keeps the base
    // font.
    const std::string longest(256, 'f');
    const auto t = parseHtmlText("<font face=\"" + longest + "\">a</font><font face=\"" + longest + "g\">b</font>"
                                 "<font face=\" A&amp;B \">c</font>",
                                 baseFormat());
    ASSERT_EQ(t[0].spans.size(), 3u);
    EXPECT_EQ(t[0].spans[0].format.font, longest);
    EXPECT_EQ(t[0].spans[1].format.font, baseFormat().font);
    // Spaces at the ends are dropped and the entity is decoded before the name is used.
    EXPECT_EQ(t[0].spans[2].format.font, "A&B");
}
