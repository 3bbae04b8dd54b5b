// The demo program started as the run command starts it: one TLS server on
// 127.0.0.1 with the catalogue, the technical documents and the loyalty
// service, trusted through the kept demo authority.
#include "platform/core/ManualClock.h"
#include "platform/core/Value.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>

namespace {

using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::Request;

constexpr int WAIT_MS = 30000;

// A started program with its output; killed if the test ends first.
struct Started {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    std::string output;

    ~Started()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(WAIT_MS);
        }
    }
    // Waits for a line that starts with `prefix`, or for the end.
    std::optional<std::string> lineStarting(const std::string& prefix)
    {
        for (;;) {
            output += process->readAll().toStdString();
            for (std::size_t at = 0; at < output.size();) {
                const std::size_t end = output.find('\n', at);
                if (end == std::string::npos) break;
                const std::string line = output.substr(at, end - at);
                if (line.rfind(prefix, 0) == 0) return line;
                at = end + 1;
            }
            if (process->state() == QProcess::NotRunning) return std::nullopt;
            process->waitForReadyRead(WAIT_MS);
        }
    }
};

class DemoServicesTest : public ::testing::Test {
protected:
    std::unique_ptr<Started> start(const QStringList& arguments)
    {
        auto s = std::make_unique<Started>();
        s->process->setProcessChannelMode(QProcess::MergedChannels);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        s->process->setProcessEnvironment(env);
        s->process->start(KOL_DEMO_SERVICES, QStringList{"--authority-dir", dir.path(), "--state",
                                                         dir.filePath("state.json")} + arguments);
        EXPECT_TRUE(s->process->waitForStarted(WAIT_MS));
        return s;
    }

    struct Fetched {
        int status = 0;
        std::string body;
        std::string failure;
    };
    Fetched fetch(HttpClient& client, Request request)
    {
        Fetched out;
        auto r = client.send(std::move(request));
        bool done = false;
        r->addEventListener(HttpRequest::EVENT_COMPLETE, platform::makeListener([&](platform::Event& e) {
            const auto& response = *e.dataAs<platform::net::Response>();
            out.status = response.status();
            out.body = response.body;
            done = true;
        }));
        r->addEventListener(HttpRequest::EVENT_ERROR, platform::makeListener([&](platform::Event& e) {
            out.failure = e.dataAs<platform::net::Failure>()->message;
            done = true;
        }));
        EXPECT_TRUE(testsupport::pumpUntil([&] { return done; }, WAIT_MS));
        return out;
    }

    // The client's time-outs run on it; the servers' answers come first.
    platform::ManualClock clock;
    QTemporaryDir dir;
};

TEST_F(DemoServicesTest, ServesTheCatalogueAndTheDocumentsOverTlsAndRefusesATakenPort)
{
    auto services = start({"--port", "0", "--quiet"});
    const auto listening = services->lineStarting("listening on ");
    ASSERT_TRUE(listening) << services->output;
    const std::string base = listening->substr(13, listening->find(' ', 13) - 13);
    ASSERT_EQ(base.rfind("https://127.0.0.1:", 0), 0u) << *listening;
    // The key stays in its file and out of the output.
    auto key = platform::file::readBytes(dir.filePath("demo-authority.key").toStdString());
    ASSERT_TRUE(key);
    EXPECT_EQ(services->output.find("PRIVATE KEY"), std::string::npos);

    auto authority = platform::file::readBytes(dir.filePath("demo-authority.pem").toStdString());
    ASSERT_TRUE(authority);
    HttpClient client(HttpClient::Options{{authority.value()}});
    const Fetched markets = fetch(client, Request::get(base + "/kolvane/api/",
                                                       {{"method", "delta-update"}, {"app-identifier", "app.kol.tablet"},
                                                        {"app-version", "1.0.0"}, {"device-type", "desktop"},
                                                        {"device-family", "desktop"}, {"resolution-x", "1024"},
                                                        {"resolution-y", "768"}, {"dpi", "132"},
                                                        {"system-language", "deu"}}));
    ASSERT_EQ(markets.status, 200) << markets.failure << markets.body;
    auto json = platform::parseJson(markets.body);
    ASSERT_TRUE(json) << markets.body;
    EXPECT_NE(markets.body.find("\"de\""), std::string::npos);

    const Fetched document = fetch(client, Request::get(base + "/lib/1/tpi/300000.pdf"));
    ASSERT_EQ(document.status, 200) << document.failure;
    EXPECT_EQ(document.body.rfind("%PDF-", 0), 0u);
    // Nothing outside the documents folder.
    EXPECT_EQ(fetch(client, Request::get(base + "/lib/1/tpi/..%2F..%2Fdemo-authority.key")).status, 404);

    // Without the demo authority the client refuses the server.
    HttpClient untrusting;
    EXPECT_FALSE(fetch(untrusting, Request::get(base + "/lib/1/tpi/300000.pdf")).failure.empty());

    // A second program on the same port stops at once and says why.
    const std::string port = base.substr(base.rfind(':') + 1);
    auto second = start({"--port", QString::fromStdString(port)});
    ASSERT_TRUE(second->process->waitForFinished(WAIT_MS));
    second->output += second->process->readAll().toStdString();
    EXPECT_EQ(second->process->exitCode(), 3);
    EXPECT_NE(second->output.find("port " + port + " on 127.0.0.1 is taken"), std::string::npos) << second->output;
    // The first one is still there and still trusted with the same authority.
    EXPECT_EQ(platform::file::readBytes(dir.filePath("demo-authority.pem").toStdString()).value(), authority.value());
    EXPECT_EQ(fetch(client, Request::get(base + "/lib/1/tpi/300000.pdf")).status, 200);
}

