/*
 * Runs one awaited decode at a time and ties each outcome to its request by a job number. start()
 * takes a new number, cancel() only forgets the current one, and onDecoded() lets an outcome
 * through when its number is still the current one.
 */
#include "quenlo/loader/ImageDecoder.h"

#include "quenlo/errors/ErrorConstants.h"

#include "platform/display/ImageDecoding.h"

#include <QImage>

#include <stdexcept>

namespace quenlo::loader {

using errors::ErrorConstants;
using platform::display::DecodedImage;
using platform::display::DecodeFailure;

ImageDecoder::ImageDecoder() = default;

ImageDecoder::~ImageDecoder() = default;

bool ImageDecoder::start(QByteArray bytes)
{
    cancel();
    if (bytes.isEmpty()) return false;
    // Numbers are not reused: if job 1 is replaced by job 2, the late outcome of 1 fails the
    // comparison with 2 and is dropped.
    const std::uint64_t job = ++_lastJob;
    // The outcome is dropped when the decoder is gone, disposed or waiting
    // for another job by then.
    try {
        platform::display::decodeImageAsync(
            std::move(bytes), [this, job](DecodedImage decoded) { onDecoded(job, std::move(decoded)); }, lifeline());
    } catch (const std::logic_error&) {
        // No application object: nothing could ever take the result.
        return false;
    }
    _job = job;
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

void ImageDecoder::onDecoded(std::uint64_t job, DecodedImage decoded)
{
    if (job == 0 || job != _job) return;
    // Cleared before sending, so a listener sees isDecoding() false and may call start() from its
    // handler without the new job being wiped afterwards.
    _job = 0;
    switch (decoded.failure) {
    case DecodeFailure::None:
        dispatchEventWith(EVENT_COMPLETE, false, std::move(decoded.image));
        break;
    case DecodeFailure::UnknownFormat:
        dispatchEventWith(EVENT_ERROR, false, std::string(ErrorConstants::NET_UNEXPECTED_DATA));
        break;
    case DecodeFailure::Unreadable:
    case DecodeFailure::BadData:
        dispatchEventWith(EVENT_ERROR, false, std::string(ErrorConstants::NET_COMMUNICATION));
        break;
    }
}

void ImageDecoder::dispose()
{
    cancel();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader
