#pragma once

#include <QSslConfiguration>

class QNetworkAccessManager;

namespace platform::net::detail {

// What a client and its requests share. Requests keep it alive, so a request
// that outlives its HttpClient still ends properly.
struct ClientCore {
    ClientCore();
    ~ClientCore();
    ClientCore(const ClientCore&) = delete;
    ClientCore& operator=(const ClientCore&) = delete;

    QNetworkAccessManager* manager;
    QSslConfiguration tls;
};

// Counts the reply signal handlers running, so that the manager (the parent
// of the replies) is not deleted from inside one of its replies' signals.
struct InReplySignal {
    InReplySignal();
    ~InReplySignal();
    static bool active();
};

} // namespace platform::net::detail
