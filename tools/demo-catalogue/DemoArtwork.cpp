/*
 * Draws small pictures with QPainter and returns them as PNG bytes. drawArtwork() prepares a
 * transparent image, hands the painter to the routine for the wanted kind, or draws there and
 * then, and passes the finished image to encode(); drawFlag() takes the same way with plain
 * rectangles. Shapes are placed by fractions of width and height, so one seed gives the same motif
 * at different sizes. No state is kept between calls, and the seed is the only source of
 * variation.
 */
#include "demo-catalogue/DemoArtwork.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

namespace democatalogue {

namespace {

// Colours picked by the seed, so neighbouring pictures differ.
QColor tone(std::uint32_t seed, int k, int saturation, int value)
{
    // Seeds one apart lie 47 degrees apart in hue, and k picks further tones for the same picture:
    // seed 1 gives 47 for k 0 and 130 for k 1. The unsigned sum may wrap for large seeds without
    // harm.
    const int hue = static_cast<int>((seed * 47u + static_cast<std::uint32_t>(k) * 83u) % 360u);
    return QColor::fromHsv(hue, saturation, value);
}

std::string encode(QImage image)
{
    // The PNG's density would otherwise follow the screen of the process.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save throws, so no caller gets empty or partial bytes as a picture.
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("cannot encode a PNG picture");
    return bytes.toStdString();
}

void photo(QPainter& p, int w, int h, std::uint32_t seed)
{
    QLinearGradient wall(0, 0, 0, h);
    wall.setColorAt(0, tone(seed, 0, 30, 240));
    wall.setColorAt(1, tone(seed, 0, 50, 200));
    p.fillRect(0, 0, w, h, wall);
    // The floor takes the rest of the height, so integer rounding leaves no bare row: of 171 rows
    // the floor starts at 119 and is 52 high.
    p.fillRect(0, h * 7 / 10, w, h - h * 7 / 10, tone(seed, 1, 60, 150));
    // The window and its light.
    const int wx = w * static_cast<int>(1 + seed % 5) / 9;
    // The window starts at one to five ninths of the width and is a quarter wide, so it ends at
    // about 0.81 at most and stays inside the picture.
    p.fillRect(wx, h / 8, w / 4, h / 2, QColor(235, 245, 255));
    p.setPen(QPen(QColor(255, 255, 255), qMax(1, w / 200)));
    p.drawLine(wx + w / 8, h / 8, wx + w / 8, h / 8 + h / 2);
    // The basin and its tap.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(w * 0.55, h * 0.55, w * 0.3, h * 0.12), h * 0.03, h * 0.03);
    p.setBrush(tone(seed, 2, 20, 120));
    // The tap is centred on 0.70, the middle of the basin, and ends at 0.55 where the basin
    // begins.
    p.drawRect(QRectF(w * 0.69, h * 0.45, w * 0.02, h * 0.1));
    p.drawRect(QRectF(w * 0.66, h * 0.45, w * 0.06, h * 0.02));
}

void symbol(QPainter& p, int w, int h, std::uint32_t seed, QColor colour)
{
    p.setPen(QPen(colour, qMax(1.0, w / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF r(w * 0.2, h * 0.2, w * 0.6, h * 0.6);
    // Only the remainder by 6 counts, so seeds 5 and 11 both give the star.
    switch (seed % 6) {
    case 0: p.drawEllipse(r); break;
    case 1: p.drawRect(r); break;
    case 2: {
        QPainterPath roof;
        roof.moveTo(r.left(), r.center().y());
        roof.lineTo(r.center().x(), r.top());
        roof.lineTo(r.right(), r.center().y());
        roof.lineTo(r.right(), r.bottom());
        roof.lineTo(r.left(), r.bottom());
        roof.closeSubpath();
        p.drawPath(roof);
        break;
    }
    case 3:
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(r.left(), r.top() + i * r.height() / 2), QPointF(r.right(), r.top() + i * r.height() / 2));
        break;
    case 4:
        p.drawEllipse(QRectF(r.left(), r.top(), r.width() * 0.6, r.height() * 0.6));
        // The handle starts just inside the circle, whose rim crosses the diagonal at about 0.51.
        p.drawLine(QPointF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.5), r.bottomRight());
        break;
    default: {
        QPainterPath star;
        // Ten points, 36 degrees apart from the top, alternate between the outer and the inner
        // radius, which makes five spikes.
        for (int i = 0; i < 10; ++i) {
            const double a = 3.14159265358979 * i / 5 - 3.14159265358979 / 2;
            const double rad = i % 2 ? r.width() * 0.2 : r.width() * 0.5;
            const QPointF pt(r.center().x() + rad * std::cos(a), r.center().y() + rad * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
    }
    }
}

void drawing(QPainter& p, int w, int h, std::uint32_t seed, bool dimensions)
{
    p.fillRect(0, 0, w, h, Qt::white);
    p.setPen(QPen(Qt::black, qMax(1, w / 160)));
    p.setBrush(Qt::NoBrush);
    // A spout of 0.25 to 0.40 of the width. It is anchored at its right end, 0.52, so seed 3 puts
    // its left end at 0.12.
    const double spout = 0.25 + (seed % 4) * 0.05;
    p.drawRect(QRectF(w * 0.4, h * 0.4, w * 0.12, h * 0.45));
    p.drawRect(QRectF(w * (0.52 - spout), h * 0.4, w * spout, h * 0.06));
    p.drawRect(QRectF(w * 0.38, h * 0.3, w * 0.16, h * 0.1));
    p.drawLine(QPointF(w * 0.2, h * 0.85), QPointF(w * 0.8, h * 0.85));
    if (dimensions) {
        p.setPen(QPen(Qt::darkGray, qMax(1, w / 240), Qt::DashLine));
        p.drawLine(QPointF(w * (0.52 - spout), h * 0.2), QPointF(w * 0.52, h * 0.2));
        p.drawLine(QPointF(w * 0.7, h * 0.3), QPointF(w * 0.7, h * 0.85));
    }
}

} // namespace

std::string drawArtwork(Artwork kind, int width, int height, std::uint32_t seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the icons leave most of theirs unpainted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case Artwork::Photo: photo(p, width, height, seed); break;
    case Artwork::Icon: symbol(p, width, height, seed, QColor(229, 234, 237)); break;
    case Artwork::IconActive: symbol(p, width, height, seed, QColor(0, 152, 212)); break;
    case Artwork::Drawing: drawing(p, width, height, seed, seed % 2 == 1); break;
    case Artwork::Exploded: {
        p.fillRect(0, 0, width, height, Qt::white);
        p.setPen(QPen(Qt::black, qMax(1, width / 160)));
        const int parts = 3 + static_cast<int>(seed % 4);
        for (int i = 0; i < parts; ++i) {
            // Parts start 0.8 / parts apart and are 0.6 / parts high, which leaves the gap between
            // them. With three parts they start at 0.1, 0.37 and 0.63, each 0.2 high.
            const double y = height * (0.1 + 0.8 * i / parts);
            p.drawRect(QRectF(width * 0.35, y, width * 0.3, height * 0.6 / parts));
            p.drawLine(QPointF(width * 0.65, y), QPointF(width * 0.8, y));
            p.drawEllipse(QPointF(width * 0.84, y), width * 0.03, width * 0.03);
        }
        break;
    }
    case Artwork::Chart: {
        p.fillRect(0, 0, width, height, Qt::white);
        p.setPen(QPen(QColor(200, 200, 200), 1));
        for (int i = 1; i < 10; ++i) {
            p.drawLine(width * i / 10, 0, width * i / 10, height);
            p.drawLine(0, height * i / 10, width, height * i / 10);
        }
        p.setPen(QPen(QColor(0, 152, 212), qMax(2, width / 100)));
        QPainterPath curve;
        curve.moveTo(width * 0.05, height * 0.9);
        curve.cubicTo(width * 0.3, height * (0.2 + (seed % 3) * 0.1), width * 0.6, height * 0.15, width * 0.95, height * 0.1);
        p.drawPath(curve);
        break;
    }
    }
    // Painting has to end before the image is copied and encoded.
    p.end();
    return encode(image);
}

std::string drawFlag(int width, int height, std::uint32_t first, std::uint32_t second, std::uint32_t third, bool cross)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    if (cross) {
        p.fillRect(0, 0, width, height, QColor::fromRgb(first));
        p.fillRect(width * 2 / 5, height / 6, width / 5, height * 2 / 3, QColor::fromRgb(second));
        p.fillRect(width / 5, height * 2 / 5, width * 3 / 5, height / 5, QColor::fromRgb(second));
    } else {
        p.fillRect(0, 0, width, height / 3, QColor::fromRgb(first));
        p.fillRect(0, height / 3, width, height / 3, QColor::fromRgb(second));
        // The last stripe takes the rounding rest: a height of 40 splits into 13, 13 and 14.
        p.fillRect(0, height * 2 / 3, width, height - height * 2 / 3, QColor::fromRgb(third));
    }
    p.end();
    return encode(image);
}

} // namespace democatalogue
