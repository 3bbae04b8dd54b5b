#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// Picture files for the tests of the decoders and the loaders over them.
namespace testsupport {

// A PNG of one colour: half-transparent green, or opaque green without an
// alpha channel.
inline std::string filledPng(int w, int h, bool alpha = true)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? qRgba(10, 200, 30, 128) : qRgb(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A well-formed bitmap header announcing 50000 x 50000 pixels: the decoder
// refuses to allocate that much.
inline std::string hugeBmpHeader()
{
    std::string s = "BM";
    auto putLe = [&s](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    putLe(54 + 64, 4);
    putLe(0, 4);
    putLe(54, 4);
    putLe(40, 4);
    putLe(50000, 4);
    putLe(50000, 4);
    putLe(1, 2);
    putLe(32, 2);
    for (int i = 0; i < 6; ++i) putLe(0, 4);
    s.append(64, '\x7f');
    return s;
}

// tests/data/pictures/exif-rotated.jpg: a JPEG stored 64 x 32 pixels in four
// 32 x 16 quarters (red top left, green top right, blue bottom left, white
// bottom right) whose EXIF orientation says "turn a quarter clockwise to
// show". Shown upright it is 32 x 64: blue top left, red top right, white
// bottom left, green bottom right. A decoder that ignores the orientation
// gives 64 x 32; one that turns the wrong way swaps the colours.
//
// Only in test programs: it needs their KOL_TEST_DATA_DIR.
inline std::string rotatedPicturePath()
{
    const char* root = std::getenv("KOL_TEST_DATA");
    return std::string(root && *root ? root : KOL_TEST_DATA_DIR) + "/pictures/exif-rotated.jpg";
}

// Whether `image` shows that picture upright, at its size; the colours are
// compared in the middle of each quarter, with room for the JPEG's loss.
inline ::testing::AssertionResult showsRotatedPictureUpright(const QImage& image)
{
    if (image.isNull()) return ::testing::AssertionFailure() << "no image";
    if (image.width() != 32 || image.height() != 64)
        return ::testing::AssertionFailure() << "size " << image.width() << " x " << image.height() << ", not 32 x 64";
    struct Spot {
        int x, y;
        QColor want;
        const char* where;
    };
    const Spot spots[] = {{8, 16, Qt::blue, "top left"},
                          {24, 16, Qt::red, "top right"},
                          {8, 48, Qt::white, "bottom left"},
                          {24, 48, Qt::green, "bottom right"}};
    for (const Spot& s : spots) {
        const QColor got = image.pixelColor(s.x, s.y);
        const bool near = std::abs(got.red() - s.want.red()) <= 8 && std::abs(got.green() - s.want.green()) <= 8
            && std::abs(got.blue() - s.want.blue()) <= 8 && got.alpha() == 255;
        if (!near)
            return ::testing::AssertionFailure() << s.where << " is " << got.name().toStdString() << ", not "
                                                 << s.want.name().toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
