#include "platform/net/HttpRequest.h"

#include "platform/net/ClientCore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QUrl>

#include <cctype>
#include <exception>
#include <iostream>

namespace platform::net {

std::string headerValue(const Pairs& headers, std::string_view name)
{
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    };
    for (const auto& [n, v] : headers) {
        if (same(n, name)) return v;
    }
    return {};
}

std::string Response::text() const
{
    std::string_view bytes = body;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

namespace {

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// The errors Qt gives for a response that arrived with an HTTP error status:
// they are an answer of the server, not a failure of the exchange.
bool isHttpStatusError(QNetworkReply::NetworkError e)
{
    int code = static_cast<int>(e);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499)
        || e == QNetworkReply::ProtocolInvalidOperationError       // 400
        || e == QNetworkReply::ProxyAuthenticationRequiredError;   // 407
}

// Statuses whose responses never have a body, whatever they announce.
bool hasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

std::optional<std::int64_t> parseLength(const QByteArray& raw)
{
    if (raw.isEmpty()) return std::nullopt;
    bool ok = false;
    qint64 n = raw.trimmed().toLongLong(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

QByteArray formEncode(const std::string& s)
{
    return QByteArray::fromStdString(s).toPercentEncoding();
}

} // namespace

HttpRequest::HttpRequest(Key, std::shared_ptr<detail::ClientCore> core, Request request)
    : _core(std::move(core)), _request(std::move(request)), _context(std::make_unique<QObject>())
{
}

HttpRequest::~HttpRequest()
{
    stopTransfer();
}

void HttpRequest::start()
{
    // The inactivity time-out needs the UI-thread scheduler; say so at once.
    (void)Scheduler::current();

    QUrl url(QString::fromStdString(_request.url), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        // Reported like any other failure: later, on the event loop.
        std::string message = "Not an http or https URL: " + _request.url;
        QMetaObject::invokeMethod(
            _context.get(),
            [life = lifeline(), this, message] {
                auto pin = life.pin();
                if (pin && _state == State::Running) fail(FailureKind::Transport, message);
            },
            Qt::QueuedConnection);
        return;
    }

    if (!_request.query.empty()) {
        QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
        for (const auto& [name, value] : _request.query) {
            if (!query.isEmpty()) query += '&';
            query += formEncode(name) + '=' + formEncode(value);
        }
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // HTTP/1.1 only: the read-buffer bound and the Content-Length check are
    // what this layer guarantees, and they are proven over HTTP/1.1.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The time-out is ours, on the UI-thread scheduler.
    req.setTransferTimeout(0);
    req.setSslConfiguration(_core->tls);
    if (!_request.contentType.empty())
        req.setRawHeader("Content-Type", QByteArray::fromStdString(_request.contentType));

    _lane = _core->place(url);
    QNetworkAccessManager* manager = _core->managers[static_cast<std::size_t>(_lane.manager)];
    QNetworkReply* reply = _request.method == Method::Post
        ? manager->post(req, QByteArray::fromStdString(_request.body))
        : manager->get(req);
    _reply = reply;
    if (_request.reading == Reading::Streamed) {
        // Qt takes 0 for "unbounded"; the bound is the point here.
        if (_request.readBufferSize < 1) _request.readBufferSize = 1;
        reply->setReadBufferSize(_request.readBufferSize);
    }

    QObject* ctx = _context.get();
    // Each handler pins the request for its length and is skipped once the
    // request is disposed or gone.
    auto slot = [this](void (HttpRequest::*fn)()) {
        return [life = lifeline(), this, fn] {
            auto pin = life.pin();
            if (!pin) return;
            detail::InReplySignal inSignal;
            (this->*fn)();
        };
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, ctx, slot(&HttpRequest::onMetaData));
    QObject::connect(reply, &QNetworkReply::readyRead, ctx, slot(&HttpRequest::onReadyRead));
    QObject::connect(reply, &QNetworkReply::finished, ctx, slot(&HttpRequest::onFinished));
    QObject::connect(reply, &QNetworkReply::uploadProgress, ctx, slot(&HttpRequest::touch));
    // A request that waits inside Qt for a connection to its host is not
    // stalled: the time-out starts once a connection is being opened for it
    // or it has been sent.
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, ctx, slot(&HttpRequest::touch));
    QObject::connect(reply, &QNetworkReply::requestSent, ctx, slot(&HttpRequest::touch));
    QObject::connect(reply, &QNetworkReply::redirected, ctx, [life = lifeline(), this](const QUrl& to) {
        if (!life.alive()) return;
        // The next response's body starts from nothing.
        _body.clear();
        // The next request may have to wait for a connection to its host.
        _core->move(_lane, to);
        if (_lane.connectsAtOnce) {
            touch();
        } else {
            cancelTimer();
        }
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, ctx, [life = lifeline(), this](const QList<QSslError>& errors) {
        if (!life.alive()) return;
        _tlsErrors = true;
        for (const auto& e : errors) {
            if (!_tlsMessage.empty()) _tlsMessage += "; ";
            _tlsMessage += e.errorString().toStdString();
        }
    });
    if (_lane.connectsAtOnce) touch();
}

Progress HttpRequest::progress() const
{
    return Progress{received(), announcedTotal()};
}

std::int64_t HttpRequest::received() const
{
    if (_request.reading == Reading::Whole) return static_cast<std::int64_t>(_body.size());
    return _taken + bytesAvailable();
}

std::int64_t HttpRequest::announcedTotal() const
{
    if (!_head || !_head->contentLength || !_identityEncoding || hasNoBody(_head->status)) return -1;
    return *_head->contentLength;
}

std::int64_t HttpRequest::bytesAvailable() const
{
    if (_request.reading != Reading::Streamed) return 0;
    std::int64_t n = static_cast<std::int64_t>(_tail.size());
    if (_reply && _state == State::Running) n += _reply->bytesAvailable();
    return n;
}

std::string HttpRequest::read(std::int64_t maxBytes)
{
    return readBytes(maxBytes).toStdString();
}

QByteArray HttpRequest::readBytes(std::int64_t maxBytes)
{
    if (_request.reading != Reading::Streamed) return {};
    QByteArray out;
    if (!_tail.isEmpty()) {
        if (maxBytes < 0 || maxBytes >= _tail.size()) {
            out.swap(_tail);
        } else {
            out = _tail.left(maxBytes);
            _tail.remove(0, maxBytes);
        }
    } else if (_reply && _state == State::Running) {
        // One buffer of the right size: readAll() grows its result in steps,
        // copying what it has read so far each time.
        const qint64 n = maxBytes < 0 ? _reply->bytesAvailable() : maxBytes;
        if (n > 0) out = _reply->read(n);
        // Taking bytes frees the read buffer, so the transfer moves again.
        if (!out.isEmpty()) touch();
    }
    _taken += out.size();
    return out;
}

bool HttpRequest::reportHead()
{
    if (_head) return true;
    QVariant code = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) return false;
    ResponseHead head;
    head.status = code.toInt();
    head.reason = _reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    for (const auto& [name, value] : _reply->rawHeaderPairs())
        head.headers.emplace_back(name.toStdString(), value.toStdString());
    head.url = _reply->url().toString(QUrl::FullyEncoded).toStdString();
    head.contentLength = parseLength(_reply->rawHeader("Content-Length"));
    QByteArray encoding = _reply->rawHeader("Content-Encoding").trimmed().toLower();
    _identityEncoding = encoding.isEmpty() || encoding == "identity";
    _head = std::move(head);
    dispatchSafely(EVENT_STATUS, *_head);
    return true;
}

void HttpRequest::onMetaData()
{
    if (_state != State::Running || _head) return;
    QVariant code = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) return;
    // The head of a redirect that is being followed is not the answer.
    if (isFollowedRedirect(code.toInt()) && _reply->hasRawHeader("Location")) return;
    touch();
    reportHead();
}

void HttpRequest::onReadyRead()
{
    if (_state != State::Running) return;
    if (!_head) {
        QVariant code = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (code.isValid() && isFollowedRedirect(code.toInt()) && _reply->hasRawHeader("Location")) return;
        reportHead();
        if (_state != State::Running) return;
    }
    touch();
    if (_request.reading == Reading::Whole) _body += _reply->readAll().toStdString();
    if (!_head) return;
    dispatchSafely(EVENT_PROGRESS, progress());
}

void HttpRequest::onFinished()
{
    if (_state != State::Running) return;
    QNetworkReply* reply = _reply;
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();

    if (error != QNetworkReply::NoError && !(answered && isHttpStatusError(error))) {
        bool tls = _tlsErrors || error == QNetworkReply::SslHandshakeFailedError;
        std::string message = reply->errorString().toStdString();
        if (tls && !_tlsMessage.empty()) message += " (" + _tlsMessage + ")";
        fail(tls ? FailureKind::Tls : FailureKind::Transport, message);
        return;
    }
    if (!_head) {
        if (!reportHead()) {
            fail(FailureKind::Transport, "The server sent no HTTP response");
            return;
        }
        if (_state != State::Running) return;
    }

    if (_request.reading == Reading::Whole) {
        _body += reply->readAll().toStdString();
    } else {
        _tail += reply->readAll();
    }

    // A connection that ends early can look like a finished reply; only the
    // count of bytes tells. With a content encoding the announced length is
    // that of the encoded body, which Qt's decoder checks instead.
    if (_identityEncoding && _head->contentLength && !hasNoBody(_head->status)) {
        const std::int64_t got = _request.reading == Reading::Whole
            ? static_cast<std::int64_t>(_body.size())
            : _taken + static_cast<std::int64_t>(_tail.size());
        if (got < *_head->contentLength) {
            fail(FailureKind::Transport, "The body ended after " + std::to_string(got) + " of "
                                             + std::to_string(*_head->contentLength) + " bytes");
            return;
        }
    }

    stopTransfer();
    _state = State::Complete;
    Response response{*_head, std::move(_body)};
    _body.clear();
    dispatchSafely(EVENT_COMPLETE, std::move(response));
}

void HttpRequest::cancelTimer()
{
    _timer.cancel();
}

void HttpRequest::touch()
{
    if (_state != State::Running) return;
    if (!(_request.inactivityTimeoutMs > 0) || !Scheduler::hasCurrent()) {
        cancelTimer();
        return;
    }
    Scheduler& s = Scheduler::current();
    _lastActivity = s.now();
    // Activity only moves the time on; the timer already set looks at it
    // when it is due. Setting a timer for every chunk of a body would cost
    // more than the chunk.
    if (_timer.scheduler() == &s) return;
    armTimer(_request.inactivityTimeoutMs);
}

void HttpRequest::armTimer(double ms)
{
    Scheduler& s = Scheduler::current();
    _timer = TimerHandle(s, s.setTimeout(ms, [life = lifeline(), this] {
        auto pin = life.pin();
        if (!pin) return;
        _timer.release();
        onTimerDue();
    }));
}

void HttpRequest::onTimerDue()
{
    if (_state != State::Running || !Scheduler::hasCurrent()) return;
    const double quietUntil = _lastActivity + _request.inactivityTimeoutMs;
    const double now = Scheduler::current().now();
    if (now < quietUntil) {
        armTimer(quietUntil - now);
        return;
    }
    onInactive();
}

void HttpRequest::onInactive()
{
    if (_state != State::Running) return;
    // A full read buffer is the reader's pause, not a stalled peer.
    if (_request.reading == Reading::Streamed && _reply && _reply->bytesAvailable() >= _request.readBufferSize) {
        touch();
        return;
    }
    fail(FailureKind::Transport,
         "No data moved for " + std::to_string(static_cast<long long>(_request.inactivityTimeoutMs)) + " ms", true);
}

void HttpRequest::stopTransfer()
{
    cancelTimer();
    _core->release(_lane);
    if (QNetworkReply* reply = _reply) {
        _reply = nullptr;
        QObject::disconnect(reply, nullptr, _context.get(), nullptr);
        // Deleting a running reply ends its transfer and closes its
        // connection, as abort() does. abort() is not used: when Qt's network
        // thread has already ended the transfer (an error status, a dropped
        // connection) and its report is still queued, abort() makes Qt
        // record a second error and complain; deleting drops the queued
        // report. Inside one of the replies' own signals the deletion has to
        // wait; a report that reaches the reply before it is then harmless.
        if (detail::InReplySignal::active()) {
            reply->deleteLater();
        } else {
            delete reply;
        }
    }
}

void HttpRequest::fail(FailureKind kind, std::string message, bool timedOut)
{
    stopTransfer();
    _state = State::Failed;
    _body.clear();
    _tail.clear();
    dispatchSafely(EVENT_ERROR, Failure{kind, std::move(message), timedOut});
}

void HttpRequest::cancel()
{
    if (_state != State::Running) return;
    _state = State::Cancelled;
    stopTransfer();
    _body.clear();
}

void HttpRequest::dispose()
{
    cancel();
    _tail.clear();
    EventDispatcher::dispose();
}

void HttpRequest::dispatchSafely(const char* type, std::any data)
{
    try {
        dispatchEventWith(type, false, std::move(data));
    } catch (const std::exception& e) {
        // An exception must not unwind through Qt's event loop; report it and go on.
        std::cerr << "Unhandled error in a listener of \"" << type << "\": " << e.what() << std::endl;
    }
}

} // namespace platform::net
