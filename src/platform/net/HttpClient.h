#pragma once

#include "platform/core/Current.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::net {

// The HTTP client of the UI thread, over QNetworkAccessManager.
//
// Every request goes to the network: no response is taken from a cache and
// none is stored. Redirects are followed unless they lead from https to http.
// TLS peers are always verified against the system's certificate authorities
// and any extra ones given here; there is no way to switch that off.
// Up to 12 transfers to one host run at a time (HTTP/1.1, kept connections);
// more wait for a free connection without their inactivity time-out running.
// Needs a QCoreApplication; the newest client that still exists is current.
class HttpClient {
public:
    struct Options {
        // PEM certificates of authorities trusted besides the system's ones
        // (a private or test authority). A text that holds no certificate is
        // refused with std::invalid_argument.
        std::vector<std::string> extraCaCertificatesPem;
    };

    // The client in use; std::logic_error when none is installed.
    static HttpClient& current();
    static bool hasCurrent();

    HttpClient();
    explicit HttpClient(const Options& options);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    // Starts a request. Its events arrive later on the UI thread, never
    // before send() has returned, also when the request fails at once.
    // Needs Scheduler::current() for the inactivity time-out.
    std::shared_ptr<HttpRequest> send(Request request);

private:
    std::shared_ptr<detail::ClientCore> _core;
    Current<HttpClient> _current{*this};
};

} // namespace platform::net
