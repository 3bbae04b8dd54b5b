/*
 * Decodes pictures from bytes or files into a pixel format ready for drawing, on the calling
 * thread or on a shared worker pool. Both sources meet in read(), which turns reader errors and
 * exceptions into a DecodedImage carrying a failure and a message. The asynchronous functions run
 * the synchronous ones inside a job, so both ways give the same results.
 */
#include "platform/display/ImageDecoding.h"

#include "platform/core/WorkerPool.h"

#include <QBuffer>
#include <QImageReader>
#include <QString>
#include <QThread>

#include <exception>
#include <utility>

namespace platform::display {

namespace {

// The workers every asynchronous decode shares.
WorkerPool& decoders()
{
    // Built on the first asynchronous decode, and only once even when several threads arrive
    // together.
    static WorkerPool pool(QThread::idealThreadCount());
    return pool;
}

DecodedImage failed(DecodeFailure failure, std::string message)
{
    DecodedImage out;
    out.failure = failure;
    out.message = std::move(message);
    return out;
}

DecodeFailure failureOf(QImageReader::ImageReaderError error)
{
    switch (error) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError:
        return DecodeFailure::Unreadable;
    case QImageReader::UnsupportedFormatError:
        return DecodeFailure::UnknownFormat;
    // Also takes the reader's unknown error, so a null image without a stated cause counts as bad
    // data.
    default:
        return DecodeFailure::BadData;
    }
}

DecodedImage read(QImageReader& reader)
{
    // Both settings take effect only before the reader has looked at the content.
    reader.setDecideFormatFromContent(true);
    // Applies the orientation stored with the picture, so one stored as 400x300 with a quarter
    // turn comes out as 300x400.
    reader.setAutoTransform(true);
    try {
        QImage image;
        if (!reader.read(&image) || image.isNull()) {
            const QImageReader::ImageReaderError error = reader.error();
            std::string message = reader.errorString().toStdString();
            if (message.empty()) message = "No picture";
            return failed(failureOf(error), std::move(message));
        }
        if (image.width() <= 0 || image.height() <= 0) return failed(DecodeFailure::BadData, "An empty picture");
        // The conversion may need new memory and leaves a null image when it gets none, hence the
        // second null check.
        image = drawableFormat(std::move(image));
        if (image.isNull()) return failed(DecodeFailure::BadData, "The picture could not be converted");
        DecodedImage out;
        out.image = std::move(image);
        return out;
    } catch (const std::exception& e) {
        return failed(DecodeFailure::BadData, e.what());
    } catch (...) {
        return failed(DecodeFailure::BadData, "The decoder failed");
    }
}

template <class Decode>
void decodeOnWorker(Decode decode, DecodeDone done, std::optional<Disposable::Lifeline> owner, DecodeCancel cancel)
{
    // Copied before `done` is moved into the success callback below, since either callback may be
    // the one to run.
    DecodeDone onFailure = done;
    decoders().run(
        [decode = std::move(decode), cancel = std::move(cancel)]() mutable -> std::optional<DecodedImage> {
            // Looked at once, before the work begins: setting the flag later does not stop a
            // running decode. A null `cancel` means the job cannot be cancelled.
            if (cancel && cancel->load()) return std::nullopt;
            return decode();
        },
        [done = std::move(done)](std::optional<DecodedImage> result) {
            // A job cancelled in time has no result, so `done` is not called at all, not even with
            // a failure.
            if (result) done(std::move(*result));
        },
        std::move(owner),
        // Should the decode fail in an unforeseen way, the receiver still hears of it.
        [onFailure = std::move(onFailure)](std::exception_ptr) {
            onFailure(failed(DecodeFailure::BadData, "The decoder failed"));
        });
}

} // namespace

QImage drawableFormat(QImage image)
{
    if (image.isNull()) return image;
    // Goes by the alpha channel, not by the pixels' actual opacity: a fully opaque picture stored
    // as ARGB32 still becomes premultiplied ARGB32.
    const QImage::Format want =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != want) image.convertTo(want);
    return image;
}

DecodedImage decodeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return failed(DecodeFailure::UnknownFormat, "No bytes to decode");
    QBuffer buffer;
    // The data must be set before the buffer is opened. The reader only points to the buffer,
    // which is declared first and so outlives it.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader);
}

DecodedImage decodeImageFile(const std::string& path)
{
    // The file is opened during the read, so a missing one comes back as a failure from read().
    QImageReader reader(QString::fromStdString(path));
    return read(reader);
}

void decodeImageAsync(QByteArray bytes, DecodeDone done, std::optional<Disposable::Lifeline> owner, DecodeCancel cancel)
{
    // The job owns the bytes, as it may run after this call has returned.
    decodeOnWorker([bytes = std::move(bytes)] { return decodeImage(bytes); }, std::move(done), std::move(owner),
                   std::move(cancel));
}

void decodeImageFileAsync(std::string path, DecodeDone done, std::optional<Disposable::Lifeline> owner,
                          DecodeCancel cancel)
{
    decodeOnWorker([path = std::move(path)] { return decodeImageFile(path); }, std::move(done), std::move(owner),
                   std::move(cancel));
}

} // namespace platform::display
