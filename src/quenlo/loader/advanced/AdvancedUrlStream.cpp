/*
 * Fetches one HTTP body and repeats the request until the body is whole or the attempts are used
 * up. open() stores a copy of the request, startTransfer() sends it, and the reader's events move
 * the state from open to loading to complete. A bad status, a short body and a transport failure
 * all meet in _handleRetry(), which waits on a timer and starts again from byte 0. After
 * completion the reader is kept so that flush() can take the rest, and close() is needed before
 * the next open().
 */
#include "quenlo/loader/advanced/AdvancedUrlStream.h"

#include "quenlo/events/QuenloEvents.h"
#include "quenlo/loader/Listening.h"

#include "platform/core/Disposable.h"
#include "platform/net/HttpClient.h"

#include <stdexcept>

namespace quenlo::loader::advanced {


using events::QuenloEvents;
using platform::Event;
using platform::net::HttpRequest;

namespace {

constexpr const char* IO_LABEL = "I/O error";
constexpr const char* SECURITY_LABEL = "Security error";

} // namespace

AdvancedUrlStream::AdvancedUrlStream() = default;

AdvancedUrlStream::~AdvancedUrlStream()
{
    _readerSubscriptions.clear();
    if (_urlStream) _urlStream->dispose();
}

std::string AdvancedUrlStream::address() const
{
    return _request ? _request->url : std::string();
}

void AdvancedUrlStream::open(const platform::net::Request& request, std::optional<std::int64_t> expectedLength)
{
    if (request.url.empty()) throw std::invalid_argument("Request cannot be null or without an address");
    if (_state != STATE_IDLE) throw std::logic_error("Cannot open while not in idle state");

    _request = request;
    // The body is taken piecemeal from the reader; nothing comes from or
    // goes to a cache (the client keeps none).
    _request->reading = platform::net::Reading::Streamed;
    _expectedLength = expectedLength;
    _progress = {};
    _retriesRemaining = retries;
    _retryable = true;
    _state = STATE_OPEN;
    startTransfer();
}

void AdvancedUrlStream::startTransfer()
{
    // The old reader goes first, so that its events cannot be mistaken for those of the new
    // attempt.
    closeReader();
    _httpStatus.reset();
    _urlStream = platform::net::HttpClient::current().send(*_request);
    auto& r = *_urlStream;
    listenPinned(_readerSubscriptions, *this, r, HttpRequest::EVENT_COMPLETE, [this](Event&) { onComplete(); });
    listenPinned(_readerSubscriptions, *this, r, HttpRequest::EVENT_PROGRESS,
                                [this](Event& e) { onProgress(*e.dataAs<platform::net::Progress>()); });
    listenPinned(_readerSubscriptions, *this, r, HttpRequest::EVENT_STATUS,
                                [this](Event& e) { onStatus(*e.dataAs<platform::net::ResponseHead>()); });
    listenPinned(_readerSubscriptions, *this, r, HttpRequest::EVENT_ERROR,
                                [this](Event& e) { onFailure(*e.dataAs<platform::net::Failure>()); });
}

void AdvancedUrlStream::closeReader()
{
    _readerSubscriptions.clear();
    if (!_urlStream) return;
    // The pointer is moved out first, so _urlStream is already null should dispose() lead back
    // into this object.
    auto reader = std::move(_urlStream);
    reader->dispose();
}

void AdvancedUrlStream::onStatus(const platform::net::ResponseHead& head)
{
    _httpStatus = head.status;
    // Other success codes count as failures too: a 204 or 206 is retried just like a 404.
    if (head.status != 200) {
        _handleRetry("Invalid HTTP Status code (" + std::to_string(head.status) + ") while loading " + address());
        return;
    }
    _state = STATE_LOADING;
}

void AdvancedUrlStream::onProgress(const platform::net::Progress& progress)
{
    _progress.loaded = progress.loaded;
    // A negative total is passed on as 0, so listeners must take 0 as "not known" while loading.
    _progress.total = progress.total < 0 ? 0 : progress.total;
    if (hasEventListener(QuenloEvents::PROGRESS)) dispatchEventWith(QuenloEvents::PROGRESS, false, _progress);
}

void AdvancedUrlStream::onComplete()
{
    if (_urlStream) _progress.loaded = _urlStream->progress().loaded;
    // With 1000 bytes expected, a body of 800 is a failure; 1000 or 1200 passes, as only a shorter
    // body is refused here.
    if (_expectedLength && _progress.loaded < *_expectedLength) {
        // A body that ends early is a broken transfer, also when the server
        // announced no length or the wrong one.
        _handleRetry(std::string(IO_LABEL) + " while loading " + address() + ": the body ended after "
                     + std::to_string(_progress.loaded) + " of " + std::to_string(*_expectedLength) + " bytes");
        return;
    }
    _progress.total = _progress.loaded;
    _state = STATE_COMPLETE;
    dispatchEventWith(QuenloEvents::COMPLETE, false, _progress);
}

void AdvancedUrlStream::onFailure(const platform::net::Failure& failure)
{
    // The transport gives no error number; its text says what happened.
    const bool tls = failure.kind == platform::net::FailureKind::Tls;
    _handleRetry(std::string(tls ? SECURITY_LABEL : IO_LABEL) + " while loading " + address() + ": "
                 + failure.message);
}

void AdvancedUrlStream::_handleRetry(const std::string& text)
{
    // What was not taken yet of this attempt is lost with its reader.
    closeReader();
    _state = STATE_IDLE;
    if (_retriesRemaining > 0) {
        --_retriesRemaining;
        _state = STATE_RETRYING;
        // The timer starts before the event goes out, so a listener that calls close() or retry()
        // in its handler also cancels it.
        _timeout.start(retryDelay, platform::guarded(*this, [this] {
                           if (_state == STATE_RETRYING) retry();
                       }));
        dispatchEventWith(EVENT_RETRY, false, text);
        return;
    }
    // The stream is idle now but keeps its request and stays retryable. With the counter refilled,
    // a retry() by the owner gets the full number of attempts again, three when retries is 2.
    _retriesRemaining = retries;
    dispatchEventWith(QuenloEvents::ERROR, false, text);
}

void AdvancedUrlStream::retry()
{
    if (!_retryable || !_request || (_state != STATE_IDLE && _state != STATE_RETRYING))
        throw std::logic_error("Current action is not retryable");
    // Called by hand during the wait, this takes the place of the timed attempt. The counter is
    // not refilled, so the remaining attempts stay as they were.
    _timeout.cancel();
    _progress = {};
    _state = STATE_OPEN;
    startTransfer();
}

std::int64_t AdvancedUrlStream::bytesAvailable() const
{
    return _urlStream ? _urlStream->bytesAvailable() : 0;
}

QByteArray AdvancedUrlStream::flush()
{
    // Bytes are handed out only once status 200 has been seen.
    if ((_state != STATE_LOADING && _state != STATE_COMPLETE) || !_urlStream) return {};
    if (_urlStream->bytesAvailable() <= 0) return {};
    return QByteArray::fromStdString(_urlStream->read());
}

void AdvancedUrlStream::close()
{
    // After the last failed attempt the state is idle too, but the request is still held. Only
    // when _retryable is false as well is there nothing left to release.
    if (_state == STATE_IDLE && !_retryable) return;
    closeReader();
    _httpStatus.reset();
    _progress = {};
    _request.reset();
    _expectedLength.reset();
    _retryable = false;
    _state = STATE_IDLE;
    _timeout.cancel();
}

void AdvancedUrlStream::dispose()
{
    close();
    removeEventListeners();
    platform::EventDispatcher::dispose();
}

} // namespace quenlo::loader::advanced
