/*
 * Paints the theme's pictures with QPainter and writes them as PNG files in one or two sizes.
 * pictures() collects records holding a name, a size in logical units, a target folder and a draw
 * function; nothing is painted at that stage. writeFolders() then empties the output tree and
 * passes each record to render(), which scales the painter so that the same draw function serves
 * both sizes. The draw functions run long after the code that built them has returned, so they
 * hold what they need by value. Key labels use fonts, which need a QGuiApplication while
 * rendering.
 */
#include "ThemeArtwork.h"

#include "screen/theme/ThemeTextureNames.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <map>
#include <stdexcept>

namespace themeartwork {

namespace {

// The theme's colours.
const QColor BLUE_VELMO(0x00, 0x2D, 0x52);
const QColor BLUE(0x1A, 0x5A, 0x8E);
// Equal in value to BLUE_VELMO but used for pressed skins, so changing one of the two leaves the
// other as it was.
const QColor BLUE_DOWN(0x00, 0x2D, 0x52);
const QColor RED(0xE1, 0x30, 0x24);
const QColor RED_DOWN(0xB0, 0x22, 0x18);
const QColor WHITE(0xFF, 0xFF, 0xFF);
const QColor FOND(0xF5, 0xF5, 0xF5);
const QColor BORDER(0xCF, 0xCF, 0xCF);
const QColor GRAY(0xB4, 0xB4, 0xB4);
const QColor GRAY_MEDIUM(0x66, 0x66, 0x66);
const QColor GRAY_DARK(0x79, 0x79, 0x79);
const QColor BLACK_SMOOTH(0x57, 0x57, 0x57);
// Also the colour of the cross in the btn-DEL glyph, which therefore looks cut through to a normal
// cap. Change both together.
const QColor KEY(0x3C, 0x3C, 0x3C);
const QColor KEY_DISABLED(0x2A, 0x2A, 0x2A);

using Draw = std::function<void(QPainter&, double, double)>;

// Works on its own copy, so the shared colour constants keep their full opacity. alpha runs from 0
// (clear) to 255 (opaque).
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Keeps the border inside r. A pen is centred on its path, so the rectangle shrinks by half the
// border width: a 2-wide border on 200 by 140 is drawn along (1, 1) to (199, 139) and its outer
// edge lands exactly on the box. A transparent border means no pen and no inset; a transparent
// fill leaves just the outline.
void roundRect(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& border = Qt::transparent,
               double borderWidth = 1)
{
    p.setPen(border.alpha() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    p.setBrush(fill);
    const double inset = border.alpha() ? borderWidth / 2 : 0;
    p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), radius, radius);
}

// Unlike roundRect, the border is not inset: r is the radius of the pen's centre line and the disc
// reaches r + borderWidth / 2. Callers subtract the margin themselves; a 28-wide picture with r =
// 28 / 2 - 1.5 = 12.5 and a 2-wide pen reaches 13.5 and leaves half a unit free.
void circle(QPainter& p, const QPointF& c, double r, const QColor& fill, const QColor& border = Qt::transparent,
            double borderWidth = 1)
{
    p.setPen(border.alpha() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    p.setBrush(fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawEllipse(c, r, r);
}

void polygon(QPainter& p, std::initializer_list<QPointF> points, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// The round caps reach width / 2 beyond the first and last point, so end points need that much
// room to the picture's edge. The line is left open unless the first point is repeated at the end.
void stroke(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour, double width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

// A cross centred in the box, arms `size` long.
void cross(QPainter& p, const QPointF& c, double size, const QColor& colour, double width)
{
    // size is the side of the square that the arms span corner to corner: with 12 they run from
    // (-6, -6) to (6, 6), about 17 units long before the caps.
    const double h = size / 2;
    stroke(p, {c + QPointF(-h, -h), c + QPointF(h, h)}, colour, width);
    stroke(p, {c + QPointF(h, -h), c + QPointF(-h, h)}, colour, width);
}

// A triangle pointing right (direction 0), down (1), left (2) or up (3).
void arrowHead(QPainter& p, const QRectF& r, int direction, const QColor& colour)
{
    const QPointF tl = r.topLeft(), tr = r.topRight(), bl = r.bottomLeft(), br = r.bottomRight(), c = r.center();
    switch (direction) {
    case 0: polygon(p, {tl, QPointF(r.right(), c.y()), bl}, colour); break;
    case 1: polygon(p, {tl, tr, QPointF(c.x(), r.bottom())}, colour); break;
    case 2: polygon(p, {tr, QPointF(r.left(), c.y()), br}, colour); break;
    // Takes direction 3 and also every value outside 0 to 2.
    default: polygon(p, {bl, QPointF(c.x(), r.top()), br}, colour); break;
    }
}

// A chevron ">" (or "<") in the box.
void chevron(QPainter& p, const QRectF& r, bool right, const QColor& colour, double width)
{
    if (right) stroke(p, {r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()}, colour, width);
    else stroke(p, {r.topRight(), QPointF(r.left(), r.center().y()), r.bottomRight()}, colour, width);
}

void magnifier(QPainter& p, const QPointF& c, double r, const QColor& colour, double width)
{
    circle(p, c, r, Qt::transparent, colour, width);
    // The handle starts at 0.72 r on both axes, which is 1.02 r from the centre, so it meets the
    // ring without crossing the lens. It ends at 1.7 r: for centre 26 and r = 16 that is 53.2, or
    // about 56.5 with the cap of the 6.5-wide pen, inside a 64 box.
    stroke(p, {c + QPointF(r * 0.72, r * 0.72), c + QPointF(r * 1.7, r * 1.7)}, colour, width * 1.3);
}

void playGlyph(QPainter& p, const QPointF& c, double size, const QColor& colour)
{
    const double h = size / 2;
    // The left edge is at -0.7 h and the tip at +h, which puts the centre of mass about 0.13 h
    // left of c. Both callers shift c one unit right to balance this.
    polygon(p, {c + QPointF(-h * 0.7, -h), c + QPointF(h, 0), c + QPointF(-h * 0.7, h)}, colour);
}

void pauseGlyph(QPainter& p, const QPointF& c, double size, const QColor& colour)
{
    // The bars fill 0.8 h on each side of c. With size 10 they cover -4 to -1 and 1 to 4, leaving
    // a gap of 2.
    const double h = size / 2, bar = size * 0.3;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(c.x() - h * 0.8, c.y() - h, bar, size));
    p.drawRect(QRectF(c.x() + h * 0.8 - bar, c.y() - h, bar, size));
}

// A vertical shadow fading downwards over the whole width.
Draw shadow(int alphaTop)
{
    // alphaTop is captured by value because the function is called after shadow() has returned.
    // The gradient depends on h alone, so each row has one colour and the picture can be stretched
    // in width.
    return [alphaTop](QPainter& p, double w, double h) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(0, 0, 0, alphaTop));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, 0, w, h), g);
    };
}

