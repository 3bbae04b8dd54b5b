#include "platform/net/HttpClient.h"

#include "platform/net/ClientCore.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>

#include <stdexcept>

namespace platform::net {

namespace detail {

namespace {
int g_replySignalDepth = 0;
}

InReplySignal::InReplySignal() { ++g_replySignalDepth; }
InReplySignal::~InReplySignal() { --g_replySignalDepth; }
bool InReplySignal::active() { return g_replySignalDepth > 0; }

ClientCore::ClientCore() : manager(new QNetworkAccessManager), tls(QSslConfiguration::defaultConfiguration())
{
    // No cache is set on the manager; the requests also say so, both ways.
    manager->setCache(nullptr);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

ClientCore::~ClientCore()
{
    // Deleting the manager deletes its replies; one of them may be the one
    // whose signal is running right now.
    if (InReplySignal::active()) {
        manager->deleteLater();
    } else {
        delete manager;
    }
}

} // namespace detail

namespace {
HttpClient* g_current = nullptr;
}

HttpClient& HttpClient::current()
{
    if (!g_current) throw std::logic_error("No HTTP client installed");
    return *g_current;
}

bool HttpClient::hasCurrent()
{
    return g_current != nullptr;
}

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(const Options& options) : _core(std::make_shared<detail::ClientCore>())
{
    if (!options.extraCaCertificatesPem.empty()) {
        QList<QSslCertificate> extra;
        for (const auto& pem : options.extraCaCertificatesPem) {
            auto certs = QSslCertificate::fromData(QByteArray::fromStdString(pem), QSsl::Pem);
            if (certs.isEmpty()) throw std::invalid_argument("Not a PEM certificate");
            extra += certs;
        }
        _core->tls.addCaCertificates(extra);
    }
    _previous = g_current;
    g_current = this;
}

HttpClient::~HttpClient()
{
    if (g_current == this) g_current = _previous;
}

std::shared_ptr<HttpRequest> HttpClient::send(Request request)
{
    auto r = std::make_shared<HttpRequest>(HttpRequest::Key{}, _core, std::move(request));
    r->start();
    return r;
}

} // namespace platform::net
