// The single-file downloader against the loopback HTTP server, with real
// files in a temporary folder and the inactivity time-out on the manual clock.
#include "application/net/CustomDownloader.h"
#include "platform/core/ManualClock.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/HeldFileSteps.h"
#include "support/http/HttpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/Patterned.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using application::net::CustomDownloader;
using platform::Event;
using platform::makeListener;
using testsupport::pumpPending;
using testsupport::patterned;
using testsupport::pumpUntil;
using testsupport::http::Faults;
using testsupport::http::HttpServer;
using testsupport::http::Reply;

namespace {

// A file that cannot be opened reads as an empty string, which cannot equal the non-empty bodies
// it is compared with.
std::string readAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Works on its own copy of the reply, so a freshly built one can be given faults within a single
// expression.
Reply withFaults(Reply reply, Faults faults)
{
    reply.faults = faults;
    return reply;
}

// Every event of a downloader, in order.
struct Recorder {
    std::vector<std::string> events;
    std::vector<platform::net::Progress> progress;
    std::vector<double> statuses;

    // The listeners hold this recorder and the downloader by reference, so both must still exist
    // when an event arrives. Assigning a fresh Recorder to the same variable empties the lists but
    // detaches nothing: listeners attached earlier go on writing into it.
    void attach(CustomDownloader& d)
    {
        for (const char* type : {CustomDownloader::COMPLETE, CustomDownloader::ERROR, CustomDownloader::STOP}) {
            d.addEventListener(type, makeListener([this](Event& e) { events.push_back(e.type()); }));
        }
        d.addEventListener(CustomDownloader::PROGRESS, makeListener([this](Event& e) {
            events.push_back("progress");
            // Copies the payload out of the event, so the record does not depend on how long the
            // event lives.
            progress.push_back(*e.dataAs<platform::net::Progress>());
        }));
        d.addEventListener(CustomDownloader::HTTP_STATUS, makeListener([this, &d](Event&) {
            events.push_back("status");
            statuses.push_back(d.responseStatus());
        }));
    }
    // A transfer has three possible endings, and the waiting helpers accept whichever comes. The
    // tests then check which one it was.
    bool ended() const
    {
        for (const auto& e : events) {
            if (e == "complete" || e == "error" || e == "stop") return true;
        }
        return false;
    }
    int count(const std::string& type) const
    {
        int n = 0;
        for (const auto& e : events) n += e == type;
        return n;
    }
    // Needs at least one recorded event, since back() on an empty vector is undefined. Call it
    // after waiting for the end.
    const std::string& last() const { return events.back(); }
};

// Gives each test its own loopback server, temporary folder, HTTP client and manual clock, and
// records what the downloader reports. Network and file steps progress while the event loop is
// pumped, whereas time-outs and speed samples need the clock to be advanced by hand.
class CustomDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server.listen();
    }
    // Runs what is still queued while the server, client and folder exist, because the members are
    // destroyed after this.
    void TearDown() override { pumpPending(); }

    // The "pdf" subfolder is not created here; a successful download into it shows that the
    // downloader makes it.
    std::string target(const std::string& name = "pdf/document.pdf") const
    {
        return dir.path().toStdString() + "/" + name;
    }

    // The recorder is attached before the downloader is handed out, so no event can be missed. The
    // time-out runs on the manual clock, so a slow machine cannot trigger it.
    std::shared_ptr<CustomDownloader> make(const std::string& path, const std::string& file = "pdf/document.pdf",
                                           double inactivityMs = 30000)
    {
        auto request = platform::net::Request::get(server.url(path));
        request.inactivityTimeoutMs = inactivityMs;
        auto d = std::make_shared<CustomDownloader>(request, target(file));
        recorder.attach(*d);
        return d;
    }

    // A download that has written its first chunk and then gets no more bytes.
    std::shared_ptr<CustomDownloader> startStalledMidBody()
    {
        // The server sends 20000 of the 80000 bytes and then goes silent, leaving the transfer
        // open with a file partly written.
        Faults stall;
        stall.stallAfter = 20000;
        server.route("GET", "/slow.pdf", withFaults(Reply::text(patterned(80000), "application/pdf"), stall));
        auto d = make("/slow.pdf");
        // The fatal assertion macros need a function returning void, so failure is reported as a
        // null pointer that the caller must assert on.
        if (!d->download() || !pumpUntil([&] { return recorder.count("progress") >= 1; })) return nullptr;
        return d;
    }

    // The extra pump after the first ending lets a wrong second ending arrive, so that the counts
    // can expose it. A failed assertion here leaves this helper, not the calling test.
    void waitForEnd()
    {
        ASSERT_TRUE(pumpUntil([&] { return recorder.ended(); }));
        pumpPending();
    }

    // Declared first and so destroyed last: the clock outlives the client, the server and the
    // recorder.
    platform::ManualClock clock;
    std::unique_ptr<platform::net::HttpClient> client = std::make_unique<platform::net::HttpClient>();
    HttpServer server;
    QTemporaryDir dir;
    Recorder recorder;
};

} // namespace

