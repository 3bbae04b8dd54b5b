#include "quenlo/loader/advanced/AdvancedDownloader.h"

#include "quenlo/events/QuenloEvents.h"
#include "quenlo/loader/advanced/AdvancedFileWriter.h"
#include "quenlo/loader/advanced/AdvancedUrlStream.h"
#include "quenlo/loader/Listening.h"

#include <stdexcept>

namespace quenlo::loader::advanced {


using events::QuenloEvents;
using platform::Event;

AdvancedDownloader::AdvancedDownloader()
    : _fileWriter(std::make_shared<AdvancedFileWriter>()), _urlStream(std::make_shared<AdvancedUrlStream>())
{
}

AdvancedDownloader::~AdvancedDownloader()
{
    _writerOpenSubscriptions.clear();
    _writerSubscriptions.clear();
    _streamSubscriptions.clear();
    _closeSubscriptions.clear();
    _fileWriter->dispose();
    _urlStream->dispose();
}

void AdvancedDownloader::downloadToUrl(const platform::net::Request& request, const std::string& destination,
                                       std::optional<std::int64_t> expectedLength)
{
    if (destination.empty()) throw std::invalid_argument("Destination cannot be null");
    auto file = file::File::fromText(destination);
    if (!file) throw std::invalid_argument("Destination must be a file URL or an absolute path");
    downloadToFile(request, *file, expectedLength);
}

void AdvancedDownloader::downloadToFile(const platform::net::Request& request, const file::File& destination,
                                        std::optional<std::int64_t> expectedLength)
{
    if (destination.nativePath().empty()) throw std::invalid_argument("Destination cannot be null");
    if (_isRunning) throw std::logic_error("Download is currently running");
    _request = request;
    _destination = destination;
    _expectedLength = expectedLength;
    startRun();
}

void AdvancedDownloader::retry()
{
    if (_isRunning || !_request || !_destination) return;
    startRun();
}

void AdvancedDownloader::startRun()
{
    _streamProgress = {};
    _isRunning = true;
    _isClosing = false;
    _streamDone = false;
    _outcome = Outcome::None;
    _errorText.clear();
    listenPinned(_writerOpenSubscriptions, *this, *_fileWriter, QuenloEvents::OPEN, [this](Event&) { onWriterOpen(); });
    listenPinned(_writerSubscriptions, *this, *_fileWriter, QuenloEvents::ERROR, [this](Event& e) {
        finish(Outcome::Error, FILE_WRITER_ERROR_PREFIX + *e.dataAs<std::string>());
    });
    listenPinned(_writerSubscriptions, *this, *_fileWriter, QuenloEvents::COMPLETE, [this](Event&) { onWriterDrained(); });
    // The transfer starts only once the file is open.
    _fileWriter->open(*_destination);
}

void AdvancedDownloader::onWriterOpen()
{
    _writerOpenSubscriptions.clear();
    auto& s = *_urlStream;
    listenPinned(_streamSubscriptions, *this, s, QuenloEvents::ERROR, [this](Event& e) {
        finish(Outcome::Error, STREAM_ERROR_PREFIX + *e.dataAs<std::string>());
    });
    listenPinned(_streamSubscriptions, *this, s, QuenloEvents::PROGRESS,
                                [this](Event& e) { onStreamProgress(*e.dataAs<LoadProgress>()); });
    listenPinned(_streamSubscriptions, *this, s, QuenloEvents::COMPLETE,
                                [this](Event& e) { onStreamComplete(*e.dataAs<LoadProgress>()); });
    listenPinned(_streamSubscriptions, *this, s, AdvancedUrlStream::EVENT_RETRY, [this](Event&) { onStreamRetry(); });
    try {
        _urlStream->open(*_request, _expectedLength);
    } catch (const std::invalid_argument& e) {
        // A request without an address ends the run like a failed transfer.
        finish(Outcome::Error, std::string(STREAM_ERROR_PREFIX) + e.what());
    }
}

void AdvancedDownloader::onStreamProgress(const LoadProgress& progress)
{
    _streamProgress = progress;
    dispatchEventWith(QuenloEvents::PROGRESS, false, _streamProgress);
    if (_isRunning && !_isClosing && !isDisposed()) moveBytes(false);
}

void AdvancedDownloader::moveBytes(bool all)
{
    if (!all) {
        if (_urlStream->bytesAvailable() <= CHUNK_THRESHOLD) return;
        // Back-pressure: the bytes wait in the stream, whose bounded buffer
        // then holds the connection back, until the queue has drained.
        if (_fileWriter->bytesQueued() >= MAX_QUEUED_BYTES) return;
    }
    QByteArray chunk = _urlStream->flush();
    if (!chunk.isEmpty()) _fileWriter->addToQueue(std::move(chunk));
}

void AdvancedDownloader::onWriterDrained()
{
    if (_streamDone) {
        finish(Outcome::Complete);
        return;
    }
    moveBytes(false);
}

void AdvancedDownloader::onStreamComplete(const LoadProgress& progress)
{
    _streamSubscriptions.clear();
    _streamProgress = progress;
    moveBytes(true);
    if (!_fileWriter->isWriting() && _fileWriter->numQueue() == 0) {
        finish(Outcome::Complete);
    } else {
        // Finished on the writer's next "complete": the queue has drained.
        _streamDone = true;
    }
}

void AdvancedDownloader::onStreamRetry()
{
    // The next attempt starts from the first byte: nothing of this one may
    // reach the file.
    _fileWriter->discard();
    _streamProgress = {};
}

void AdvancedDownloader::finish(Outcome outcome, std::string error)
{
    if (_outcome != Outcome::None || !_isRunning) return;
    _outcome = outcome;
    _errorText = std::move(error);
    _close();
}

void AdvancedDownloader::close()
{
    _close();
}

void AdvancedDownloader::_close()
{
    if (_isClosing) return;
    if (!_isRunning) {
        dispatchEventWith(QuenloEvents::CLOSE);
        return;
    }
    _isClosing = true;
    _streamSubscriptions.clear();
    _urlStream->close();
    _writerOpenSubscriptions.clear();
    _writerSubscriptions.clear();
    listenPinned(_closeSubscriptions, *this, *_fileWriter, QuenloEvents::CLOSE, [this](Event&) { onWriterClosed(); });
    _fileWriter->close(_outcome == Outcome::Complete);
}

void AdvancedDownloader::onWriterClosed()
{
    _closeSubscriptions.clear();
    Outcome outcome = _outcome;
    std::string text = std::move(_errorText);
    if (outcome == Outcome::Complete && _fileWriter->closeError()) {
        outcome = Outcome::Error;
        text = FILE_WRITER_ERROR_PREFIX + *_fileWriter->closeError();
    }
    _isRunning = false;
    _isClosing = false;
    _outcome = Outcome::None;
    _errorText.clear();
    dispatchEventWith(QuenloEvents::CLOSE);
    if (isDisposed()) return;
    if (outcome == Outcome::Complete) {
        dispatchEventWith(QuenloEvents::COMPLETE, false, _streamProgress);
    } else if (outcome == Outcome::Error) {
        dispatchEventWith(QuenloEvents::ERROR, false, text);
    }
}

void AdvancedDownloader::dispose()
{
    _writerOpenSubscriptions.clear();
    _writerSubscriptions.clear();
    _streamSubscriptions.clear();
    _closeSubscriptions.clear();
    _fileWriter->dispose();
    _urlStream->dispose();
    _isRunning = false;
    _isClosing = false;
    removeEventListeners();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader::advanced