// A round button of the video controls: a dark disc with a glyph.
Draw videoButton(int glyph, bool down)
{
    return [glyph, down](QPainter& p, double w, double h) {
        const QPointF c(w / 2, h / 2);
        // Radius w / 2 - 1 plus half of the 2-wide ring gives exactly w / 2, so the ring touches
        // the picture's edge without being cut. The glyph comes after the disc, as the disc would
        // cover it.
        circle(p, c, w / 2 - 1, down ? BLUE : withAlpha(Qt::black, 150), WHITE, 2);
        if (glyph == 0) playGlyph(p, c + QPointF(1, 0), w * 0.38, WHITE);
        else if (glyph == 1) pauseGlyph(p, c, w * 0.36, WHITE);
        else cross(p, c, w * 0.34, WHITE, 3);
    };
}

// A disc with a white plus (or minus) sign.
Draw signDisc(QColor fill, bool plus)
{
    return [fill, plus](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 1, fill);
        // The margin of 5 is fixed and does not grow with w: in a 20-unit picture the bars run
        // from 5 to 15. A much larger disc would need other numbers.
        stroke(p, {{5, h / 2}, {w - 5, h / 2}}, WHITE, 2);
        if (plus) stroke(p, {{w / 2, 5}, {w / 2, h - 5}}, WHITE, 2);
    };
}

// A button skin: a rounded body with a darker edge below (nine-slice).
Draw body(QColor fill, QColor edge, double bottomShade, double radius)
{
    return [fill, edge, bottomShade, radius](QPainter& p, double w, double h) {
        // The order makes the edge: the full shape is painted in the edge colour, then the fill
        // covers all but the lowest bottomShade units. With h = 48 and a shade of 4 the fill ends
        // at 44 and a strip of 4 stays visible.
        roundRect(p, QRectF(0, 0, w, h), radius, edge);
        roundRect(p, QRectF(0, 0, w, h - bottomShade), radius, fill);
    };
}

Draw whiteBody(QColor fill)
{
    return [fill](QPainter& p, double w, double h) { roundRect(p, QRectF(0, 0, w, h), 5, fill, BORDER, 1); };
}

// An icon of a glyph on its own (normal grey, pressed blue).
Draw glyphIcon(std::function<void(QPainter&, double, double, const QColor&)> glyph, bool down)
{
    // The glyph receives its colour as an argument, so the normal and pressed icons share one
    // drawing and cannot drift apart in shape.
    return [glyph = std::move(glyph), down](QPainter& p, double w, double h) {
        glyph(p, w, h, down ? BLUE : GRAY_MEDIUM);
    };
}

// A key of the code keyboard: a dark rounded cap with its label.
Draw keySkin(QString label, std::function<void(QPainter&, const QRectF&, const QColor&)> glyph, int state,
             QString family)
{
    // state is 0 for normal, 1 for pressed and 2 for disabled, in the order of the suffixes in
    // addKeyboard(). A non-empty glyph replaces the label; it gets a 28 by 24 box in the middle of
    // the cap, whatever the key's width.
    return [label, glyph, state, family](QPainter& p, double w, double h) {
        const QColor cap = state == 1 ? BLUE : state == 2 ? KEY_DISABLED : KEY;
        const QColor ink = state == 2 ? QColor(0x66, 0x66, 0x66) : WHITE;
        roundRect(p, QRectF(2, 2, w - 4, h - 4), 8, cap, QColor(0x55, 0x55, 0x55), 1);
        if (glyph) {
            glyph(p, QRectF(w / 2 - 14, h / 2 - 12, 28, 24), ink);
            return;
        }
        // The label as an outline, filled: the same pixels whatever the
        // font engine's hinting and glyph caches do.
        QFont font(family);
        // An 80-unit key gives 33.6, rounded to 34. The size is in logical units, so the painter's
        // scale enlarges the label along with the cap.
        font.setPixelSize(int(std::lround(h * 0.42)));
        font.setBold(true);
        font.setHintingPreference(QFont::PreferNoHinting);
        QPainterPath text;
        text.addText(0, 0, font, label);
        // The box of the drawn outline is centred, not the text line, so a "-" sits in the middle
        // of the key rather than at its usual height above the baseline. Rounding the shift keeps
        // the outline on whole logical units.
        const QRectF box = text.boundingRect();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(text.translated(std::round(w / 2 - box.center().x()), std::round(h / 2 - box.center().y())));
    };
}

std::vector<Picture> namedPictures()
{
    std::vector<Picture> out;
    // Copies the name into a QString, so the caller's pointer need only last for the call. w and h
    // are logical units, that is, the pixel size at factor 1.
    auto add = [&](const char* name, int w, int h, Draw draw, Folder folder = Folder::Definition) {
        out.push_back({QString::fromLatin1(name), w, h, folder, std::move(draw)});
    };

    add("icon-close", 30, 30, [](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 1, withAlpha(BLUE_VELMO, 200));
        cross(p, {w / 2, h / 2}, w * 0.4, WHITE, 3);
    });
    add("icon-update-notify", 20, 20, [](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 1, RED);
        // The stroke's cap ends at 11 + 1.25 = 12.25 and the dot starts at 15 - 1.5 = 13.5, which
        // keeps the two parts of the exclamation mark apart.
        stroke(p, {{w / 2, 4.5}, {w / 2, 11}}, WHITE, 2.5);
        circle(p, {w / 2, 15}, 1.5, WHITE);
    });
    add("icon-arrow-down", 16, 10, [](QPainter& p, double w, double h) {
        arrowHead(p, {1, 1, w - 2, h - 2}, 1, GRAY_MEDIUM);
    });
    add("logo", 200, 60, [](QPainter& p, double w, double h) {
        // A neutral mark: a brand-blue tile with three rising bars and a wave.
        roundRect(p, QRectF(0, 0, h, h), 10, BLUE_VELMO);
        // Each bar starts 9 higher and is 9 taller than the one before, so all three stand on y =
        // 50: 40 + 10, 31 + 19 and 22 + 28. The last ends at x = 47, inside the 60-unit tile.
        for (int i = 0; i < 3; ++i) roundRect(p, QRectF(12 + i * 13, 40 - i * 9, 9, 10 + i * 9), 2, WHITE);
        QPainterPath wave;
        wave.moveTo(h + 12, h * 0.55);
        wave.cubicTo(h + 50, h * 0.15, h + 90, h * 0.95, w - 8, h * 0.45);
        p.setPen(QPen(BLUE_VELMO, 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    });
    add("layer-icon-error", 64, 64, [](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 2, RED);
        stroke(p, {{w / 2, 14}, {w / 2, 38}}, WHITE, 7);
        circle(p, {w / 2, 49}, 4, WHITE);
    });
    add("separator-alpha", 400, 2, [](QPainter& p, double w, double h) {
        QLinearGradient g(0, 0, w, 0);
        // The end stops keep the grey and drop just the alpha, so the line fades out without
        // shifting towards black on the way.
        g.setColorAt(0, QColor(0xCF, 0xCF, 0xCF, 0));
        g.setColorAt(0.5, QColor(0xCF, 0xCF, 0xCF, 255));
        g.setColorAt(1, QColor(0xCF, 0xCF, 0xCF, 0));
        p.fillRect(QRectF(0, 0, w, h), g);
    });
    add("shadow-separator", 600, 12, shadow(60));
    add("shadow-separator-wide", 1000, 12, shadow(60));
    add("shadow-separator-dialogue", 400, 10, shadow(50));
    add("shadow-separator-dialogue-alpha", 400, 10, [](QPainter& p, double w, double h) {
        shadow(50)(p, w, h);
        QLinearGradient fade(0, 0, w, 0);
        fade.setColorAt(0, Qt::white);
        fade.setColorAt(0.2, Qt::transparent);
        fade.setColorAt(0.8, Qt::transparent);
        fade.setColorAt(1, Qt::white);
        // DestinationOut keeps the existing pixels in proportion to 1 minus the source's alpha;
        // the source's colour does not count. Opaque white therefore erases the shadow at both
        // ends, and the clear middle from 0.2 to 0.8 (x = 80 to 320) leaves it whole. The shadow
        // must already be painted for this to work.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillRect(QRectF(0, 0, w, h), fade);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    });
    add("shadow-separator-two-third", 680, 12, shadow(60));
    add("shadow-separator-full-width", 1024, 12, shadow(60));
    add("block-video-button-thumb", 64, 64, videoButton(0, false));
    // The gallery arrows are as tall as the strips they stand beside: the
    // full gallery fits its arrows to its height, and the selectable strip
    // takes its height from its arrows.
    for (const auto& [name, w, h, right] : {std::tuple{"block-gallery-full-left-button", 40, 600, false},
                                            std::tuple{"block-gallery-full-right-button", 40, 600, true},
                                            std::tuple{"block-gallery-min-left-button", 30, 300, false},
                                            std::tuple{"block-gallery-min-right-button", 30, 300, true}}) {
        // The init-capture makes a copy of right; a structured binding cannot be captured by its
        // plain name before C++20. The lambda's own w and h hide the loop's.
        add(name, w, h, [right = right](QPainter& p, double w, double h) {
            roundRect(p, QRectF(0, 0, w, h), 4, withAlpha(Qt::black, 40));
            // The chevron is sized from the width alone, so it keeps its shape on tall strips: for
            // w = 40 it is 16 wide and 32 high, centred on the height.
            chevron(p, QRectF(w * 0.3, h / 2 - w * 0.4, w * 0.4, w * 0.8), right, withAlpha(Qt::black, 150), 3);
        });
    }
    add("block-brochure-image-background", 240, 320, [](QPainter& p, double w, double h) {
        // The shadow lies 4 units right and down and must come first; the page then covers it
        // except for a strip along the right and bottom edges.
        p.fillRect(QRectF(4, 4, w - 4, h - 4), withAlpha(Qt::black, 40));
        p.fillRect(QRectF(0, 0, w - 4, h - 4), FOND);
        p.setPen(QPen(BORDER, 1));
        // The half-unit offset puts the 1-wide pen on exactly one pixel row at factor 1 and two at
        // factor 2. On whole coordinates it would straddle two rows and blur.
        p.drawRect(QRectF(0.5, 0.5, w - 5, h - 5));
    });
    auto document = [](QPainter& p, double w, double h, const QColor& c) {
        roundRect(p, QRectF(w * 0.2, h * 0.1, w * 0.6, h * 0.8), 2, Qt::transparent, c, 2);
        for (int i = 0; i < 3; ++i)
            stroke(p, {{w * 0.32, h * (0.35 + i * 0.17)}, {w * 0.68, h * (0.35 + i * 0.17)}}, c, 1.5);
    };
    add("block-brochure-button-icon", 24, 24, glyphIcon(document, false));
    add("block-brochure-button-icon-down", 24, 24, glyphIcon(document, true));
    auto play = [](QPainter& p, double w, double h, const QColor& c) {
        circle(p, {w / 2, h / 2}, w / 2 - 1.5, Qt::transparent, c, 2);
        playGlyph(p, {w / 2 + 1, h / 2}, w * 0.4, c);
    };
    add("block-video-list-button-icon", 24, 24, glyphIcon(play, false));
    add("block-video-list-button-icon-down", 24, 24, glyphIcon(play, true));
    add("block-faq-button-icon", 20, 20, signDisc(GRAY_MEDIUM, true));
    add("block-faq-button-icon-active", 20, 20, signDisc(BLUE, false));
    add("template-tolvo-icon-user", 60, 60, [](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 1, FOND, BORDER, 1);
        circle(p, {w / 2, h * 0.38}, w * 0.16, GRAY_DARK);
        QPainterPath shoulders;
        shoulders.moveTo(w * 0.2, h * 0.82);
        shoulders.cubicTo(w * 0.25, h * 0.52, w * 0.75, h * 0.52, w * 0.8, h * 0.82);
        // Closing the path draws the straight base at 0.82 h between the two ends of the curve.
        shoulders.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(GRAY_DARK);
        p.drawPath(shoulders);
    });
    add("template-tolvo-context-logout", 24, 24, [](QPainter& p, double w, double h) {
        stroke(p, {{13, 4}, {4, 4}, {4, 20}, {13, 20}}, WHITE, 2);
        stroke(p, {{9, 12}, {21, 12}}, WHITE, 2);
        stroke(p, {{17, 8}, {21, 12}, {17, 16}}, WHITE, 2);
    });
    add("template-tolvo-icon-register", 20, 20, signDisc(BLUE, true));
    add("template-tolvo-icon-lostpassword", 20, 20, [](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 1, BLUE);
        circle(p, {7, 10}, 3, Qt::transparent, WHITE, 1.8);
        stroke(p, {{10, 10}, {16, 10}, {16, 13}}, WHITE, 1.8);
    });
    add("template-productsearch-fallback-200x200", 200, 200, [](QPainter& p, double w, double h) {
        p.fillRect(QRectF(0, 0, w, h), FOND);
        roundRect(p, QRectF(60, 50, 80, 100), 10, Qt::transparent, BORDER, 4);
        circle(p, {100, 85}, 14, Qt::transparent, BORDER, 4);
        stroke(p, {{75, 130}, {125, 130}}, BORDER, 4);
    });
    add("template-productsearch-icon-hint-big", 64, 64, [](QPainter& p, double w, double h) {
        magnifier(p, {26, 26}, 16, GRAY, 5);
    });
    add("template-productsearch-icon-hint-small", 32, 32, [](QPainter& p, double w, double h) {
        // Half the geometry of the big hint, but with a pen of 3 instead of 2.5, so the small
        // icon's lines are relatively heavier.
        magnifier(p, {13, 13}, 8, GRAY, 3);
    });
    add("radio-gray", 28, 28, [](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 1.5, WHITE, GRAY, 2);
    });
    add("radio-gray-selected", 28, 28, [](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 1.5, WHITE, GRAY, 2);
        circle(p, {w / 2, h / 2}, w * 0.25, BLUE_VELMO);
    });
    add("button-search", 44, 44, [](QPainter& p, double w, double h) {
        roundRect(p, QRectF(0, 0, w, h), 6, BLUE);
        magnifier(p, {19, 19}, 8, WHITE, 3);
    });
    add("button-notepad-icon", 20, 20, [](QPainter& p, double w, double h) {
        roundRect(p, QRectF(3, 2, 14, 16), 2, Qt::transparent, WHITE, 1.8);
        for (int i = 0; i < 3; ++i) stroke(p, {{6, 7.0 + i * 3.5}, {14, 7.0 + i * 3.5}}, WHITE, 1.4);
    });
    auto roundRight = [](QPainter& p, double w, double h, const QColor& c) {
        circle(p, {w / 2, h / 2}, w / 2 - 1, c);
        chevron(p, QRectF(w * 0.42, h * 0.3, w * 0.2, h * 0.4), true, WHITE, w * 0.1);
    };
    add("button-rounded-right-icon", 30, 30, glyphIcon(roundRight, false));
    add("button-rounded-right-icon-down", 30, 30, glyphIcon(roundRight, true));
    // Calls the drawing directly with BLUE, since glyphIcon would give the normal state in grey.
    // roundRight is captured by copy because it is a local of this function.
    add("button-rounded-right-big", 60, 60,
        [roundRight](QPainter& p, double w, double h) { roundRight(p, w, h, BLUE); });
    auto eye = [](QPainter& p, double w, double h, const QColor& c) {
        QPainterPath lid;
        lid.moveTo(2, h / 2);
        // The control points lie outside the picture, but a quadratic curve only gets halfway to
        // its control point. With h = 20 the control is at -6 and the lid peaks at y = 2; the
        // lower lid mirrors this at 18, leaving room for the pen.
        lid.quadTo(w / 2, -h * 0.3, w - 2, h / 2);
        lid.quadTo(w / 2, h * 1.3, 2, h / 2);
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(lid);
        circle(p, {w / 2, h / 2}, h * 0.22, c);
    };
    add("button-eye-icon", 30, 20, glyphIcon(eye, false));
    add("button-eye-icon-down", 30, 20, glyphIcon(eye, true));
    auto cart = [](QPainter& p, double w, double h, const QColor& c) {
        // These points are fixed for a 24 by 24 picture and ignore w and h. Changing the size in
        // the add calls would crop or misplace the cart rather than scale it.
        stroke(p, {{2, 4}, {6, 4}, {9, 15}, {20, 15}, {22, 7}, {7, 7}}, c, 2);
        circle(p, {10, 19.5}, 2, c);
        circle(p, {19, 19.5}, 2, c);
    };
    add("button-shop-icon", 24, 24, glyphIcon(cart, false));
    add("button-shop-icon-down", 24, 24, glyphIcon(cart, true));
    auto download = [](QPainter& p, double w, double h, const QColor& c) {
        stroke(p, {{w / 2, 3}, {w / 2, 15}}, c, 2.5);
        stroke(p, {{w / 2 - 6, 10}, {w / 2, 16}, {w / 2 + 6, 10}}, c, 2.5);
        stroke(p, {{4, 20}, {w - 4, 20}}, c, 2.5);
    };
    add("button-download-icon", 24, 24, glyphIcon(download, false));
    add("button-download-icon-down", 24, 24, glyphIcon(download, true));
    auto arrowRight = [](QPainter& p, double w, double h, const QColor& c) {
        circle(p, {w / 2, h / 2}, w / 2 - 1, c);
        arrowHead(p, QRectF(w * 0.38, h * 0.28, w * 0.32, h * 0.44), 0, WHITE);
    };
    add("button-arrow-right-icon", 20, 20, glyphIcon(arrowRight, false));
    add("button-arrow-right-icon-down", 20, 20, glyphIcon(arrowRight, true));
    for (const bool down : {false, true}) {
        add(down ? "button-zoom-down" : "button-zoom", 44, 44, [down](QPainter& p, double w, double h) {
            roundRect(p, QRectF(0, 0, w, h), 6, down ? BLUE_DOWN : withAlpha(Qt::black, 120));
            // The lens centre (19, 19) is also the centre of the plus below; move all three
            // together. The plus spans 8 units within a lens of radius 9.
            magnifier(p, {19, 19}, 9, WHITE, 3);
            stroke(p, {{15, 19}, {23, 19}}, WHITE, 2);
            stroke(p, {{19, 15}, {19, 23}}, WHITE, 2);
        });
    }
    add("pickerlist-button-icon", 16, 10, [](QPainter& p, double w, double h) {
        arrowHead(p, {1, 1, w - 2, h - 2}, 1, GRAY);
    });
    add("callout-arrow-bottom-skin", 24, 12, [](QPainter& p, double w, double h) {
        arrowHead(p, {0, 0, w, h}, 1, BLUE_VELMO);
    });
    add("navigation-item-active", 112, 70, [](QPainter& p, double w, double h) {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(0x1A, 0x4E, 0x7A));
        g.setColorAt(1, QColor(0x0A, 0x3A, 0x62));
        p.fillRect(QRectF(0, 0, w, h), g);
        p.fillRect(QRectF(0, 0, w, 3), QColor(0x5F, 0x9F, 0xD6));
    });
    add("navigation-item-notepad-bubble-tail", 10, 8, [](QPainter& p, double w, double h) {
        // The same red as navigation-item-notepad-bubble, so the tail and the bubble join without
        // a visible seam.
        polygon(p, {{0, 0}, {w, 0}, {w * 0.3, h}}, RED);
    });
    const std::pair<const char*, int> videoButtons[] = {{"play", 0}, {"pause", 1}, {"close", 2}};
    for (const auto& [kind, glyph] : videoButtons) {
        // The pointer from qPrintable lives until the end of this statement, long enough because
        // add copies the name. Storing it in a variable would leave it dangling.
        add(qPrintable(QString("video-playback-%1").arg(kind)), 44, 44, videoButton(glyph, false));
        add(qPrintable(QString("video-playback-%1-down").arg(kind)), 44, 44, videoButton(glyph, true));
    }
    add("video-playback-slider-thumb", 24, 24, [](QPainter& p, double w, double h) {
        circle(p, {w / 2, h / 2}, w / 2 - 2, WHITE, BORDER, 1);
        circle(p, {w / 2, h / 2}, w * 0.15, BLUE);
    });
    add("template-market-background", 1024, 768, [](QPainter& p, double w, double h) {
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor(0x0D, 0x3F, 0x68));
        g.setColorAt(1, BLUE_VELMO);
        p.fillRect(QRectF(0, 0, w, h), g);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            // Circles rise to the right while growing and brightening: i = 0 has radius 120 and
            // alpha 10, i = 4 has radius 240 and alpha 22. Neighbours overlap, and their faint
            // whites add up there.
            p.setBrush(QColor(255, 255, 255, 10 + i * 3));
            p.drawEllipse(QPointF(w * (0.15 + 0.18 * i), h * (0.8 - 0.12 * i)), 120.0 + 30 * i, 120.0 + 30 * i);
        }
    });
    add("template-market-image-selection-box", 200, 140,
        [](QPainter& p, double w, double h) { roundRect(p, QRectF(0, 0, w, h), 6, WHITE, BORDER, 2); });
    add("template-market-image-selection-box-overlay", 200, 140,
        [](QPainter& p, double w, double h) { roundRect(p, QRectF(0, 0, w, h), 6, withAlpha(BLUE, 60), BLUE, 4); });
    add("template-market-button-show-all-icon", 24, 24, [](QPainter& p, double w, double h) {
        // i % 2 is the column and i / 2, an integer division, the row: i = 3 lands at (13, 13).
        // Tiles of 8 at a step of 10 leave gaps of 2.
        for (int i = 0; i < 4; ++i) roundRect(p, QRectF(3 + (i % 2) * 10, 3 + (i / 2) * 10, 8, 8), 1.5, WHITE);
    });
    add("template-market-image-flag-fallback", 60, 40, [](QPainter& p, double w, double h) {
        p.fillRect(QRectF(0, 0, w, h), QColor(0xDD, 0xDD, 0xDD));
        p.fillRect(QRectF(0, h / 3, w, h / 3), QColor(0xC4, 0xC4, 0xC4));
        p.setPen(QPen(GRAY, 1));
        p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    });
    add("button-arrow-right-small-icon", 12, 12,
        [](QPainter& p, double w, double h) { chevron(p, QRectF(3.5, 2, 5, 8), true, WHITE, 2); });

    // Nine-slice skins: corners and edges outside the centre rectangle.
    add("button-blue", 48, 48, body(BLUE, QColor(0x0C, 0x3A, 0x60), 4, 6));
    add("button-blue-down", 48, 48, body(BLUE_DOWN, QColor(0x00, 0x1C, 0x36), 4, 6));
    add("button-blue-small", 34, 34, body(BLUE, QColor(0x0C, 0x3A, 0x60), 3, 5));
    add("button-red", 48, 48, body(RED, QColor(0x96, 0x1C, 0x14), 4, 6));
    add("button-red-down", 48, 48, body(RED_DOWN, QColor(0x6E, 0x12, 0x0C), 4, 6));
    add("button-red-small", 34, 34, body(RED, QColor(0x96, 0x1C, 0x14), 3, 5));
    add("button-white", 38, 38, whiteBody(WHITE));
    add("button-white-down", 38, 38, whiteBody(QColor(0xE6, 0xE6, 0xE6)));
    add("navigation-item-notepad-bubble", 33, 23,
        [](QPainter& p, double w, double h) { roundRect(p, QRectF(0, 0, w, h), 3, RED); });
    add("navigation-layer-button-skin", 3, 60, [](QPainter& p, double w, double h) {
        // Every column is the same, so the skin can be stretched in width without a visible
        // change; the light line is the lowest unit of the height.
        p.fillRect(QRectF(0, 0, w, h), QColor(0x0E, 0x3B, 0x60));
        p.fillRect(QRectF(0, h - 1, w, 1), QColor(0x2B, 0x5B, 0x84));
    });
    add("pickerlist-item-down", 50, 50, [](QPainter& p, double w, double h) {
        p.fillRect(QRectF(0, 0, w, h), QColor(0xD8, 0xE4, 0xEE));
        p.setPen(QPen(QColor(0x9D, 0xB9, 0xD1), 1));
        p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    });
    add("product-search-tile-background", 140, 157, [](QPainter& p, double w, double h) {
        p.fillRect(QRectF(0, 0, w, h), WHITE);
        p.setPen(QPen(BORDER, 1));
        p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    });
    add("progressbar-background-skin", 19, 18, [](QPainter& p, double w, double h) {
        roundRect(p, QRectF(0, 0, w, h), 5, QColor(0xE4, 0xE4, 0xE4), BORDER, 1);
    });
    add("progressbar-fill-skin", 14, 14,
        [](QPainter& p, double w, double h) { roundRect(p, QRectF(0, 0, w, h), 4, BLUE); });
    add("textinput-white", 44, 44,
        [](QPainter& p, double w, double h) { roundRect(p, QRectF(0, 0, w, h), 4, WHITE, BORDER, 1); });

    // Three-slice skins.
    add("button-back", 36, 40, [](QPainter& p, double w, double h) {
        // The point on the left (the first region), the body after it.
        QPainterPath path;
        // The point runs from x = 1 to x = 11, so the first slice must be at least that wide or
        // the slope would be stretched. The right corners are rounded over 3 units, and the shape
        // stays between y = 4 and y = h - 4.
        path.moveTo(1, h / 2);
        path.lineTo(11, 4);
        path.lineTo(w - 4, 4);
        path.quadTo(w - 1, 4, w - 1, 7);
        path.lineTo(w - 1, h - 7);
        path.quadTo(w - 1, h - 4, w - 4, h - 4);
        path.lineTo(11, h - 4);
        path.closeSubpath();
        p.setPen(QPen(QColor(0xA8, 0xA8, 0xA8), 1));
        p.setBrush(QColor(0xE8, 0xE8, 0xE8));
        p.drawPath(path);
    });
    add("vertical-scroll-bar-thumb", 6, 24,
        [](QPainter& p, double w, double h) { roundRect(p, QRectF(0, 0, w, h), 3, withAlpha(Qt::black, 110)); });
    add("horizontal-scroll-bar-thumb", 24, 6,
        [](QPainter& p, double w, double h) { roundRect(p, QRectF(0, 0, w, h), 3, withAlpha(Qt::black, 110)); });
    add("navigation-shadow", 4, 10, shadow(90));
    // The one picture sent to Folder::Fixed: writeFolders() saves it once, at factor 1, with no
    // double-size version.
    add(
        "gradient-gray", 4, 100,
        [](QPainter& p, double w, double h) {
            QLinearGradient g(0, 0, 0, h);
            g.setColorAt(0, WHITE);
            g.setColorAt(1, QColor(0xE2, 0xE2, 0xE2));
            p.fillRect(QRectF(0, 0, w, h), g);
        },
        Folder::Fixed);
    return out;
}

// Twelve frames of a spinner whose bright spoke turns clockwise.
void addLoader(std::vector<Picture>& out)
{
    constexpr int frames = 12;
    for (int f = 0; f < frames; ++f) {
        // Two digits with a leading zero give loader_00 to loader_11, so sorting by name keeps the
        // frames in order.
        out.push_back({QString("loader_%1").arg(f, 2, 10, QChar('0')), 48, 48, Folder::Definition,
                       [f](QPainter& p, double w, double h) {
                           const QPointF c(w / 2, h / 2);
                           for (int i = 0; i < frames; ++i) {
                               // How many steps ago the bright spoke was at i. Adding frames keeps
                               // the value from going negative, as % would keep the sign: for f =
                               // 0 and i = 11 it is (0 - 11 + 12) % 12 = 1, the spoke just behind
                               // the bright one.
                               const int age = (f - i + frames) % frames;
                               // Subtracting a quarter turn puts spoke 0 at the top. y grows
                               // downwards, so a growing angle turns clockwise and spoke 3 points
                               // right.
                               const double a = 2 * M_PI * i / frames - M_PI / 2;
                               const QPointF dir(std::cos(a), std::sin(a));
                               // Opacity falls by 18 per step, from 255 at age 0 to 57 at age 11,
                               // so the oldest spoke is still faintly visible.
                               stroke(p, {c + dir * 10.0, c + dir * 20.0}, withAlpha(BLUE, 255 - age * 18), 4);
                           }
                       }});
    }
}

// Adds the keyboard's background and three skins for each stem listed in the theme names. family
// is used just for keys without a glyph.
void addKeyboard(std::vector<Picture>& out, const QString& family)
{
    out.push_back({QString::fromLatin1(screen::theme::names::KEYBOARD_BACKGROUND.data()), 1024, 512, Folder::Definition,
                   [](QPainter& p, double w, double h) {
                       QLinearGradient g(0, 0, 0, h);
                       g.setColorAt(0, QColor(0x26, 0x26, 0x26));
                       g.setColorAt(1, QColor(0x14, 0x14, 0x14));
                       p.fillRect(QRectF(0, 0, w, h), g);
                   }});
    using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;
    // Stems found here get a drawn symbol; the others fall back to a text label. A key must match
    // its stem exactly, or the symbol is silently replaced by text.
    const std::map<QString, Glyph> glyphs = {
        {"btn-LEFT",
         [](QPainter& p, const QRectF& r, const QColor& c) { arrowHead(p, r.adjusted(6, 2, -6, -2), 2, c); }},
        {"btn-RIGHT",
         [](QPainter& p, const QRectF& r, const QColor& c) { arrowHead(p, r.adjusted(6, 2, -6, -2), 0, c); }},
        {"btn-CLOSE",
         [](QPainter& p, const QRectF& r, const QColor& c) {
             // A chevron pointing down: the keyboard goes away.
             stroke(
                 p,
                 {r.topLeft() + QPointF(2, 6), QPointF(r.center().x(), r.bottom() - 4), r.topRight() + QPointF(-2, 6)},
                 c, 3.5);
         }},
        {"btn-DEL",
         [](QPainter& p, const QRectF& r, const QColor& c) {
             // The tip reaches 4 units left of the glyph box, which the 200-wide key has room for.
             // The body starts 8 units in from the left, so the cross below is shifted 3 right to
             // sit in it.
             polygon(p,
                     {r.topLeft() + QPointF(8, 0), r.topRight(), r.bottomRight(), r.bottomLeft() + QPointF(8, 0),
                      QPointF(r.left() - 4, r.center().y())},
                     c);
             cross(p, r.center() + QPointF(3, 0), 10, KEY, 2.5);
         }},
    };
    for (const auto& stem : screen::theme::names::keyboardKeyStems()) {
        const QString s = QString::fromStdString(stem);
        const bool wide = s == "btn-CLOSE" || s == "btn-OK" || s == "btn-DEL";
        // Takes the text after the first hyphen, so "btn-OK" gives "OK". Without a hyphen indexOf
        // returns -1 and the whole stem becomes the label.
        QString label = s.mid(s.indexOf('-') + 1);
        if (label == "HYPHEN") label = "-";
        // An empty Glyph converts to false, which is how keySkin knows to draw the label.
        const Glyph glyph = glyphs.count(s) ? glyphs.at(s) : Glyph{};
        const char* suffixes[] = {"-skin", "-skin-down", "-skin-disabled"};
        for (int state = 0; state < 3; ++state) {
            out.push_back(
                {s + suffixes[state], wide ? 200 : 80, 80, Folder::Definition, keySkin(label, glyph, state, family)});
        }
    }
}

// Draws the picture at its logical size times factor. The shapes are painted anew under a scaled
// painter, not resampled, so a 30 by 30 icon at factor 2 is a sharp 60 by 60 image.
QImage render(const Picture& picture, double factor)
{
    const int w = int(std::lround(picture.width * factor)), h = int(std::lround(picture.height * factor));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and many pictures leave parts unpainted, so it must be
    // cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(factor, factor);
    // Passes the logical size, not w and h: the painter is already scaled, and pixel sizes would
    // apply the factor twice.
    picture.draw(p, picture.width, picture.height);
    // The painter has to let go of the image before it is returned.
    p.end();
    return image;
}

} // namespace

// Names must be unique across the three groups, since each becomes a file name and a later picture
// would overwrite an earlier one in the same folder.
std::vector<Picture> pictures(const QString& glyphFamily)
{
    std::vector<Picture> all = namedPictures();
    addLoader(all);
    addKeyboard(all, glyphFamily);
    return all;
}

// Stops at the first failure, returning false with the reason in error if that is not null. Files
// written before then stay in place, so a failed run leaves a partial set. On success error is not
// touched.
bool writeFolders(const QString& root, const std::vector<Picture>& all, QString* error)
{
    const QString base = QDir(root).filePath("assets/theme/velmo");
    // Deletes the whole theme folder under root, including files put there by hand, so pictures
    // that were renamed or dropped do not linger. It must run before the folders are made.
    QDir(base).removeRecursively();
    for (const char* folder : {"sd", "hd", "scale", "fixed"}) {
        if (!QDir().mkpath(QDir(base).filePath(folder))) {
            if (error) *error = "cannot make " + QDir(base).filePath(folder);
            return false;
        }
    }
    auto save = [&](const QImage& image, const QString& path) {
        QFile file(path);
        // The format is given explicitly because an open device, unlike a file name, has no suffix
        // to derive it from. The file closes when it goes out of scope.
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG")) {
            if (error) *error = "cannot write " + path;
            return false;
        }
        return true;
    };
    for (const Picture& picture : all) {
        const QString file = picture.name + ".png";
        // Fixed pictures go to one folder at factor 1 and skip the rest of the loop; the others
        // are written under the same name to sd at factor 1 and hd at factor 2.
        if (picture.folder == Folder::Fixed) {
            if (!save(render(picture, 1), QDir(base).filePath("fixed/" + file))) return false;
            continue;
        }
        if (!save(render(picture, 1), QDir(base).filePath("sd/" + file))) return false;
        if (!save(render(picture, 2), QDir(base).filePath("hd/" + file))) return false;
    }
    return true;
}

} // namespace themeartwork