TEST_F(CustomDownloaderTest, StreamsALargeBodyIntoTheFileInChunks)
{
    // 400 KiB trickled in 16 KiB pieces makes 25 pieces, enough to need more than one file write.
    const std::string body = patterned(400 * 1024);
    Faults trickle;
    trickle.trickleChunk = 16 * 1024;
    server.route("GET", "/big.pdf", withFaults(Reply::text(body, "application/pdf"), trickle));
    auto d = make("/big.pdf");
    // NaN stands for "no response yet", which keeps it apart from any real status.
    EXPECT_TRUE(std::isnan(d->responseStatus()));

    ASSERT_TRUE(d->download());
    EXPECT_FALSE(d->download()) << "one download at a time";
    waitForEnd();

    EXPECT_EQ(recorder.events.front(), "status");
    EXPECT_EQ(recorder.statuses, std::vector<double>{200});
    EXPECT_EQ(recorder.last(), "complete");
    EXPECT_EQ(recorder.count("complete"), 1);
    // Just a lower bound, as the number of progress events depends on how the arriving pieces are
    // grouped.
    EXPECT_GE(recorder.count("progress"), 1);
    // The loaded count must strictly grow: a repeated value would mean a progress event without
    // new bytes.
    for (std::size_t i = 1; i < recorder.progress.size(); ++i)
        EXPECT_GT(recorder.progress[i].loaded, recorder.progress[i - 1].loaded);
    for (const auto& p : recorder.progress) EXPECT_EQ(p.total, static_cast<std::int64_t>(body.size()));

    EXPECT_EQ(readAll(d->targetPath()), body);
    EXPECT_FALSE(platform::file::exists(d->temporaryPath()));
    EXPECT_FALSE(d->isDownloading());
    EXPECT_FALSE(d->speedMonitor().isRunning());

    // The same object downloads again, replacing the file.
    recorder = Recorder{};
    recorder.attach(*d);
    ASSERT_TRUE(d->download());
    waitForEnd();
    EXPECT_EQ(recorder.last(), "complete");
    EXPECT_EQ(readAll(d->targetPath()), body);
}

TEST_F(CustomDownloaderTest, AFullReadBufferIsTakenOnceAWriteHasDrained)
{
    // While a chunk is being written, the bytes wait in the request's bounded
    // buffer; once it is full the connection pauses and no more progress comes.
    // The drain of the write must take them, or the download never ends.
    const std::string body = patterned(300 * 1024);
    server.route("GET", "/big.pdf", Reply::text(body, "application/pdf"));
    auto request = platform::net::Request::get(server.url("/big.pdf"));
    // Far smaller than the 300 KiB body, so the buffer must fill and be drained many times before
    // the end.
    request.readBufferSize = 16 * 1024;
    request.inactivityTimeoutMs = 0; // the clock below samples the speed only
    auto d = std::make_shared<CustomDownloader>(request, target());
    recorder.attach(*d);

    // The first chunk write, and those queued behind it, wait until released.
    testsupport::HeldFileSteps held(platform::file::FileOp::Write);
    ASSERT_TRUE(d->download());
    // Progress is reported when a chunk is taken for writing, not when it is on disk, so it
    // arrives although the write is held.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("progress") == 1; }));
    const std::int64_t taken = recorder.progress.front().loaded;

    // The bytes that have arrived: the speed samples of each second add up to them.
    std::int64_t arrived = 0;
    // Each 1000 ms step closes one sample, so adding up the speeds gives all bytes received. Less
    // those already taken for the first chunk, this is what waits in the buffer; at 16384 it is
    // full. The loop may advance many seconds, which is why the inactivity time-out is off.
    ASSERT_TRUE(pumpUntil([&] {
        clock.advance(1000);
        arrived += d->speedMonitor().getSpeed();
        return arrived - taken >= request.readBufferSize;
    })) << "the buffer fills while the write is held";
    held.release();
    waitForEnd();
    EXPECT_EQ(recorder.last(), "complete");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two 300 KiB strings.
    EXPECT_TRUE(readAll(d->targetPath()) == body) << "the file differs from the body";
}

TEST_F(CustomDownloaderTest, AnOwnerMayDropTheDownloaderInsideAnyOfItsEvents)
{
    const std::string body = patterned(200 * 1024);
    Faults trickle;
    trickle.trickleChunk = 16 * 1024;
    server.route("GET", "/big.pdf", withFaults(Reply::text(body, "application/pdf"), trickle));
    for (const char* event : {CustomDownloader::HTTP_STATUS, CustomDownloader::PROGRESS, CustomDownloader::COMPLETE}) {
        SCOPED_TRACE(event);
        recorder = Recorder{};
        auto d = make("/big.pdf");
        bool dropped = false;
        // Added after the recorder's own listeners, which is why the event that triggers the drop
        // is still recorded. The downloader must survive until its current dispatch is over, even
        // though its owner has let go.
        d->addEventListener(event, makeListener([&](Event&) {
            d->dispose();
            d.reset(); // the last reference: gone once the event has been delivered
            dropped = true;
        }));
        ASSERT_TRUE(d->download());
        ASSERT_TRUE(pumpUntil([&] { return dropped; }));
        pumpPending();
        // After the drop no ending may follow. The one exception is "complete" when that is the
        // event being delivered, so the count is 1 there and 0 for the other two.
        EXPECT_EQ(recorder.count("complete") + recorder.count("error") + recorder.count("stop"),
                  std::string(event) == CustomDownloader::COMPLETE ? 1 : 0);
    }
}

TEST_F(CustomDownloaderTest, ASmallBodyIsWrittenInOnePieceWithoutProgress)
{
    // 5120 bytes stay below the amount that starts a chunk write, so the whole body is written at
    // the end.
    const std::string body = patterned(5120);
    server.route("GET", "/small.pdf", Reply::text(body, "application/pdf"));
    auto d = make("/small.pdf");
    ASSERT_TRUE(d->download());
    waitForEnd();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"status", "complete"}));
    EXPECT_EQ(readAll(d->targetPath()), body);
}

TEST_F(CustomDownloaderTest, FailuresLeaveNoFileBehind)
{
    struct Case {
        const char* what;
        Faults faults;
    };
    Faults shortBody;
    shortBody.contentLength = 90000; // announces more than the 60000 it sends
    Faults dropped;
    // Cuts the connection at half of the 60000 bytes.
    dropped.dropAfter = 30000;
    const Case cases[] = {
        {"a body shorter than announced", shortBody},
        {"a connection dropped mid-body", dropped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recorder = Recorder{};
        server.route("GET", "/cut.pdf", withFaults(Reply::text(patterned(60000), "application/pdf"), c.faults));
        // An earlier file under the target's name goes first, also when the new transfer fails.
        ASSERT_TRUE(platform::file::makeDirectories(target("pdf")));
        ASSERT_TRUE(platform::file::writeText(target(), "old"));
        auto d = make("/cut.pdf");
        ASSERT_TRUE(d->download());
        waitForEnd();
        EXPECT_EQ(recorder.last(), "error");
        EXPECT_EQ(recorder.count("complete"), 0);
        // Neither the partial data nor the "old" text may remain, so a caller can take an existing
        // target as a finished download.
        EXPECT_FALSE(platform::file::exists(d->targetPath()));
        EXPECT_FALSE(platform::file::exists(d->temporaryPath()));
    }
}

TEST_F(CustomDownloaderTest, ANotFoundStatusIsTheCallersToJudge)
{
    server.route("GET", "/gone.pdf", Reply::text(patterned(10000), "text/html", 404));

    // The downloader itself takes any status and stores the body.
    auto d = make("/gone.pdf");
    ASSERT_TRUE(d->download());
    waitForEnd();
    EXPECT_EQ(recorder.statuses, std::vector<double>{404});
    EXPECT_EQ(recorder.last(), "complete");
    EXPECT_DOUBLE_EQ(d->responseStatus(), 404) << "kept after the end";

    // A caller that stops on a status other than 200 is left with no file.
    recorder = Recorder{};
    // Uses another file name, because the first download has left its document in place and would
    // spoil the check for a missing file.
    auto e = make("/gone.pdf", "other.pdf");
    // Stops from inside the status event, before any progress is reported, so the exact event list
    // is "status" then "stop".
    e->addEventListener(CustomDownloader::HTTP_STATUS, makeListener([&](Event&) {
        if (e->responseStatus() != 200) e->stop();
    }));
    ASSERT_TRUE(e->download());
    waitForEnd();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"status", "stop"}));
    EXPECT_FALSE(platform::file::exists(e->targetPath()));
    EXPECT_FALSE(platform::file::exists(e->temporaryPath()));
}

