// The one picture decoder, on real files in a temporary folder and on bytes.
#include "platform/display/ImageDecoding.h"

#include "platform/core/Disposable.h"
#include "platform/core/WorkerPool.h"
#include "support/EventLoop.h"
#include "support/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform::display;

namespace {

QByteArray pngBytes(int w, int h, bool alpha)
{
    return QByteArray::fromStdString(testsupport::filledPng(w, h, alpha));
}

// A failed open is recorded, but the function goes on and returns no bytes: ASSERT cannot be used
// in a function that returns a value.
QByteArray readAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return f.readAll();
}

// Lets a failed comparison print a name instead of a number. There is no default label, so a
// compiler can warn when a new enumerator is not handled here.
const char* nameOf(DecodeFailure f)
{
    switch (f) {
    case DecodeFailure::None: return "None";
    case DecodeFailure::Unreadable: return "Unreadable";
    case DecodeFailure::UnknownFormat: return "UnknownFormat";
    case DecodeFailure::BadData: return "BadData";
    }
    return "?";
}

class ImageDecodingTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    // Returns the full path, so a case in a table can create its file in place. The file is
    // closed, and its bytes flushed, when f goes out of scope, before the caller uses the path.
    std::string write(const std::string& name, const QByteArray& bytes)
    {
        QFile f(QString::fromStdString(path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }

    QTemporaryDir dir;
};

// The least that has a lifeline to hand to an asynchronous decode.
struct Owner : platform::Disposable {};

} // namespace

TEST_F(ImageDecodingTest, TheOrientationIsAppliedFromFileAndFromBytes)
{
    const DecodedImage fromFile = decodeImageFile(testsupport::rotatedPicturePath());
    ASSERT_TRUE(fromFile.ok()) << fromFile.message;
    EXPECT_TRUE(testsupport::showsRotatedPictureUpright(fromFile.image));
    // A JPEG has no alpha channel, so the opaque format is expected.
    EXPECT_EQ(fromFile.image.format(), QImage::Format_RGB32);

    const DecodedImage fromBytes = decodeImage(readAll(testsupport::rotatedPicturePath()));
    ASSERT_TRUE(fromBytes.ok()) << fromBytes.message;
    // Compares the pixels, so both ways in must lead to the same picture.
    EXPECT_EQ(fromBytes.image, fromFile.image);
}

TEST_F(ImageDecodingTest, PixelFormatsAndFailures)
{
    const QByteArray png = pngBytes(3, 2, true);
    // A header that announces a huge picture; the decoder must refuse the size instead of trying
    // to allocate it.
    const QByteArray huge = QByteArray::fromStdString(testsupport::hugeBmpHeader());
    const QByteArray jpeg = readAll(testsupport::rotatedPicturePath());
    QDir().mkpath(dir.filePath("folder"));
    struct Case {
        const char* what;
        std::optional<QByteArray> bytes; // none: the file path alone
        std::string file;
        DecodeFailure failure;
        // Left at Invalid for the failing cases, where it is not compared.
        QImage::Format format = QImage::Format_Invalid;
    };
    // Building the table also writes the files, so they are all there before the first decode. The
    // "cut short" case keeps 40 bytes of a PNG: the signature and header chunk take 33, so the
    // format is recognised but the pixels are missing. That makes it BadData, whereas empty input
    // has no recognisable format at all.
    const std::vector<Case> cases = {
        {"picture with alpha", png, write("alpha.png", png), DecodeFailure::None, QImage::Format_ARGB32_Premultiplied},
        {"opaque picture", pngBytes(5, 4, false), write("opaque.png", pngBytes(5, 4, false)), DecodeFailure::None,
         QImage::Format_RGB32},
        // The content tells the format, not the name.
        {"JPEG named .png", jpeg, write("photo.png", jpeg), DecodeFailure::None, QImage::Format_RGB32},
        {"PNG named .txt", png, write("picture.txt", png), DecodeFailure::None, QImage::Format_ARGB32_Premultiplied},
        {"not a picture", QByteArray("no picture at all"), write("words.png", "no picture at all"),
         DecodeFailure::UnknownFormat},
        {"nothing", QByteArray(), write("empty.png", QByteArray()), DecodeFailure::UnknownFormat},
        {"cut short", png.left(40), write("cut.png", png.left(40)), DecodeFailure::BadData},
        {"size refused", huge, write("huge.bmp", huge), DecodeFailure::BadData},
        {"missing file", std::nullopt, path("none.png"), DecodeFailure::Unreadable},
        {"folder", std::nullopt, path("folder"), DecodeFailure::Unreadable},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<const char*, DecodedImage>> results = {{"file", decodeImageFile(c.file)}};
        // A missing file or a folder has no bytes to pass, so those cases go through the file
        // function only.
        if (c.bytes) results.emplace_back("bytes", decodeImage(*c.bytes));
        for (const auto& [source, d] : results) {
            SCOPED_TRACE(std::string(c.what) + " from " + source);
            EXPECT_STREQ(nameOf(d.failure), nameOf(c.failure)) << d.message;
            EXPECT_EQ(d.ok(), c.failure == DecodeFailure::None);
            // Image and message exclude each other: success has a picture and no message, failure
            // a message and a null picture.
            EXPECT_EQ(d.image.isNull(), !d.ok());
            EXPECT_EQ(d.message.empty(), d.ok());
            if (d.ok()) {
                EXPECT_EQ(d.image.format(), c.format);
            }
        }
    }

    // Alpha comes out premultiplied.
    const DecodedImage alpha = decodeImage(png);
    ASSERT_TRUE(alpha.ok());
    // Half alpha scales the colour down: (10, 200, 30) at alpha 128 is stored as (5, 100, 15).
    EXPECT_EQ(alpha.image.pixel(0, 0), qPremultiply(qRgba(10, 200, 30, 128)));
}

TEST_F(ImageDecodingTest, AsynchronousDecodesArriveLaterOnTheUiThread)
{
    std::vector<DecodedImage> got;
    bool inCall = true;
    bool early = false;
    bool onUiThread = true;
    // Shared by all three decodes. It appends to `got` without a lock, which relies on the
    // callbacks running on the UI thread, as checked here.
    auto record = [&](DecodedImage d) {
        if (inCall) early = true;
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) onUiThread = false;
        got.push_back(std::move(d));
    };
    decodeImageFileAsync(testsupport::rotatedPicturePath(), record);
    decodeImageAsync(readAll(testsupport::rotatedPicturePath()), record);
    decodeImageAsync(QByteArray("no picture"), record);
    inCall = false;
    // Three results are awaited, since a failed decode must report back just like a successful
    // one.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return got.size() == 3; }));
    EXPECT_FALSE(early);
    EXPECT_TRUE(onUiThread);
    // Counts by kind and not by position, because the decodes may finish in any order.
    int upright = 0, unknown = 0;
    for (const auto& d : got) {
        if (d.ok() && testsupport::showsRotatedPictureUpright(d.image)) ++upright;
        if (d.failure == DecodeFailure::UnknownFormat) ++unknown;
    }
    EXPECT_EQ(upright, 2);
    EXPECT_EQ(unknown, 1);
}

TEST_F(ImageDecodingTest, NothingArrivesForAGoneOwnerOrACancelledDecode)
{
    int calls = 0;
    auto count = [&](DecodedImage) { ++calls; };

    auto disposed = std::make_shared<Owner>();
    decodeImageFileAsync(testsupport::rotatedPicturePath(), count, disposed->lifeline());
    // No events are pumped between the start and this call, so the result has not been delivered
    // yet, even if a worker is already done.
    disposed->dispose();
    auto destroyed = std::make_shared<Owner>();
    decodeImageFileAsync(testsupport::rotatedPicturePath(), count, destroyed->lifeline());
    // Goes without dispose(): destruction alone must also end the lifeline.
    destroyed.reset();

    // Already set when the decodes start, and they have no owner, so the flag alone must hold the
    // callback back.
    auto cancelled = std::make_shared<std::atomic<bool>>(true);
    decodeImageFileAsync(testsupport::rotatedPicturePath(), count, std::nullopt, cancelled);
    decodeImageAsync(readAll(testsupport::rotatedPicturePath()), count, std::nullopt, cancelled);

    // Waits for the workers before pumping, so that a result posted by mistake would be delivered
    // and counted.
    platform::WorkerPool::waitForAll();
    testsupport::pumpPending();
    EXPECT_EQ(calls, 0);

    // A live owner hears of its decode.
    auto live = std::make_shared<Owner>();
    decodeImageFileAsync(testsupport::rotatedPicturePath(), count, live->lifeline());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return calls == 1; }));
}
