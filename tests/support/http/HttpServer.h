#pragma once

#include "support/http/TestCertificates.h"

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport::http {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    // The request target as sent, and its parts: the path percent-decoded,
    // the query as sent and as form-decoded pairs in order.
    std::string target;
    std::string path;
    std::string rawQuery;
    Pairs query;
    Pairs headers;
    std::string body;

    // The first value of a header, its name compared without regard to case.
    std::string header(std::string_view name) const;
    // Every value of a query variable, in order.
    std::vector<std::string> queryValues(std::string_view name) const;
};

// Ways for a response to go wrong, each on purpose.
struct Faults {
    // Real-time wait before the head is sent.
    int delayBeforeHeadMs = 0;
    // Holds the response before its head until HttpServer::releaseHeld():
    // a server that has taken the request and keeps the client waiting for
    // as long as the test likes.
    bool held = false;
    // Sends the body in chunks of this many bytes, one per event-loop turn.
    std::size_t trickleChunk = 0;
    // Closes the connection once this many body bytes have been sent.
    std::optional<std::size_t> dropAfter;
    // Sends this many body bytes (0: the head only), then nothing more; the
    // connection stays open until the client or the server ends it.
    std::optional<std::size_t> stallAfter;
    // Announces this Content-Length instead of the body's own, then closes
    // the connection after the body.
    std::optional<std::size_t> contentLength;
    // Announces no length at all: the body ends when the connection closes.
    bool noLength = false;
};

// What the server answers.
struct Reply {
    int status = 200;
    Pairs headers;
    std::string body;
    // When set, the body is this file, read from disk as it is sent.
    std::string file;
    Faults faults;

    static Reply text(std::string body, std::string contentType = "text/plain; charset=utf-8", int status = 200);
    static Reply json(std::string body, int status = 200);
    static Reply fromFile(std::string path, std::string contentType = {});
    static Reply redirect(std::string location, int status = 302);
    static Reply notFound();
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// An HTTP/1.1 server on a loopback address, on the thread and event loop of
// whoever made it: tests run it in-process, and the kol-test-server program
// runs it on its own. Routes answer by method and exact path; folders can be
// served under a path prefix; anything else gets 404. Persistent connections
// are kept, requests on one connection are answered in order.
class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. std::runtime_error when
    // the port cannot be had.
    void listen(quint16 port = 0);
    // The same over TLS with the given server identity.
    void listenTls(const TlsIdentity& identity, quint16 port = 0);
    void close();

    quint16 port() const;
    bool isTls() const;
    // "http://127.0.0.1:<port>" or "https://...", with the given host name.
    std::string baseUrl(std::string_view host = "127.0.0.1") const;
    // baseUrl() followed by the path (and query).
    std::string url(std::string_view pathAndQuery, std::string_view host = "127.0.0.1") const;

    // Answers method (upper case) and path with a fixed reply or a handler;
    // a later route for the same method and path replaces the earlier one.
    void route(const std::string& method, const std::string& path, Reply reply);
    void route(const std::string& method, const std::string& path, Handler handler);
    // Answers every request of the method whose path starts with `prefix`
    // (after the exact routes; the longest matching prefix wins).
    void routePrefix(const std::string& method, const std::string& prefix, Handler handler);
    // Serves the files below `directory` for GET requests whose path starts
    // with `prefix` ("/" or "/files/"); paths that would leave the folder get 404.
    void serveDirectory(const std::string& prefix, const std::string& directory);

    const std::vector<RecordedRequest>& requests() const;
    void clearRequests();
    // Whether requests() keeps what arrives (on by default; a long-running
    // server turns it off).
    void setRecording(bool on);
    // Called with every request and the status it is answered with.
    void setRequestObserver(std::function<void(const RecordedRequest&, int status)> observer);

    // Responses held (Faults::held) and not yet released.
    int heldCount() const;
    // Lets every held response go on (its head, then its body by its other
    // faults); answers how many there were. Requests arriving later are held
    // again.
    int releaseHeld();

    int connectionsOpened() const;
    int connectionsClosed() const;
    // TLS connections whose handshake failed (the client refused the server).
    int handshakesFailed() const;
    // Response body bytes handed to the sockets so far.
    std::size_t bodyBytesSent() const;

    struct State;

private:
    std::unique_ptr<State> _state;
};

} // namespace testsupport::http