TEST_F(CustomDownloaderTest, AStalledTransferEndsWithTheInactivityTimeOut)
{
    Faults stall;
    // The headers still arrive, but not one byte of the body does.
    stall.stallAfter = 0;
    server.route("GET", "/stall.pdf", withFaults(Reply::text(patterned(50000), "application/pdf"), stall));
    auto d = make("/stall.pdf", "pdf/document.pdf", 20000);
    ASSERT_TRUE(d->download());
    // The status must be in before the clock moves, so that the full 20000 ms of silence are
    // counted from a known point.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("status") == 1; }));
    pumpPending();

    // One millisecond short of the limit: nothing may end yet. The single step that follows
    // reaches 20000 exactly.
    clock.advance(19999);
    pumpPending();
    EXPECT_FALSE(recorder.ended());
    clock.advance(1);
    waitForEnd();
    EXPECT_EQ(recorder.last(), "error");
    EXPECT_FALSE(platform::file::exists(d->targetPath()));
    EXPECT_FALSE(platform::file::exists(d->temporaryPath()));
}

TEST_F(CustomDownloaderTest, StopEndsATransferOnceTheFileIsClosed)
{
    auto d = startStalledMidBody();
    ASSERT_TRUE(d);
    // Counted beforehand, so a later increase shows that stopping really closed the connection
    // rather than leaving it stalled.
    const int closedBefore = server.connectionsClosed();

    // Stopping is asynchronous during a transfer: the file has to close before it can be removed
    // and "stop" reported. Until then the downloader is busy and refuses a new start.
    d->stop();
    EXPECT_FALSE(recorder.ended()) << "not before the file has closed";
    EXPECT_FALSE(d->download()) << "still closing";
    waitForEnd();
    EXPECT_EQ(recorder.last(), "stop");
    EXPECT_EQ(recorder.count("stop"), 1);
    EXPECT_EQ(recorder.count("complete") + recorder.count("error"), 0);
    EXPECT_FALSE(platform::file::exists(d->targetPath()));
    EXPECT_FALSE(platform::file::exists(d->temporaryPath()));
    EXPECT_TRUE(pumpUntil([&] { return server.connectionsClosed() > closedBefore; })) << "the transfer is cancelled";

    // Idle: "stop" at once.
    recorder.events.clear();
    // With no file to close, the event comes within the call, so no pumping is needed before the
    // check.
    d->stop();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"stop"});
}

TEST_F(CustomDownloaderTest, FileFailuresEndWithAnError)
{
    // Large enough that a chunk write happens during the transfer, not just at its end.
    server.route("GET", "/doc.pdf", Reply::text(patterned(200000), "application/pdf"));
    struct Case {
        const char* what;
        platform::file::FileOp op;
    };
    const Case cases[] = {
        {"the file cannot be opened", platform::file::FileOp::Open},
        {"a chunk cannot be written", platform::file::FileOp::Write},
        {"the file cannot be closed", platform::file::FileOp::Close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so it is destroyed before the next row sets up its own
        // failure.
        platform::file::ScopedFaults faults;
        platform::file::FaultInjector::failOn(c.op, ENOSPC, ".download");
        recorder = Recorder{};
        auto d = make("/doc.pdf");
        ASSERT_TRUE(d->download());
        waitForEnd();
        EXPECT_EQ(recorder.last(), "error");
        // Exactly one ending, even if several steps fail or the close fails after all bytes have
        // arrived.
        EXPECT_EQ(recorder.count("complete") + recorder.count("error") + recorder.count("stop"), 1);
        EXPECT_FALSE(platform::file::exists(d->targetPath()));
        EXPECT_FALSE(platform::file::exists(d->temporaryPath()));
    }
}

TEST_F(CustomDownloaderTest, AFailedStartIsReportedByError)
{
    server.route("GET", "/doc.pdf", Reply::text(patterned(100), "application/pdf"));
    auto d = make("/doc.pdf");
    // The request and downloader already exist, so the failure happens inside download() itself.
    // It returns false and still reports "error", so a caller listening for events alone also
    // learns of it.
    client.reset(); // nothing to send with
    EXPECT_FALSE(d->download());
    waitForEnd();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"error"});
    EXPECT_FALSE(platform::file::exists(d->temporaryPath()));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CustomDownloaderTest, DisposeEndsQuietly)
{
    auto d = startStalledMidBody();
    ASSERT_TRUE(d);
    d->dispose();
    pumpPending();
    // Twice the 30000 ms inactivity limit: a timer left running after the disposal would show up
    // as an "error".
    clock.advance(60000);
    pumpPending();
    EXPECT_FALSE(recorder.ended());
    EXPECT_FALSE(platform::file::exists(d->targetPath()));
    // Disposal is final, unlike stop() or a normal end, after which the same object may download
    // again.
    EXPECT_FALSE(d->download());
}