// The run command without its build step, the app replaced by a stand-in:
// the services are stopped when the app ends and when the run is interrupted.
class RunCommandTest : public DemoServicesTest {
protected:
    std::unique_ptr<Started> run(const QString& app, const QStringList& arguments, const QString& buildDir = KOL_BUILD_DIR)
    {
        auto s = std::make_unique<Started>();
        s->process->setProcessChannelMode(QProcess::MergedChannels);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.insert("KOL_RUN_NO_BUILD", "1");
        env.insert("BUILD_DIR", buildDir);
        env.insert("KOL_RUN_APP", app);
        // A port of its own, so that a running demo is not disturbed.
        env.insert("KOL_RUN_DEMO_PORT", "18499");
        s->process->setProcessEnvironment(env);
        s->process->setWorkingDirectory(KOL_SOURCE_DIR);
        // A session of its own, so that an interrupt reaches the whole run as
        // a terminal's would.
        s->process->start("setsid", QStringList{"bash", QString(KOL_SOURCE_DIR) + "/scripts/run.sh"} + arguments);
        EXPECT_TRUE(s->process->waitForStarted(WAIT_MS));
        return s;
    }
    static bool alive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }
    static qint64 servicesPid(const std::string& line)
    {
        const auto at = line.find(", pid ");
        return at == std::string::npos ? -1 : std::stoll(line.substr(at + 6));
    }
};

TEST_F(RunCommandTest, StopsTheServicesWhenTheAppEndsAndOnAnInterrupt)
{
    {
        SCOPED_TRACE("the app ends");
        auto run = this->run("true", {});
        const auto started = run->lineStarting("run: demo services");
        ASSERT_TRUE(started) << run->output;
        ASSERT_TRUE(run->process->waitForFinished(WAIT_MS));
        EXPECT_EQ(run->process->exitCode(), 0) << run->output;
        const qint64 pid = servicesPid(*started);
        ASSERT_GT(pid, 0) << *started;
        EXPECT_FALSE(alive(pid));
    }
    {
        SCOPED_TRACE("an interrupt while the app runs");
        // The stand-in app says it runs, then waits for the interrupt.
        auto run = this->run("bash", {"-c", "echo app running; exec sleep 600"});
        const auto started = run->lineStarting("run: demo services");
        ASSERT_TRUE(started) << run->output;
        ASSERT_TRUE(run->lineStarting("app running")) << run->output;
        const qint64 pid = servicesPid(*started);
        ASSERT_TRUE(alive(pid));
        ::kill(-static_cast<pid_t>(run->process->processId()), SIGINT);
        ASSERT_TRUE(run->process->waitForFinished(WAIT_MS));
        EXPECT_FALSE(alive(pid)) << run->output;
    }
}

// Endpoints configured as real services: no demo service starts, the app does.
TEST_F(RunCommandTest, StartsNoDemoServiceForRealEndpoints)
{
    ASSERT_TRUE(platform::file::makeDirectories(dir.filePath("build/generated").toStdString()).ok());
    ASSERT_TRUE(platform::file::writeText(dir.filePath("build/generated/demo-services.sh").toStdString(),
                                          "KOL_DEMO_PORT=18480\nKOL_DEMO_SERVE=\"\"\nKOL_DEMO_DIR=\""
                                              + dir.filePath("build/demo").toStdString() + "\"\n")
                    .ok());
    auto run = this->run("bash", {"-c", "echo app ran"}, dir.filePath("build"));
    ASSERT_TRUE(run->lineStarting("app ran")) << run->output;
    ASSERT_TRUE(run->process->waitForFinished(WAIT_MS));
    EXPECT_EQ(run->process->exitCode(), 0);
    EXPECT_EQ(run->output.find("demo services"), std::string::npos) << run->output;
    EXPECT_FALSE(platform::file::exists(dir.filePath("build/demo/services.log").toStdString()));
}

} // namespace
