/*
 * Runs an HTTP/1.x server on Qt's event loop, in the thread that uses it, with faults that a test
 * can plan per reply. A Listener hands accepted sockets to State, which wraps each in a
 * Connection. The Connection collects input until a request is complete, asks State::answer() for
 * a Reply, and sends head and body in pieces as the socket drains. One request per connection is
 * in work at a time; later ones wait in its input buffer. Connections and the Listener refer back
 * to State, so close() removes them before State goes.
 */
#include "support/http/HttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace testsupport::http {

namespace {

// Body bytes kept queued in a socket at most: more waits until it drains, so
// a client that stops reading makes the server stop too.
constexpr qint64 HIGH_WATER = 64 * 1024;
constexpr std::size_t CHUNK = 64 * 1024;
// Bounds input that has no blank line yet: beyond 65536 bytes it is answered with 431 instead of
// growing further.
constexpr qsizetype MAX_HEAD = 64 * 1024;

bool sameName(std::string_view a, std::string_view b)
{
    // The casts matter because tolower() is undefined for negative values, which a plain char
    // above 127 may have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The first match wins. A header that is absent and one with an empty value both give an empty
// string, so callers cannot tell them apart.
std::string findHeader(const Pairs& headers, std::string_view name)
{
    for (const auto& [n, v] : headers) {
        if (sameName(n, name)) return v;
    }
    return {};
}

std::string formDecode(const QByteArray& part)
{
    QByteArray p = part;
    // Plus signs are replaced before percent-decoding: "a%2Bb+c" gives "a+b c". The other way
    // round, the encoded plus would become a blank too.
    p.replace('+', ' ');
    return QByteArray::fromPercentEncoding(p).toStdString();
}

// Keeps order and repeated names, and splits at the first equals sign: "a=1&&b&c=x=y" gives a with
// "1", b with an empty value and c with "x=y".
Pairs parseQuery(const QByteArray& raw)
{
    Pairs out;
    if (raw.isEmpty()) return out;
    for (const QByteArray& item : raw.split('&')) {
        if (item.isEmpty()) continue;
        qsizetype eq = item.indexOf('=');
        if (eq < 0) {
            out.emplace_back(formDecode(item), std::string());
        } else {
            out.emplace_back(formDecode(item.left(eq)), formDecode(item.mid(eq + 1)));
        }
    }
    return out;
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // A status without an entry, such as 418, still gets a word, so the status line keeps its
    // three parts.
    default: return "Status";
    }
}

class Listener;
class Connection;

} // namespace

// What the server, its listener and its connections share. All of it is used from the event loop's
// thread, so there is no locking.
struct HttpServer::State {
    std::unique_ptr<Listener> listener;
    bool tls = false;
    // Keys are method, blank and path, as in "GET /a"; the prefix routes use the same form.
    std::map<std::string, Handler> routes;
    std::map<std::string, Handler> prefixRoutes;
    std::vector<std::pair<std::string, QString>> directories;
    std::vector<RecordedRequest> requests;
    bool recording = true;
    std::function<void(const RecordedRequest&, int)> observer;
    // A closed connection deletes itself, which turns its entry here null; accept() sweeps such
    // entries out.
    std::vector<QPointer<Connection>> connections;
    // Connections whose reply waits for releaseHeld(), in the order the requests came. These are
    // references, not owners.
    std::vector<QPointer<Connection>> held;
    int opened = 0;
    int closed = 0;
    int handshakesFailed = 0;
    // Counts body bytes handed to sockets, not what clients have received; heads are left out.
    std::size_t bodyBytesSent = 0;

    Reply answer(const RecordedRequest& request);
    void accept(QTcpSocket* socket);
    void closeAll();
};

namespace {

// Accepts connections and, with an identity set, starts the TLS handshake on each socket itself
// before queueing it like a plain one.
class Listener : public QTcpServer {
public:
    explicit Listener(HttpServer::State& state) : _state(state)
    {
        // Takes all that is queued, since more than one connection may be waiting when the signal
        // is handled.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) _state.accept(s);
        });
    }

    void useTls(const TlsIdentity& identity)
    {
        QSslCertificate cert(QByteArray::fromStdString(identity.certificatePem), QSsl::Pem);
        QSslKey key(QByteArray::fromStdString(identity.privateKeyPem), QSsl::Ec, QSsl::Pem);
        // QSslKey must be told the algorithm, so an elliptic-curve key is tried first and RSA when
        // that gives a null key.
        if (key.isNull()) key = QSslKey(QByteArray::fromStdString(identity.privateKeyPem), QSsl::Rsa, QSsl::Pem);
        if (cert.isNull() || key.isNull()) throw std::runtime_error("Test server: unusable TLS identity");
        _tls = QSslConfiguration::defaultConfiguration();
        _tls.setLocalCertificate(cert);
        _tls.setPrivateKey(key);
        // Clients are not asked for a certificate.
        _tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        _useTls = true;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!_useTls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        // The listener owns the socket until a Connection takes it over.
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(_tls);
        connect(socket, &QSslSocket::encrypted, socket, [socket] { socket->setProperty("kolEncrypted", true); });
        // A failed handshake can raise both an error and a disconnect, so a property on the socket
        // makes it count once. After encryption has started properly, errors and disconnects are
        // ordinary ends and are not counted here.
        auto failed = [this, socket] {
            if (socket->property("kolEncrypted").toBool() || socket->property("kolRefused").toBool()) return;
            socket->setProperty("kolRefused", true);
            ++_state.handshakesFailed;
        };
        connect(socket, &QAbstractSocket::errorOccurred, socket, failed);
        connect(socket, &QAbstractSocket::disconnected, socket, failed);
        socket->startServerEncryption();
        // Queued before the handshake is over, so a connection whose handshake fails later still
        // counts as opened.
        addPendingConnection(socket);
    }

private:
    HttpServer::State& _state;
    QSslConfiguration _tls;
    bool _useTls = false;
};

// Serves one socket: reads requests, sends their replies in order, and deletes itself when the
// socket disconnects. The flags tell the stages apart: busy from start() to finish(), head sent
// within that, and done once nothing more may be read or written.
class Connection : public QObject {
public:
    Connection(HttpServer::State& server, QTcpSocket* socket) : _server(server), _socket(socket)
    {
        // The socket now goes with this object instead of with the listener.
        socket->setParent(this);
        // Small responses go out at once instead of waiting for the client's
        // delayed acknowledgement of the previous segment.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ++_server.opened;
        connect(socket, &QIODevice::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QIODevice::bytesWritten, this, [this] { pump(); });
        connect(socket, &QAbstractSocket::disconnected, this, [this] { onClosed(); });
        // Bytes that came before the connect above raise no new signal. Reading them waits for the
        // next event-loop turn, when construction is complete and State has listed the connection.
        if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, [this] { onReadyRead(); });
    }

    void abort()
    {
        // Set first, since aborting can raise signals at once and the handlers for reading and
        // sending go by this flag.
        _done = true;
        _socket->abort();
    }

    void release()
    {
        // Acts just on a reply whose head is still held back, so a second release does not send it
        // twice.
        if (_busy && !_headSent) sendHead();
    }

private:
    void onClosed()
    {
        // Keeps the counter and the deletion to one time per connection.
        if (_closedCounted) return;
        _closedCounted = true;
        ++_server.closed;
        _done = true;
        // The signal comes from the child socket, possibly from inside a call on this object, so
        // deletion has to wait for the event loop.
        deleteLater();
    }

    void onReadyRead()
    {
        if (_done) return;
        // Input is collected even while a reply is being sent; finish() then looks for the next
        // request in it.
        _in += _socket->readAll();
        processNext();
    }

    // Takes the next complete request from the input, unless a reply is
    // being sent: requests on one connection are answered in order.
    void processNext()
    {
        if (_busy || _done) return;
        qsizetype headEnd = _in.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (_in.size() > MAX_HEAD) refuse(431);
            return;
        }
        QList<QByteArray> lines = _in.left(headEnd).split('\n');
        // Splitting at the line feed leaves a carriage return on each line, which the trim
        // removes.
        for (auto& l : lines) l = l.trimmed();
        QList<QByteArray> requestLine = lines.value(0).split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            refuse(400);
            return;
        }
        RecordedRequest r;
        r.method = requestLine[0].toStdString();
        r.target = requestLine[1].toStdString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            qsizetype colon = lines[i].indexOf(':');
            // A line without a colon, or with nothing before it, is skipped and does not fail the
            // request.
            if (colon <= 0) continue;
            r.headers.emplace_back(lines[i].left(colon).trimmed().toStdString(),
                                   lines[i].mid(colon + 1).trimmed().toStdString());
        }
        // Bodies are measured by Content-Length alone, so a request with a transfer coding has no
        // known end here and is refused.
        if (!findHeader(r.headers, "Transfer-Encoding").empty()) {
            refuse(501);
            return;
        }
        std::size_t bodyLength = 0;
        std::string lengthText = findHeader(r.headers, "Content-Length");
        if (!lengthText.empty()) {
            bool ok = false;
            bodyLength = QByteArray::fromStdString(lengthText).toULongLong(&ok);
            if (!ok) {
                refuse(400);
                return;
            }
        }
        // The 4 is the blank line's "\r\n\r\n". With headEnd at 100 and a length of 20, 124 bytes
        // are needed; with fewer, nothing is consumed and the head is parsed again when more
        // arrives.
        const qsizetype total = headEnd + 4 + static_cast<qsizetype>(bodyLength);
        if (_in.size() < total) return;
        r.body = _in.mid(headEnd + 4, static_cast<qsizetype>(bodyLength)).toStdString();
        // Removes just this request, so the start of a following one stays in the buffer.
        _in.remove(0, total);

        QByteArray target = requestLine[1];
        qsizetype q = target.indexOf('?');
        // The target is cut at the question mark before decoding, so an encoded one ("%3F") stays
        // part of the path.
        QByteArray rawPath = q < 0 ? target : target.left(q);
        QByteArray rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
        r.path = QByteArray::fromPercentEncoding(rawPath).toStdString();
        r.rawQuery = rawQuery.toStdString();
        r.query = parseQuery(rawQuery);

        const std::string connection = QByteArray::fromStdString(findHeader(r.headers, "Connection")).toLower().toStdString();
        // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless it asks for
        // "keep-alive".
        _closeAfter = connection == "close" || (requestLine[2] == "HTTP/1.0" && connection != "keep-alive");

        Reply reply = _server.answer(r);
        // Has to come before the request is moved into the record below. The reply is decided by
        // now, but none of it has been sent.
        if (_server.observer) _server.observer(r, reply.status);
        if (_server.recording) _server.requests.push_back(std::move(r));
        start(std::move(reply));
    }

    // Answers a request that cannot be read. Where the next one would start is unknown, so the
    // input is dropped and the connection closes after the reply. Such requests reach neither the
    // observer nor the record.
    void refuse(int status)
    {
        _closeAfter = true;
        _in.clear();
        start(Reply::text(std::string(reasonPhrase(status)) + "\n", "text/plain; charset=utf-8", status));
    }

    void start(Reply reply)
    {
        _busy = true;
        _reply = std::move(reply);
        _sent = 0;
        _file.reset();
        // A file takes precedence over a body given in the same reply.
        if (!_reply.file.empty()) {
            _file = std::make_unique<QFile>(QString::fromStdString(_reply.file));
            if (!_file->open(QIODevice::ReadOnly)) {
                _file.reset();
                // The whole reply is replaced, so its planned headers and faults go too.
                _reply = Reply::notFound();
            }
        }
        _size = _file ? static_cast<std::size_t>(_file->size()) : _reply.body.size();
        // How much of the body really goes out. For 1000 bytes, a drop after 300 gives 300, while
        // a drop after 5000 leaves it at 1000.
        _limit = _size;
        if (_reply.faults.dropAfter) _limit = std::min(_limit, *_reply.faults.dropAfter);
        if (_reply.faults.stallAfter) _limit = std::min(_limit, *_reply.faults.stallAfter);
        // In these cases the length cannot be relied on to mark the body's end, so the connection
        // has to close rather than carry another reply.
        if (_reply.faults.dropAfter || _reply.faults.contentLength || _reply.faults.noLength) _closeAfter = true;

        // Holding is tested first, so a held reply goes out on release without the delay.
        if (_reply.faults.held) {
            _server.held.emplace_back(this);
        } else if (_reply.faults.delayBeforeHeadMs > 0) {
            QTimer::singleShot(_reply.faults.delayBeforeHeadMs, this, [this] { sendHead(); });
        } else {
            sendHead();
        }
    }

    void sendHead()
    {
        // A timer or a release may come after the connection was aborted.
        if (_done) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(_reply.status) + ' ' + reasonPhrase(_reply.status) + "\r\n";
        bool hasLength = false;
        for (const auto& [n, v] : _reply.headers) {
            // A length set by the reply itself is kept and none is added; a Connection header is
            // dropped below because the server writes its own.
            if (sameName(n, "Content-Length")) hasLength = true;
            if (sameName(n, "Connection")) continue;
            head += QByteArray::fromStdString(n) + ": " + QByteArray::fromStdString(v) + "\r\n";
        }
        if (!hasLength && !_reply.faults.noLength) {
            // A planned length may differ from the real one: a 10-byte body announced as 20 leaves
            // the client waiting until the connection closes.
            std::size_t announced = _reply.faults.contentLength.value_or(_size);
            head += "Content-Length: " + QByteArray::number(static_cast<qulonglong>(announced)) + "\r\n";
        }
        head += _closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        head += "\r\n";
        // Goes out with the first piece of the body, in one write.
        _head = std::move(head);
        _headSent = true;
        pump();
    }

    // Sends the body as fast as the socket takes it, or one small chunk per
    // event-loop turn when trickling.
    void pump()
    {
        // The socket's bytesWritten signal also leads here, at times when there is no reply, its
        // head is held back or a trickle timer is pending.
        if (_done || !_busy || !_headSent || _pumpPending) return;
        // The mark is tested before a write, so one more chunk may go on top: 65535 queued bytes
        // and a full chunk make 131071.
        while (_sent < _limit && _socket->bytesToWrite() < HIGH_WATER) {
            std::size_t n = std::min(_limit - _sent, _reply.faults.trickleChunk ? _reply.faults.trickleChunk : CHUNK);
            QByteArray chunk;
            if (_file) {
                chunk = _file->read(static_cast<qint64>(n));
                // The file has become shorter than when it was measured. The announced length can
                // no longer be met, so the connection is cut.
                if (chunk.isEmpty()) {
                    abort();
                    return;
                }
            } else {
                chunk = QByteArray(_reply.body.data() + _sent, static_cast<qsizetype>(n));
            }
            // Taken before the head is put in front, so that head bytes do not count as sent body.
            const qsizetype bodyBytes = chunk.size();
            if (!_head.isEmpty()) {
                chunk.prepend(_head);
                _head.clear();
            }
            _socket->write(chunk);
            _sent += static_cast<std::size_t>(bodyBytes);
            _server.bodyBytesSent += static_cast<std::size_t>(bodyBytes);
            if (_reply.faults.trickleChunk && _sent < _limit) {
                // Keeps bytesWritten from sending the next small chunk before the timer does. The
                // last chunk needs no timer and falls through to finish().
                _pumpPending = true;
                QTimer::singleShot(0, this, [this] {
                    _pumpPending = false;
                    pump();
                });
                return;
            }
        }
        // No body to go with it now (none, a stall, a full socket).
        if (!_head.isEmpty()) {
            _socket->write(_head);
            _head.clear();
        }
        if (_sent < _limit) return; // waits for bytesWritten
        if (_reply.faults.stallAfter && *_reply.faults.stallAfter < _size) return; // stalls on purpose
        finish();
    }

    void finish()
    {
        // Cleared before processNext(), which does nothing while a reply is in work.
        _busy = false;
        _headSent = false;
        _file.reset();
        if (_closeAfter) {
            _done = true;
            // Lets the queued bytes go out before closing, whereas abort() would discard them.
            _socket->disconnectFromHost();
            return;
        }
        processNext();
    }

    HttpServer::State& _server;
    QTcpSocket* _socket;
    QByteArray _in;
    QByteArray _head;
    Reply _reply;
    std::unique_ptr<QFile> _file;
    std::size_t _size = 0;
    // Body bytes to send, at most the size; less when a fault cuts the body short.
    std::size_t _limit = 0;
    std::size_t _sent = 0;
    bool _busy = false;
    bool _headSent = false;
    bool _pumpPending = false;
    bool _closeAfter = false;
    bool _done = false;
    bool _closedCounted = false;
};

// Maps a request path below a served folder to a file inside it, or nothing.
std::optional<QString> fileBelow(const QString& root, const std::string& relative)
{
    const QString rel = QString::fromStdString(relative);
    if (rel.contains(QChar(u'\\')) || rel.contains(QChar(u'\0'))) return std::nullopt;
    for (const QString& segment : rel.split(u'/')) {
        if (segment == "..") return std::nullopt;
    }
    const QString rootPath = QFileInfo(root).canonicalFilePath();
    // Empty when the served folder does not exist.
    if (rootPath.isEmpty()) return std::nullopt;
    QFileInfo info(QDir::cleanPath(rootPath + u'/' + rel));
    // Links are resolved here, so a link inside the folder that points out of it fails the test on
    // the root below.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile()) return std::nullopt;
    // The slash matters: without it "/srv/data2/x" would count as lying below "/srv/data".
    if (!canonical.startsWith(rootPath + u'/')) return std::nullopt;
    return canonical;
}

} // namespace

// Tries an exact route, then the longest matching prefix, then for GET the served folders, and
// ends with 404.
Reply HttpServer::State::answer(const RecordedRequest& request)
{
    auto run = [&](const Handler& handler) {
        // An exception from a handler becomes a 500 with its message instead of passing up through
        // Qt's event loop.
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return Reply::text(std::string("Handler failed: ") + e.what() + "\n", "text/plain; charset=utf-8", 500);
        }
    };
    auto it = routes.find(request.method + " " + request.path);
    if (it != routes.end()) return run(it->second);
    const Handler* byPrefix = nullptr;
    std::size_t longest = 0;
    const std::string key = request.method + " " + request.path;
    for (const auto& [prefix, handler] : prefixRoutes) {
        // For "GET /a/b/c" both "GET /a/" and "GET /a/b/" match, and the second wins with 9
        // characters over 7.
        if (key.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= longest) {
            byPrefix = &handler;
            longest = prefix.size();
        }
    }
    if (byPrefix) return run(*byPrefix);
    if (request.method == "GET") {
        for (const auto& [prefix, dir] : directories) {
            if (request.path.compare(0, prefix.size(), prefix) != 0) continue;
            // A folder that lacks the file does not end the search; the next one with a matching
            // prefix is tried.
            if (auto file = fileBelow(dir, request.path.substr(prefix.size()))) return Reply::fromFile(file->toStdString());
        }
    }
    return Reply::notFound();
}

void HttpServer::State::accept(QTcpSocket* socket)
{
    auto* c = new Connection(*this, socket);
    connections.erase(std::remove_if(connections.begin(), connections.end(), [](const auto& p) { return p.isNull(); }),
                      connections.end());
    connections.emplace_back(c);
}

void HttpServer::State::closeAll()
{
    for (auto& c : connections) {
        if (c) {
            c->abort();
            // Deleted at once, not through the event loop, so that no connection is left referring
            // to this state.
            delete c.data();
        }
    }
    connections.clear();
}

std::string RecordedRequest::header(std::string_view name) const
{
    return findHeader(headers, name);
}

std::vector<std::string> RecordedRequest::queryValues(std::string_view name) const
{
    std::vector<std::string> out;
    for (const auto& [n, v] : query) {
        // Names must match exactly here, unlike header names, where case does not count.
        if (n == name) out.push_back(v);
    }
    return out;
}

Reply Reply::text(std::string body, std::string contentType, int status)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", std::move(contentType));
    return r;
}

Reply Reply::json(std::string body, int status)
{
    return text(std::move(body), "application/json; charset=utf-8", status);
}

Reply Reply::fromFile(std::string path, std::string contentType)
{
    Reply r;
    if (contentType.empty()) {
        // The type is judged by the file name's extension; the content is not read.
        contentType = QMimeDatabase()
                          .mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension)
                          .name()
                          .toStdString();
    }
    r.headers.emplace_back("Content-Type", std::move(contentType));
    // Just the path is kept. The file is opened when the reply starts, and one that cannot be
    // opened then turns into a 404.
    r.file = std::move(path);
    return r;
}

Reply Reply::redirect(std::string location, int status)
{
    Reply r;
    r.status = status;
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

Reply Reply::notFound()
{
    return text("Not Found\n", "text/plain; charset=utf-8", 404);
}

HttpServer::HttpServer() : _state(std::make_unique<State>()) {}

HttpServer::~HttpServer()
{
    // Has to run while the state still exists, since connections write to it as they go.
    close();
}

void HttpServer::listen(quint16 port)
{
    // Ends an earlier listener and its connections; routes, records and counters stay. Port 0 lets
    // the system choose one, which port() then tells.
    close();
    _state->listener = std::make_unique<Listener>(*_state);
    _state->tls = false;
    if (!_state->listener->listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("Test server: cannot listen on port " + std::to_string(port) + ": "
                                 + _state->listener->errorString().toStdString());
}

void HttpServer::listenTls(const TlsIdentity& identity, quint16 port)
{
    close();
    _state->listener = std::make_unique<Listener>(*_state);
    // Set before listening, so the first client already meets TLS; an unusable identity throws
    // here.
    _state->listener->useTls(identity);
    _state->tls = true;
    if (!_state->listener->listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("Test server: cannot listen on port " + std::to_string(port) + ": "
                                 + _state->listener->errorString().toStdString());
}

void HttpServer::close()
{
    // Connections go before the listener, which still owns sockets that no connection has taken
    // over.
    _state->closeAll();
    if (_state->listener) {
        _state->listener->close();
        _state->listener.reset();
    }
}

quint16 HttpServer::port() const
{
    return _state->listener ? _state->listener->serverPort() : 0;
}

bool HttpServer::isTls() const
{
    return _state->tls;
}

std::string HttpServer::baseUrl(std::string_view host) const
{
    return std::string(_state->tls ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port());
}

std::string HttpServer::url(std::string_view pathAndQuery, std::string_view host) const
{
    // Nothing is added or encoded: the path must bring its own leading slash and be
    // percent-encoded already.
    return baseUrl(host) + std::string(pathAndQuery);
}

void HttpServer::route(const std::string& method, const std::string& path, Reply reply)
{
    // Each request gets a fresh copy of the reply. A later route with the same method and path
    // replaces this one.
    _state->routes[method + " " + path] = [reply = std::move(reply)](const RecordedRequest&) { return reply; };
}

void HttpServer::route(const std::string& method, const std::string& path, Handler handler)
{
    _state->routes[method + " " + path] = std::move(handler);
}

void HttpServer::routePrefix(const std::string& method, const std::string& prefix, Handler handler)
{
    _state->prefixRoutes[method + " " + prefix] = std::move(handler);
}

void HttpServer::serveDirectory(const std::string& prefix, const std::string& directory)
{
    // Folders add up and are tried in this order. With the prefix "/files/", a request for
    // "/files/a/b.txt" looks for "a/b.txt" in the folder.
    _state->directories.emplace_back(prefix, QString::fromStdString(directory));
}

const std::vector<RecordedRequest>& HttpServer::requests() const
{
    // Refers to the live list, which grows with new requests, so references to its elements do not
    // last.
    return _state->requests;
}

void HttpServer::clearRequests()
{
    _state->requests.clear();
}

void HttpServer::setRecording(bool on)
{
    // Switches the record alone; the observer is still told of requests.
    _state->recording = on;
}

void HttpServer::setRequestObserver(std::function<void(const RecordedRequest&, int)> observer)
{
    _state->observer = std::move(observer);
}

int HttpServer::heldCount() const
{
    // Connections that closed while held have turned null and do not count.
    return static_cast<int>(std::count_if(_state->held.begin(), _state->held.end(), [](const auto& c) { return !c.isNull(); }));
}

int HttpServer::releaseHeld()
{
    std::vector<QPointer<Connection>> held;
    // The list is emptied first, because a released reply may finish at once and let its
    // connection take up another request that is held in turn. That one waits for the next call.
    held.swap(_state->held);
    int n = 0;
    for (auto& c : held) {
        if (!c) continue;
        ++n;
        c->release();
    }
    return n;
}

int HttpServer::connectionsOpened() const { return _state->opened; }
int HttpServer::connectionsClosed() const { return _state->closed; }
int HttpServer::handshakesFailed() const { return _state->handshakesFailed; }
std::size_t HttpServer::bodyBytesSent() const { return _state->bodyBytesSent; }

} // namespace testsupport::http
