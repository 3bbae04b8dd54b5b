#pragma once

#include <QSslConfiguration>

#include <array>
#include <map>
#include <string>

class QNetworkAccessManager;
class QUrl;

namespace platform::net::detail {

// Qt's network access manager opens at most this many HTTP/1.1 connections
// to one host (scheme, host and port); further requests to that host wait
// inside Qt until one of them is free.
constexpr int CONNECTIONS_PER_HOST = 6;
// Managers a client spreads its requests over, so that more transfers to one
// host run at a time than one manager allows. Each has its own connections
// (and its own network thread).
constexpr int MANAGER_COUNT = 2;

// Where a request runs: its manager and the host its connection goes to.
struct Lane {
    int manager = -1;
    std::string origin;
    // The request found a free connection (or one to open) when it was
    // placed; otherwise it waits inside Qt for one.
    bool connectsAtOnce = false;
};

// What a client and its requests share. Requests keep it alive, so a request
// that outlives its HttpClient still ends properly.
struct ClientCore {
    ClientCore();
    ~ClientCore();
    ClientCore(const ClientCore&) = delete;
    ClientCore& operator=(const ClientCore&) = delete;

    // Places a request to `url` on the manager running the fewest requests
    // to its host (the first of them on a tie, so one request after another
    // keeps using the same kept connection) and counts it there.
    Lane place(const QUrl& url);
    // The request followed a redirect: it is counted at the new host, on the
    // same manager.
    void move(Lane& lane, const QUrl& url);
    // The request has ended; nothing when it was never placed.
    void release(Lane& lane);

    std::array<QNetworkAccessManager*, MANAGER_COUNT> managers{};
    QSslConfiguration tls;
    // Running requests per host, per manager.
    std::map<std::string, std::array<int, MANAGER_COUNT>> running;
};

// Counts the reply signal handlers running, so that the manager (the parent
// of the replies) is not deleted from inside one of its replies' signals.
struct InReplySignal {
    InReplySignal();
    ~InReplySignal();
    static bool active();
};

} // namespace platform::net::detail
