#include "quenlo/loader/ImageDecoder.h"

#include "quenlo/errors/ErrorConstants.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <QThreadPool>

namespace quenlo::loader {

using errors::ErrorConstants;

ImageDecoder::ImageDecoder() = default;

ImageDecoder::~ImageDecoder() = default;

bool ImageDecoder::start(QByteArray bytes)
{
    cancel();
    {
        // The format is told from the first bytes; what the decoder does not
        // know is refused here, before any work is handed out.
        QBuffer probe(&bytes);
        probe.open(QIODevice::ReadOnly);
        QImageReader reader(&probe);
        if (bytes.isEmpty() || !reader.canRead()) return false;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;

    _job = ++_lastJob;
    // The worker touches only the bytes it was given. Its outcome comes back
    // as a queued call on the UI thread, and is dropped there when the
    // decoder is gone, disposed or waiting for another job by then. The
    // application waits for the pool's jobs before it goes.
    QThreadPool::globalInstance()->start(
        [app, life = lifeline(), self = this, job = _job, bytes = std::move(bytes)]() mutable {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            QImage image;
            std::string error;
            if (!reader.read(&image)) {
                error = ErrorConstants::NET_COMMUNICATION;
                image = QImage();
            } else if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
                error = ErrorConstants::NET_UNEXPECTED_DATA;
            }
            buffer.close();
            bytes.clear();
            QMetaObject::invokeMethod(
                app,
                [life, self, job, image = std::move(image), error = std::move(error)] {
                    auto pin = life.pin();
                    if (pin) self->onDecoded(job, image, error);
                },
                Qt::QueuedConnection);
        });
    return true;
}

bool ImageDecoder::isDecoding() const
{
    return _job != 0;
}

void ImageDecoder::cancel()
{
    _job = 0;
}

void ImageDecoder::onDecoded(std::uint64_t job, const QImage& image, const std::string& error)
{
    if (job == 0 || job != _job) return;
    _job = 0;
    if (!error.empty()) {
        dispatchEventWith(EVENT_ERROR, false, error);
    } else {
        dispatchEventWith(EVENT_COMPLETE, false, image);
    }
}

void ImageDecoder::dispose()
{
    cancel();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader
