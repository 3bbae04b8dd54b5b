#pragma once

#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/advanced/RetryTimer.h"

#include "platform/core/EventDispatcher.h"
#include "platform/core/Subscriptions.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTypes.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quenlo::loader::advanced {

// Receives one HTTP body as a stream and tries a failed transfer again from
// the first byte, up to `retries` more times, `retryDelay` ms apart.
//
// The bytes stay in the HTTP reader until they are taken with flush(). What
// has arrived and not been taken is bounded by the request's read buffer;
// while it is full the connection stops reading, so a taker that stops
// taking holds the sender back instead of letting memory grow.
//
// A failure is a status other than 200, a transport or TLS failure (a body
// shorter than its Content-Length and the inactivity time-out among them),
// and a body shorter than the length given to open().
//
// Events: "progress" (LoadProgress) as bytes arrive, when somebody
// listens; "complete" (LoadProgress, total == loaded) when the whole body
// has arrived; "retry" (std::string: the failure) when a failed attempt
// will be tried again, so that whoever took its bytes can drop them;
// "error" (std::string) after the last attempt has failed.
class AdvancedUrlStream final : public platform::EventDispatcher {
public:
    static constexpr unsigned STATE_IDLE = 0;
    static constexpr unsigned STATE_OPEN = 1;
    static constexpr unsigned STATE_LOADING = 2;
    static constexpr unsigned STATE_COMPLETE = 3;
    static constexpr unsigned STATE_RETRYING = 4;

    static constexpr const char* EVENT_RETRY = "retry";

    AdvancedUrlStream();
    ~AdvancedUrlStream() override;

    unsigned retries = 2;
    unsigned retryDelay = 2000;

    // Starts the transfer. A request without an address throws
    // std::invalid_argument; a stream that is not idle throws
    // std::logic_error "Cannot open while not in idle state".
    // expectedLength: the body size the caller knows of, if any.
    void open(const platform::net::Request& request, std::optional<std::int64_t> expectedLength = std::nullopt);
    // Starts the same request again from the first byte; only while
    // retryable in state 0 or 4, otherwise std::logic_error
    // "Current action is not retryable".
    void retry();
    // In state 2 or 3: every byte waiting, as a new buffer; otherwise empty.
    QByteArray flush();
    // Stops everything at once and returns to state 0; no event.
    void close();
    void dispose() override;

    unsigned state() const { return _state; }
    bool isOpen() const { return _state == STATE_OPEN || _state == STATE_LOADING; }
    bool isComplete() const { return _state == STATE_COMPLETE; }
    bool isClosed() const { return _state == STATE_IDLE; }
    bool isRetryable() const { return _retryable; }
    std::int64_t bytesAvailable() const;
    const std::optional<platform::net::Request>& request() const { return _request; }
    std::optional<int> httpStatus() const { return _httpStatus; }
    const LoadProgress& progress() const { return _progress; }
    std::int64_t progressLoaded() const { return _progress.loaded; }
    std::int64_t progressTotal() const { return _progress.total; }

private:
    void startTransfer();
    void closeReader();
    void onStatus(const platform::net::ResponseHead& head);
    void onProgress(const platform::net::Progress& progress);
    void onComplete();
    void onFailure(const platform::net::Failure& failure);
    void _handleRetry(const std::string& text);
    std::string address() const;

    unsigned _state = STATE_IDLE;
    bool _retryable = false;
    std::optional<platform::net::Request> _request;
    std::optional<std::int64_t> _expectedLength;
    std::shared_ptr<platform::net::HttpRequest> _urlStream;
    unsigned _retriesRemaining = 0;
    RetryTimer _timeout;
    std::optional<int> _httpStatus;
    LoadProgress _progress;
    platform::Subscriptions _readerSubscriptions;
};

} // namespace quenlo::loader::advanced
