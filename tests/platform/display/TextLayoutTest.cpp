/*
 * Runs text measuring from font names to finished lines and compares the results with Qt's own
 * metrics. A font list is resolved to installed families, text with a format becomes formatted
 * text, and a layout breaks that into lines whose widths, heights and offsets are read back. The
 * font registry is one shared instance, so a test that registers a face uses a name of its own and
 * drops it again before it ends. The family names and font files named here have to be present on
 * the machine; only the light face test skips itself without its file.
 */
#include "platform/display/FontRegistry.h"
#include "platform/display/HtmlText.h"
#include "platform/display/TextLayout.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::display;

namespace {

// Stands for "no wrap width" and "no box". As a wrap width it leaves text to break at its newlines
// alone. NaN is not equal to itself, so code receiving it has to test with std::isnan or the like,
// not with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Tests copy this format and change one field, so a difference in the result comes from that
// field.
TextFormat arial(int size = 13)
{
    TextFormat f;
    f.font = "Arial,_sans,_serif";
    f.size = size;
    return f;
}

// Each call uses a fresh layout, so nothing carries over from an earlier text. The wrap width
// limits how long a line may get, while the box is the width that lines are aligned in.
TextLayout laidOut(const FormattedText& text, const TextFormat& base, double wrap, double box = kNone)
{
    TextLayout l;
    l.layout(text, base, wrap, box);
    return l;
}

// Holds no newline, so each further line in a layout of it comes from wrapping.
const char* kSentence = "The quick brown fox jumps over the lazy dog and keeps on running far away";

} // namespace

TEST(TextFonts, FontListsResolveToInstalledFamiliesInOrder)
{
    auto& fonts = FontRegistry::instance();
    const QStringList arialList = fonts.families("Arial,_sans,_serif");
    // One entry for Arial and at least one for the generic names. The test has to stop here on an
    // empty list, since front() on one is undefined.
    ASSERT_GE(arialList.size(), 2);
    // Arial itself is not installed here: its metric twin stands in.
    EXPECT_EQ(arialList.front(), "Liberation Sans");
    // QFontInfo reports the family Qt really matched; QFont::family() would only repeat the one
    // asked for.
    EXPECT_EQ(QFontInfo(fonts.font(arial())).family(), "Liberation Sans");
    EXPECT_EQ(fonts.families("_serif").front(), QFontInfo(QFont("serif")).family());
    // Unknown names are skipped; nothing at all gives the generic sans-serif.
    EXPECT_EQ(fonts.families("NoSuchFont, _serif"), fonts.families("_serif"));
    EXPECT_EQ(fonts.families("NoSuchFont"), fonts.families("_sans"));
}

// The name a face is registered under and the family name inside its file are different things:
// Theme-Thin has to lead to DejaVu Sans Mono.
TEST(TextFonts, EmbeddedFontRegisteredUnderTheThemeName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("thin.ttf");
    ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", file));
    const QString junk = dir.filePath("junk.ttf");
    {
        // The inner scope closes the file, so its bytes are on disk before the registry reads
        // them.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a font");
    }
    auto& fonts = FontRegistry::instance();
    // A file that does not parse as a font is refused, and the name must not be left behind half
    // registered.
    EXPECT_FALSE(fonts.registerFont("Theme-Junk", junk.toStdString()));
    EXPECT_FALSE(fonts.isRegistered("Theme-Junk"));

    ASSERT_TRUE(fonts.registerFont("Theme-Thin", file.toStdString()));
    EXPECT_TRUE(fonts.isRegistered("Theme-Thin"));
    EXPECT_EQ(fonts.families("Theme-Thin").front(), "DejaVu Sans Mono");
    TextFormat f = arial();
    f.font = "Theme-Thin";
    EXPECT_EQ(QFontInfo(fonts.font(f)).family(), "DejaVu Sans Mono");
    // Done before the temporary directory goes out of scope and deletes the file behind the name.
    fonts.unregisterFont("Theme-Thin");
    EXPECT_FALSE(fonts.isRegistered("Theme-Thin"));
}

// Fonts are kept by list and style; registering, replacing and dropping a
// face under a name a kept list refers to must change what it gives.
TEST(TextFonts, KeptFontsFollowRegistrationsAndStyle)
{
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    auto& fonts = FontRegistry::instance();
    TextFormat f = arial();
    f.font = "Theme-Kept,_serif";
    const QString serif = fonts.families("_serif").front();

    // The family is what the list must give first after the step. With nullptr the name leads
    // nowhere and the list falls through to its second entry, the serif family.
    struct Step {
        const char* what;
        const char* file; // registered under the name; nullptr: unregistered
        const char* family;
    };
    // The order matters: each step asks for the same list, so a result kept from the step before
    // would show up as the wrong family. The first step also drops a name that was not registered,
    // and the third replaces a face without unregistering it first.
    const Step steps[] = {
        {"before any registration", nullptr, nullptr},
        {"registered", "DejaVuSansMono.ttf", "DejaVu Sans Mono"},
        {"replaced by another face", "DejaVuSerif.ttf", "DejaVu Serif"},
        {"unregistered", nullptr, nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.file) ASSERT_TRUE(fonts.registerFont("Theme-Kept", dir + step.file));
        else fonts.unregisterFont("Theme-Kept");
        const QString expected = step.family ? QString::fromLatin1(step.family) : serif;
        // Both the family list and the font built from it are asked, so an outdated result at
        // either level is noticed.
        EXPECT_EQ(fonts.families(f.font).front(), expected);
        EXPECT_EQ(QFontInfo(fonts.font(f)).family(), expected);
    }

    // Size and style flags are part of what a font is kept by.
    TextFormat other = arial(13);
    const QFont plain = fonts.font(other);
    other.size = 21;
    // The format's size is in pixels, not points.
    EXPECT_EQ(fonts.font(other).pixelSize(), 21);
    other.italic = true;
    other.underline = true;
    EXPECT_TRUE(fonts.font(other).italic());
    EXPECT_TRUE(fonts.font(other).underline());
    // Asking for the plain 13 pixel font again must give the first one, untouched by the 21 pixel
    // italic asked for in between.
    EXPECT_EQ(fonts.font(arial(13)), plain);
}

// Faces of one family told apart by weight: a light face registered under
// a name of its own is drawn light, not in the family's regular face.
TEST(TextFonts, ALightFaceKeepsItsWeight)
{
    const QString light = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
    if (!QFile::exists(light)) GTEST_SKIP() << "no light face installed";
    auto& fonts = FontRegistry::instance();
    ASSERT_TRUE(fonts.registerFont("Theme-Light", light.toStdString()));
    TextFormat f = arial();
    f.font = "Theme-Light";
    const QFontInfo info(fonts.font(f));
    // The regular face has this family name too, so only the weight below proves which face was
    // picked.
    EXPECT_EQ(info.family(), "DejaVu Sans");
    EXPECT_LT(info.weight(), QFont::Normal);
    // Bold text in it is still bold.
    f.bold = true;
    EXPECT_GE(QFontInfo(fonts.font(f)).weight(), QFont::Bold);
    fonts.unregisterFont("Theme-Light");
}

TEST(TextMeasure, WrapWidthChangesTheLineCount)
{
    const auto text = plainText(kSentence, arial());
    const auto oneLine = laidOut(text, arial(), kNone);
    ASSERT_EQ(oneLine.lineCount(), 1);
    const double full = oneLine.textWidth();
    EXPECT_NEAR(full, QFontMetricsF(FontRegistry::instance().font(arial())).horizontalAdvance(kSentence), 1.0);

    int previous = 1;
    // Taken from the measured width so the cases do not hang on exact glyph sizes. For a full
    // width of 440 they are 450, 225, 110 and 60: each narrower than the last, so the line count
    // may grow but not fall.
    for (double wrap : {full + 10, full / 2 + 5, full / 4, 60.0}) {
        SCOPED_TRACE(wrap);
        const auto l = laidOut(text, arial(), wrap);
        EXPECT_GE(l.lineCount(), previous);
        EXPECT_LE(l.textWidth(), wrap + 0.01);
        for (int i = 0; i < l.lineCount(); ++i) EXPECT_LE(l.lineWidth(i), wrap + 0.01);
        previous = l.lineCount();
    }
    EXPECT_EQ(laidOut(text, arial(), full + 10).lineCount(), 1);
    // Just over half the width cannot hold the whole sentence. Breaks fall between words and leave
    // gaps at line ends, so the count is a lower limit.
    EXPECT_GE(laidOut(text, arial(), full / 2 + 5).lineCount(), 2);
    EXPECT_GE(laidOut(text, arial(), 60).lineCount(), 6);
}

TEST(TextMeasure, WidestLineHeightAndLeading)
{
    const QFontMetricsF m(FontRegistry::instance().font(arial()));
    const auto text = plainText("short\nmuch longer line\nmid line", arial());
    const auto l = laidOut(text, arial(), kNone);
    ASSERT_EQ(l.lineCount(), 3);
    EXPECT_NEAR(l.textWidth(), m.horizontalAdvance("much longer line"), 1.0);
    // The text width is the width of the widest line, here the middle one, so the two values must
    // agree exactly.
    EXPECT_DOUBLE_EQ(l.textWidth(), l.lineWidth(1));
    EXPECT_LT(l.lineWidth(0), l.lineWidth(2));
    // Half a pixel of slack for each of the three lines.
    EXPECT_NEAR(l.textHeight(), 3 * m.height(), 1.5);

    auto spaced = arial();
    spaced.leading = 5;
    const auto withLeading = laidOut(plainText("a\nb\nc", spaced), spaced, kNone);
    const auto without = laidOut(plainText("a\nb\nc", arial()), arial(), kNone);
    // Leading goes between lines, not after the last: three lines have two gaps, so the text grows
    // by 10, not 15.
    EXPECT_DOUBLE_EQ(withLeading.textHeight(), without.textHeight() + 2 * 5);

    // Empty text has no lines at all, rather than one empty line with the height of the font.
    EXPECT_EQ(laidOut(plainText("", arial()), arial(), 100).lineCount(), 0);
    EXPECT_EQ(laidOut(plainText("", arial()), arial(), 100).textHeight(), 0);
}

TEST(TextMeasure, HtmlBreaksMakeLinesWherePlainShowsMarkup)
{
    // A wrap width of 500 is wide enough for either text, so the second line can only come from
    // the tag.
    const auto html = laidOut(parseHtmlText("first<br>second", arial()), arial(), 500);
    const auto plain = laidOut(plainText("first<br>second", arial()), arial(), 500);
    EXPECT_EQ(html.lineCount(), 2);
    EXPECT_EQ(plain.lineCount(), 1);

    const auto regular = laidOut(parseHtmlText("Wide words", arial()), arial(), kNone);
    const auto bold = laidOut(parseHtmlText("<b>Wide words</b>", arial()), arial(), kNone);
    const auto big = laidOut(parseHtmlText("<font size=\"26\">Wide words</font>", arial()), arial(), kNone);
    EXPECT_GT(bold.textWidth(), regular.textWidth());
    // Size 26 is twice the base size of 13. The factor 1.8 leaves room for glyph widths and
    // heights that do not double exactly.
    EXPECT_GT(big.textWidth(), regular.textWidth() * 1.8);
    EXPECT_GT(big.textHeight(), regular.textHeight() * 1.8);
}

TEST(TextMeasure, LinesAlignInTheirBox)
{
    for (auto align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        auto f = arial();
        f.align = align;
        const auto l = laidOut(plainText("x\nwider line", f), f, kNone, 200);
        const double w = l.lineWidth(0);
        const double expected = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (200 - w) / 2 : 200 - w;
        EXPECT_NEAR(l.lineX(0), expected, 1e-9);
    }
}
