#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

// Ordered name/value pairs; a name may occur more than once.
using Pairs = std::vector<std::pair<std::string, std::string>>;

// The first value of a header, its name compared without regard to case;
// empty when the header is absent.
std::string headerValue(const Pairs& headers, std::string_view name);

enum class Method { Get, Post };

// How the body of the response reaches the caller.
enum class Reading {
    // The whole body is collected and handed over with "complete".
    Whole,
    // The body stays with the request: the caller takes what has arrived
    // (bytesAvailable, read) whenever it likes. What has arrived and not been
    // taken is bounded by readBufferSize; while it is full the connection
    // stops reading, so the sender backs up instead of the memory growing.
    Streamed,
};

struct Request {
    // An absolute http or https URL; it may carry a query of its own.
    std::string url;
    Method method = Method::Get;
    // Query variables appended to the URL in this order, form-encoded. A list
    // is sent as one pair per element under the same name ("ids[]").
    Pairs query;
    // The Content-Type header; none when empty.
    std::string contentType;
    // The body of a POST, sent as it is.
    std::string body;
    Reading reading = Reading::Whole;
    // Streamed reading: the most bytes held that the caller has not taken
    // (at least 1).
    std::int64_t readBufferSize = 256 * 1024;
    // A transfer during which nothing moves for this long (no head, no byte
    // up or down) ends as a transport failure; 0 or less: never. Runs on
    // Scheduler::current(). A streamed reader that has stopped taking bytes
    // is not a stall: the time-out waits while its read buffer is full.
    // Nor is a request waiting for a free connection to its host (while
    // other transfers to it take every connection the client opens there):
    // its time-out starts once a connection is opened for it or it is sent.
    double inactivityTimeoutMs = 30000;

    static Request get(std::string url, Pairs query = {})
    {
        Request r;
        r.url = std::move(url);
        r.query = std::move(query);
        return r;
    }
    static Request post(std::string url, std::string body, std::string contentType)
    {
        Request r;
        r.url = std::move(url);
        r.method = Method::Post;
        r.body = std::move(body);
        r.contentType = std::move(contentType);
        return r;
    }
};

// The status line and headers of the final response (after redirects).
struct ResponseHead {
    int status = 0;
    std::string reason;
    Pairs headers;
    // The URL that answered, after redirects.
    std::string url;
    // The Content-Length the response announced, if any.
    std::optional<std::int64_t> contentLength;

    std::string header(std::string_view name) const { return headerValue(headers, name); }
};

struct Response {
    ResponseHead head;
    // Reading::Whole: the body as received. Reading::Streamed: empty; the
    // bytes are taken from the request.
    std::string body;

    int status() const { return head.status; }
    // The body as UTF-8 text: a byte-order mark is dropped and invalid
    // sequences are replaced.
    std::string text() const;
};

struct Progress {
    // Body bytes received so far (after any content decoding).
    std::int64_t loaded = 0;
    // The body size the response announced; -1 when it is not known.
    std::int64_t total = -1;
};

enum class FailureKind {
    // Connection refused or dropped, host not found, a body shorter than its
    // Content-Length, the inactivity time-out, a bad URL, a refused redirect.
    Transport,
    // The peer's certificate or the TLS handshake was not accepted.
    Tls,
};

struct Failure {
    FailureKind kind = FailureKind::Transport;
    std::string message;
    // The inactivity time-out ended the transfer.
    bool timedOut = false;
};

} // namespace platform::net
