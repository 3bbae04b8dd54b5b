#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"
#include "platform/net/ClientCore.h"
#include "platform/net/HttpTypes.h"

#include <QByteArray>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QNetworkReply;
class QObject;

namespace platform::net {

// One HTTP exchange, made by HttpClient::send.
//
// Events, in this order:
//   EVENT_STATUS   (ResponseHead) once, as soon as the final response's head
//                  has arrived, before any of its body;
//   EVENT_PROGRESS (Progress) each time body bytes have arrived; with
//                  Reading::Streamed they can be taken (read) from then on;
//   then exactly one of
//   EVENT_COMPLETE (Response) the whole body has arrived. An HTTP status of
//                  any value (404, 500) ends this way: the status is the
//                  caller's business;
//   EVENT_ERROR    (Failure) the exchange failed: transport or TLS. A body
//                  shorter than its Content-Length is a failure.
// After cancel() or dispose() no event follows. A listener may cancel,
// dispose or drop the request from inside any of its events. Dropping the
// last reference cancels the request too.
class HttpRequest : public EventDispatcher {
public:
    static constexpr const char* EVENT_STATUS = "http-status";
    static constexpr const char* EVENT_PROGRESS = "progress";
    static constexpr const char* EVENT_COMPLETE = "complete";
    static constexpr const char* EVENT_ERROR = "error";

    enum class State { Running, Complete, Failed, Cancelled };

    ~HttpRequest() override;

    State state() const { return _state; }
    bool isRunning() const { return _state == State::Running; }
    const Request& request() const { return _request; }
    // The final response's head, once EVENT_STATUS has been sent.
    const std::optional<ResponseHead>& head() const { return _head; }
    Progress progress() const;

    // Streamed reading: the bytes that have arrived and not been taken, also
    // after EVENT_COMPLETE. Always 0 with Reading::Whole.
    std::int64_t bytesAvailable() const;
    // Takes up to maxBytes (all when negative) of what has arrived.
    std::string read(std::int64_t maxBytes = -1);
    // The same as Qt's byte array, without copying the bytes again.
    QByteArray readBytes(std::int64_t maxBytes = -1);

    // Ends the exchange at once; no event follows. Nothing when it has ended.
    void cancel();
    // cancel(), then drops every listener and any bytes not taken.
    void dispose() override;

private:
    friend class HttpClient;
    struct Key {};

public:
    HttpRequest(Key, std::shared_ptr<detail::ClientCore> core, Request request);

private:
    void start();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void onInactive();
    void touch();
    void armTimer(double ms);
    void onTimerDue();
    void cancelTimer();
    void stopTransfer();
    void fail(FailureKind kind, std::string message, bool timedOut = false);
    bool reportHead();
    std::int64_t received() const;
    std::int64_t announcedTotal() const;
    void dispatchSafely(const char* type, std::any data);

    std::shared_ptr<detail::ClientCore> _core;
    detail::Lane _lane;
    Request _request;
    State _state = State::Running;
    QPointer<QNetworkReply> _reply;
    std::unique_ptr<QObject> _context;
    std::optional<ResponseHead> _head;
    bool _identityEncoding = true;
    bool _tlsErrors = false;
    std::string _tlsMessage;
    std::string _body;      // Reading::Whole: the body so far
    QByteArray _tail;       // Reading::Streamed: what was left untaken at the end
    std::int64_t _taken = 0;
    std::int64_t _arrived = 0;
    TimerHandle _timer;
    // When anything last moved, on the scheduler's clock.
    double _lastActivity = 0;
};

} // namespace platform::net
