/*
 * Spreads requests over several Qt network managers and keeps the counts that decide where each
 * one runs. send() gives every request the shared ClientCore; the request calls place() when it
 * starts, move() on a redirect and release() when it ends. A counter of running reply handlers
 * tells the core's destructor whether it may delete its managers at once.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/ClientCore.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QUrl>

#include <stdexcept>

namespace platform::net {

namespace detail {

namespace {
// A depth rather than a flag: when handlers nest, leaving the inner one takes 2 to 1 and active()
// stays true.
int g_replySignalDepth = 0;
}

InReplySignal::InReplySignal() { ++g_replySignalDepth; }
InReplySignal::~InReplySignal() { --g_replySignalDepth; }
bool InReplySignal::active() { return g_replySignalDepth > 0; }

namespace {

// The host a connection goes to, as Qt tells its connections apart.
std::string originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return (scheme + QLatin1String("://") + url.host().toLower() + u':' + QString::number(port)).toStdString();
}

} // namespace

ClientCore::ClientCore() : tls(QSslConfiguration::defaultConfiguration())
{
    // Every manager is set up alike, so it does not matter which one a
    // request lands on. No cache is set; the requests also say so, both ways.
    for (auto& m : managers) {
        m = new QNetworkAccessManager;
        m->setCache(nullptr);
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

ClientCore::~ClientCore()
{
    // Deleting a manager deletes its replies; one of them may be the one
    // whose signal is running right now.
    for (QNetworkAccessManager* m : managers) {
        if (InReplySignal::active()) {
            m->deleteLater();
        } else {
            delete m;
        }
    }
}

Lane ClientCore::place(const QUrl& url)
{
    Lane lane;
    lane.origin = originOf(url);
    auto& counts = running.try_emplace(lane.origin).first->second;
    lane.manager = 0;
    for (int i = 1; i < MANAGER_COUNT; ++i) {
        if (counts[i] < counts[lane.manager]) lane.manager = i;
    }
    // Tested before this request is counted. Counts of {6, 5} choose manager 1, which has a
    // connection left; {6, 6} choose manager 0, where the request waits.
    lane.connectsAtOnce = counts[lane.manager] < CONNECTIONS_PER_HOST;
    ++counts[lane.manager];
    return lane;
}

void ClientCore::move(Lane& lane, const QUrl& url)
{
    if (lane.manager < 0) return;
    // Saved because release() sets lane.manager to -1.
    const int manager = lane.manager;
    release(lane);
    lane.origin = originOf(url);
    lane.manager = manager;
    auto& counts = running.try_emplace(lane.origin).first->second;
    lane.connectsAtOnce = counts[manager] < CONNECTIONS_PER_HOST;
    ++counts[manager];
}

void ClientCore::release(Lane& lane)
{
    if (lane.manager < 0) return;
    auto it = running.find(lane.origin);
    if (it != running.end()) {
        --it->second[lane.manager];
        bool idle = true;
        for (int n : it->second) idle = idle && n == 0;
        // Hosts without running requests leave the map, so it does not grow with every host
        // visited.
        if (idle) running.erase(it);
    }
    // Makes a second release() of the same lane do nothing, so the counts cannot fall below zero
    // that way.
    lane.manager = -1;
}

} // namespace detail

HttpClient& HttpClient::current()
{
    return Current<HttpClient>::require("No HTTP client installed");
}

bool HttpClient::hasCurrent()
{
    return Current<HttpClient>::get() != nullptr;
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
}

HttpClient::~HttpClient() = default;

std::shared_ptr<HttpRequest> HttpClient::send(Request request)
{
    auto r = std::make_shared<HttpRequest>(HttpRequest::Key{}, _core, std::move(request));
    r->start();
    return r;
}

} // namespace platform::net
