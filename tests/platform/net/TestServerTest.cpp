// The loopback test server's own promises that the client tests do not show:
// folder serving that stays inside its folder, scripted routes, kept connections.
#include "platform/core/ManualClock.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/http/HttpServer.h"
#include "support/http/RouteScript.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace platform;
using namespace platform::net;
using testsupport::pumpUntil;
using testsupport::http::HttpServer;
using testsupport::http::Reply;

namespace {

// The ASSERT inside leaves only this function. A caller goes on after a failed open, and the file
// is then simply missing.
void writeFile(const QString& path, const QByteArray& content)
{
    // Creates the missing parent folders, which opening a file for writing does not do.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Sends raw request bytes on a new connection and returns what came back
// until the server closed it.
std::string rawExchange(const HttpServer& server, const std::string& request)
{
    // A bare socket sends the bytes exactly as given, which matters for paths and requests that an
    // HTTP client would tidy up or refuse. The request has to make the server close the
    // connection, or the wait below runs out.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    std::string reply;
    EXPECT_TRUE(pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write(QByteArray::fromStdString(request));
    EXPECT_TRUE(pumpUntil([&] {
        // The condition itself drains the socket on each check, so the reply grows while the test
        // waits.
        reply += socket.readAll().toStdString();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }));
    // Bytes may have arrived together with the close, after the last read in the loop.
    reply += socket.readAll().toStdString();
    return reply;
}

std::string statusLine(const std::string& reply)
{
    // If there is no line end, find gives npos and the whole reply is returned; an empty reply
    // stays empty.
    return reply.substr(0, reply.find("\r\n"));
}

// Both fields stay empty if the wait in fetch runs out.
struct Fetched {
    std::optional<Response> response;
    std::optional<Failure> failure;
};

Fetched fetch(const std::string& url)
{
    Fetched out;
    // Uses the current client, so one has to exist; in this file it is the fixture's. r keeps the
    // request alive during the wait, and the listeners write into out until then.
    auto r = HttpClient::current().send(Request::get(url));
    r->addEventListener(HttpRequest::EVENT_COMPLETE, makeListener([&](Event& e) { out.response = *e.dataAs<Response>(); }));
    r->addEventListener(HttpRequest::EVENT_ERROR, makeListener([&](Event& e) { out.failure = *e.dataAs<Failure>(); }));
    EXPECT_TRUE(pumpUntil([&] { return out.response || out.failure; }));
    return out;
}

class TestServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.path() + "/site/index.html", "<p>home</p>");
        writeFile(dir.path() + "/site/data/catalogue.json", R"({"markets":[]})");
        // Lies beside the served folder, not in it. Its content, outside, is the word the tests
        // look for in replies.
        writeFile(dir.path() + "/secret.txt", "outside");
        // A link within the served folder that points out of it: its path looks harmless and only
        // its target gives it away.
        QFile::link(dir.path() + "/secret.txt", dir.path() + "/site/escape.txt");
        server.serveDirectory("/files/", (dir.path() + "/site").toStdString());
        server.listen();
    }

    // Declared first and so destroyed last, after the server that serves from it.
    QTemporaryDir dir;
    ManualClock clock;
    HttpServer server;
    HttpClient client;
};

TEST_F(TestServerTest, ServesTheFilesOfAFolderWithTheirTypes)
{
    auto json = fetch(server.url("/files/data/catalogue.json"));
    ASSERT_TRUE(json.response);
    EXPECT_EQ(json.response->status(), 200);
    EXPECT_EQ(json.response->body, R"({"markets":[]})");
    EXPECT_EQ(json.response->head.header("Content-Type"), "application/json");
    auto html = fetch(server.url("/files/index.html"));
    ASSERT_TRUE(html.response);
    EXPECT_EQ(html.response->head.header("Content-Type"), "text/html");
    // Both went over one kept connection.
    EXPECT_EQ(server.connectionsOpened(), 1);
}

TEST_F(TestServerTest, NoPathLeavesTheServedFolder)
{
    // Parent steps written plainly, percent-encoded and from a deeper folder, an encoded slash,
    // the link, two folders instead of files, and a path outside the prefix.
    for (const char* target : {"/files/../secret.txt", "/files/%2e%2e/secret.txt", "/files/data/../../secret.txt",
                               "/files/..%2fsecret.txt", "/files/escape.txt", "/files/data", "/files/",
                               "/secret.txt"}) {
        SCOPED_TRACE(target);
        std::string reply = rawExchange(server, std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // The answer is the same for each, so a reply does not tell whether the file exists
        // outside.
        EXPECT_EQ(statusLine(reply), "HTTP/1.1 404 Not Found");
        EXPECT_EQ(reply.find("outside"), std::string::npos);
    }
    // The counter-check: a good path sent in the same way is served, so the 404s come from the
    // paths and not from the form of the request.
    std::string ok = rawExchange(server, "GET /files/index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statusLine(ok), "HTTP/1.1 200 OK");
}

TEST_F(TestServerTest, AnswersMalformedRequestsWithAnErrorAndCloses)
{
    // Neither request asks for the connection to be closed, so rawExchange returns in time only if
    // the server closes it by itself.
    EXPECT_EQ(statusLine(rawExchange(server, "NONSENSE\r\n\r\n")), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(statusLine(rawExchange(server, "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")),
              "HTTP/1.1 501 Not Implemented");
}

TEST_F(TestServerTest, SetsUpRoutesFromAScript)
{
    writeFile(dir.path() + "/payload.bin", "0123456789");
    // The relative paths in the script are resolved against the folder passed to applyRouteScript.
    // A route without a method answers GET.
    auto script = parseJson(R"({
        "directories": [ { "prefix": "/static/", "path": "site/data" } ],
        "routes": [
            { "path": "/hello", "headers": { "Content-Type": "text/plain", "X-Demo": "1" }, "body": "hi" },
            { "method": "POST", "path": "/api/", "status": 503, "body": "busy" },
            { "path": "/payload", "file": "payload.bin" },
            { "path": "/cut", "file": "payload.bin", "faults": { "dropAfter": 4 } }
        ] })");
    ASSERT_TRUE(script);
    testsupport::http::applyRouteScript(server, *script, dir.path().toStdString());

    auto hello = fetch(server.url("/hello"));
    ASSERT_TRUE(hello.response);
    EXPECT_EQ(hello.response->body, "hi");
    EXPECT_EQ(hello.response->head.header("X-Demo"), "1");
    auto file = fetch(server.url("/payload"));
    ASSERT_TRUE(file.response);
    EXPECT_EQ(file.response->body, "0123456789");
    // Only 4 of the 10 bytes are sent before the connection drops, so the client reports a
    // failure.
    auto cut = fetch(server.url("/cut"));
    EXPECT_TRUE(cut.failure);
    auto staticFile = fetch(server.url("/static/catalogue.json"));
    ASSERT_TRUE(staticFile.response);
    EXPECT_EQ(staticFile.response->status(), 200);
    // Sent raw because fetch can only GET.
    EXPECT_EQ(statusLine(rawExchange(server, "POST /api/ HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")),
              "HTTP/1.1 503 Service Unavailable");

    // An array instead of an object, a route without a path, a status given as text and an unknown
    // fault name. Each is valid JSON, so the exception comes from applying the script and not from
    // parsing it.
    for (const char* bad : {R"([])", R"({"routes":[{"body":"no path"}]})", R"({"routes":[{"path":"/x","status":"200"}]})",
                            R"({"routes":[{"path":"/x","faults":{"explode":1}}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(testsupport::http::applyRouteScript(server, *parseJson(bad), "."), std::invalid_argument);
    }
}

} // namespace
