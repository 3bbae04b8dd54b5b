// The streamed download into one file: retries from the first byte, the
// writer's queue and its back-pressure, the files that stay and go.
#include "quenlo/QuenloTest.h"

#include "quenlo/file/File.h"
#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/advanced/AdvancedDownloader.h"

#include "platform/file/FaultInjector.h"
#include "support/HeldFileSteps.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <stdexcept>

using namespace quenlotest;
using platform::net::Request;
using quenlo::file::File;
using quenlo::loader::LoadProgress;
using quenlo::loader::advanced::AdvancedDownloader;
using testsupport::pumpUntil;
using testsupport::http::Faults;
using testsupport::http::RecordedRequest;
using testsupport::http::Reply;

namespace {

// Fixture with one downloader, a recorder of its four events and a log of when each path was
// requested. The times come from the test clock, so the pauses between attempts can be compared as
// exact numbers.
class AdvancedDownloaderTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // A retry shows up as a further time under the same path.
        server.setRequestObserver([this](const RecordedRequest& r, int) { requestTimes[r.path].push_back(clock.now()); });
    }

    std::shared_ptr<AdvancedDownloader> downloader = std::make_shared<AdvancedDownloader>();
    // Declared after downloader, because members are initialised in this order and the recorder
    // attaches itself to the object at once.
    Recorder rec{*downloader, {"progress", "complete", "error", "close"}};
    std::map<std::string, std::vector<double>> requestTimes;

    std::string destination(const std::string& name) { return File(path(name)).url(); }
    // Uses drive() and not pumpUntil(), since the pauses between attempts run on the test clock: a
    // run of three attempts ends here without the test advancing that clock itself.
    bool waitForOutcome() { return drive([&] { return rec.ended(); }); }
    const std::string* errorText() const { return rec.last<std::string>("error"); }

    // A route whose first `failing` answers are `first`, the rest `then`.
    void routeFailingFirst(const std::string& p, int failing, Reply first, Reply then)
    {
        // The handler outlives this call and is copied into the server, so its counter sits behind
        // a shared pointer and the copies count together. With failing = 3 the calls numbered 0, 1
        // and 2 get first, and number 3 onwards gets then.
        auto calls = std::make_shared<int>(0);
        server.route("GET", p, [=](const RecordedRequest&) { return (*calls)++ < failing ? first : then; });
    }
};

Reply bodyOf(const std::string& body)
{
    return Reply::text(body, "application/octet-stream");
}

} // namespace

TEST_F(AdvancedDownloaderTest, StreamsTheBodyIntoTheFile)
{
    // One MiB and 3 bytes, so the body does not end on a round block boundary.
    const std::string body = patterned(1024 * 1024 + 3);
    server.route("GET", "/file.bin", bodyOf(body));
    downloader->downloadToUrl(Request::get(server.url("/file.bin")), destination("out/deep/file.bin"));
    // Already true when downloadToUrl() returns, before the event loop has done anything.
    EXPECT_TRUE(downloader->isRunning());
    ASSERT_TRUE(waitForOutcome());

    // "close" precedes "complete": the file is closed when the success is reported, so a listener
    // may read or move it right away.
    EXPECT_EQ(rec.collapsed(), (std::vector<std::string>{"progress", "close", "complete"}));
    EXPECT_EQ(*rec.last<LoadProgress>("complete"), (LoadProgress{(std::int64_t)body.size(), (std::int64_t)body.size()}));
    EXPECT_EQ(readFile(path("out/deep/file.bin")), body) << "missing folders are made";
    EXPECT_FALSE(downloader->isRunning());
    // The count outlives the run and still holds the full size afterwards.
    EXPECT_EQ(downloader->streamProgressLoaded(), (std::int64_t)body.size());
}

TEST_F(AdvancedDownloaderTest, AnEmptyBodyLeavesAnEmptyFile)
{
    server.route("GET", "/empty", bodyOf(""));
    // An empty body brings no bytes to write over these, so the old content must go even though
    // nothing is written.
    writeFile(path("empty.bin"), "old content");
    downloader->downloadToUrl(Request::get(server.url("/empty")), destination("empty.bin"));
    ASSERT_TRUE(waitForOutcome());
    // No "progress" at all, since no bytes arrived.
    EXPECT_EQ(rec.types(), (std::vector<std::string>{"close", "complete"}));
    EXPECT_EQ(*rec.last<LoadProgress>("complete"), (LoadProgress{0, 0}));
    ASSERT_TRUE(fileExists(path("empty.bin"))) << "the catalogue lists the file, so it must be there";
    EXPECT_EQ(readFile(path("empty.bin")), "");
}

TEST_F(AdvancedDownloaderTest, AStatusOtherThan200IsTriedThreeTimesThenFails)
{
    // A failed download leaves no file at its destination, not even one that was there before it
    // started.
    writeFile(path("gone.bin"), "left from before");
    server.route("GET", "/missing", Reply::text("not found", "text/plain", 404));
    const std::string url = server.url("/missing");
    downloader->downloadToUrl(Request::get(url), destination("gone.bin"));
    ASSERT_TRUE(waitForOutcome());

    // Three attempts with a pause of 2000 ms after each failed one. Only the last failure is
    // reported, which is why a single "error" follows.
    EXPECT_EQ(requestTimes["/missing"], (std::vector<double>{0, 2000, 4000}));
    EXPECT_EQ(rec.types(), (std::vector<std::string>{"close", "error"}));
    EXPECT_EQ(*errorText(), "Stream Error: Invalid HTTP Status code (404) while loading " + url);
    EXPECT_FALSE(fileExists(path("gone.bin")));
}

TEST_F(AdvancedDownloaderTest, AFailedAttemptIsRetriedFromTheFirstByte)
{
    const std::string body = patterned(600 * 1024, 5);
    Faults drop;
    // Breaks off halfway: 307200 of 614400 bytes.
    drop.dropAfter = 300 * 1024;
    Faults shortBody;
    // All 614400 bytes are sent but 615400 are announced, so the attempt fails although the file
    // already holds the complete body.
    shortBody.contentLength = body.size() + 1000;
    Faults stall;
    // After 204800 bytes the connection stays open and silent, so only a time-out can end the
    // attempt.
    stall.stallAfter = 200 * 1024;
    struct Case {
        const char* name;
        Faults faults;
        bool waitsForTimeout;
    };
    const std::vector<Case> cases = {
        {"connection dropped mid-body", drop, false},
        {"body shorter than its Content-Length", shortBody, false},
        {"transfer stalled mid-body", stall, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.entries.clear();
        // A path of its own for each case keeps the request count and the failing first answer
        // apart from the other cases.
        const std::string p = "/retried" + std::to_string(n++);
        Reply first = bodyOf(body);
        first.faults = c.faults;
        routeFailingFirst(p, 1, first, bodyOf(body));
        // The destination is the same in each case, so from the second one on a finished file from
        // the case before is replaced.
        downloader->downloadToUrl(Request::get(server.url(p)), destination("retried.bin"));
        if (c.waitsForTimeout) {
            // Stalled: nothing moves until the inactivity time-out.
            ASSERT_TRUE(pumpUntil([&] { return downloader->streamProgressLoaded() >= 200 * 1024; }));
            // Expected to run out: the stalled attempt must not end by itself. Only the advance of
            // 30000 ms below sets off the time-out and with it the retry.
            EXPECT_FALSE(drive([&] { return rec.ended(); }, 300));
            clock.advance(30000);
        }
        ASSERT_TRUE(waitForOutcome());
        ASSERT_EQ(rec.types().back(), "complete") << (errorText() ? *errorText() : "");
        EXPECT_EQ(requestTimes[p].size(), 2u);
        const std::string got = readFile(path("retried.bin"));
        // If the bytes of the first attempt stayed in the file, it would be too long, by up to
        // 307200 bytes in the first case.
        EXPECT_EQ(got.size(), body.size());
        // A plain comparison inside EXPECT_TRUE, so a mismatch does not print two strings of 600
        // KiB.
        EXPECT_TRUE(got == body) << "the file holds the body exactly once";
    }
}

TEST_F(AdvancedDownloaderTest, ABodyShorterThanAnnouncedByTheCallerFails)
{
    server.route("GET", "/short", bodyOf(patterned(1000)));
    // The last argument is the size that the caller expects. The reply itself is consistent with
    // its 1000 bytes, so this number alone makes the attempts fail.
    downloader->downloadToUrl(Request::get(server.url("/short")), destination("short.bin"), 2000);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(requestTimes["/short"].size(), 3u);
    ASSERT_TRUE(errorText());
    EXPECT_NE(errorText()->find("the body ended after 1000 of 2000 bytes"), std::string::npos) << *errorText();
    EXPECT_FALSE(fileExists(path("short.bin")));
}

TEST_F(AdvancedDownloaderTest, ADestinationThatCannotBeOpenedFailsAfterThreeAttempts)
{
    platform::file::ScopedFaults faults;
    platform::file::FaultInjector::failOn(platform::file::FileOp::Open, EACCES, "locked.bin");
    server.route("GET", "/file", bodyOf("content"));
    downloader->downloadToUrl(Request::get(server.url("/file")), destination("locked.bin"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(rec.types(), (std::vector<std::string>{"close", "error"}));
    // The text names the destination as the URL that was passed in, followed by the error number
    // and its description in brackets.
    EXPECT_EQ(*errorText(), "FileWriter Error: I/O error while opening file " + destination("locked.bin") + ": "
                                + std::to_string(EACCES) + "(" + platform::file::Error::fromNumber(EACCES).text + ")");
    // The opens fail at 0, 2000 and 4000 ms, with the same pause as between failed transfers.
    EXPECT_DOUBLE_EQ(clock.now(), 4000);
    EXPECT_TRUE(requestTimes["/file"].empty()) << "no transfer without an open file";
}

TEST_F(AdvancedDownloaderTest, CloseDuringAnOpenRetryCancelsIt)
{
    platform::file::ScopedFaults faults;
    std::atomic<int> opens{0};
    platform::file::FaultInjector::setHook([&](platform::file::FileOp op, const std::string& p) {
        // Returning 0 lets the operation go on, and an error number makes it fail; other files and
        // operations are left alone.
        if (op != platform::file::FileOp::Open || p.find("locked.bin") == std::string::npos) return 0;
        ++opens;
        return EACCES;
    });
    server.route("GET", "/file", bodyOf("content"));
    downloader->downloadToUrl(Request::get(server.url("/file")), destination("locked.bin"));
    ASSERT_TRUE(pumpUntil([&] { return opens == 1; }));
    // Lets the failed open reach the downloader, so that close() falls into the pause before the
    // second attempt.
    testsupport::pumpPending();
    downloader->close();
    ASSERT_TRUE(pumpUntil([&] { return rec.has("close"); }));
    // Five times the pause of 2000 ms: a retry still pending would run now and raise opens to 2.
    clock.advance(10000);
    testsupport::pumpPending();
    EXPECT_EQ(rec.types(), std::vector<std::string>{"close"});
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(downloader->isRunning());
}

TEST_F(AdvancedDownloaderTest, ARunningDownloadRefusesAnother)
{
    server.route("GET", "/file", bodyOf("content"));
    downloader->downloadToUrl(Request::get(server.url("/file")), destination("a.bin"));
    try {
        downloader->downloadToUrl(Request::get(server.url("/file")), destination("b.bin"));
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        // std::invalid_argument is a std::logic_error too and would be caught here as well, so the
        // text is what tells the two apart.
        EXPECT_STREQ(e.what(), "Download is currently running");
    }
    // Thrown even while a download runs: the arguments are checked before the running state.
    EXPECT_THROW(downloader->downloadToUrl(Request::get(server.url("/file")), ""), std::invalid_argument);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(readFile(path("a.bin")), "content");
    EXPECT_FALSE(fileExists(path("b.bin")));
}

TEST_F(AdvancedDownloaderTest, RetryAfterAFailedRunStartsOver)
{
    const std::string body = patterned(70000, 2);
    // Three failures use up all attempts of the first run, so the fourth request, the first one
    // after retry(), gets the body.
    routeFailingFirst("/later", 3, Reply::text("busy", "text/plain", 503), bodyOf(body));
    downloader->downloadToUrl(Request::get(server.url("/later")), destination("later.bin"));
    ASSERT_TRUE(waitForOutcome());
    ASSERT_TRUE(errorText());

    rec.entries.clear();
    // Takes no arguments: the request and the destination are those of the run that failed.
    downloader->retry();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(rec.types().back(), "complete");
    EXPECT_EQ(readFile(path("later.bin")), body);
}

TEST_F(AdvancedDownloaderTest, CloseMidTransferRemovesThePartialFile)
{
    Reply stalled = bodyOf(patterned(400000));
    stalled.faults.stallAfter = 100000;
    server.route("GET", "/slow", stalled);
    downloader->downloadToUrl(Request::get(server.url("/slow")), destination("cut.bin"));
    // Waits for bytes written and not just received, so there is a partial file to remove when
    // close() is called.
    ASSERT_TRUE(pumpUntil([&] { return downloader->pump().bytesWritten() > 0; }));
    downloader->close();
    // A second close() while the first is still in progress must not lead to a second "close"
    // event.
    downloader->close();
    ASSERT_TRUE(pumpUntil([&] { return rec.has("close"); }));
    testsupport::pumpPending();
    EXPECT_EQ(rec.collapsed(), (std::vector<std::string>{"progress", "close"}));
    EXPECT_EQ(rec.count("close"), 1);
    EXPECT_FALSE(fileExists(path("cut.bin")));

    // Not running: "close" at once.
    rec.entries.clear();
    downloader->close();
    // Checked without running the event loop: an idle downloader sends the event from within
    // close().
    EXPECT_EQ(rec.types(), std::vector<std::string>{"close"});
}

TEST_F(AdvancedDownloaderTest, AWriterThatFallsBehindHoldsTheNetworkBack)
{
    // Writes of this file wait until released, as on storage far slower
    // than the network.
    testsupport::HeldFileSteps held(platform::file::FileOp::Write, "held.bin");

    // 64 MiB, far more than the write queue and the read buffer together can take, so the sender
    // cannot finish while the writes are held.
    const std::size_t size = 64 * 1024 * 1024;
    const std::string body = patterned(size, 9);
    server.route("GET", "/big", bodyOf(body));
    Request request = Request::get(server.url("/big"));
    downloader->downloadToUrl(request, destination("held.bin"));

    // The file's write queue and the bytes waiting in the request.
    const auto& pump = downloader->pump();
    std::int64_t peakQueued = 0;
    // The queue fills up to its limit, then the reader's buffer fills, then
    // nothing more is taken from the connection.
    ASSERT_TRUE(pumpUntil([&] {
        peakQueued = std::max(peakQueued, pump.bytesQueued());
        return pump.bytesQueued() >= AdvancedDownloader::MAX_QUEUED_BYTES
            && pump.bytesAvailable() >= request.readBufferSize;
    }));
    const std::size_t sentWhenFull = server.bodyBytesSent();
    // However long it stays so, memory does not grow.
    pumpUntil([&] {
        peakQueued = std::max(peakQueued, pump.bytesQueued());
        return false;
    }, 300);
    // The peak may exceed the queue's limit by one read buffer, but not by more.
    EXPECT_LE(peakQueued, AdvancedDownloader::MAX_QUEUED_BYTES + request.readBufferSize);
    EXPECT_LE(pump.bytesAvailable(), request.readBufferSize);
    EXPECT_LT(server.bodyBytesSent(), size / 2) << "the sender is held back";
    // What the sender still gets rid of after that point can only fill buffers on the way; 16 MiB
    // leaves ample room for those.
    EXPECT_LT(server.bodyBytesSent() - sentWhenFull, 16u * 1024 * 1024);
    EXPECT_FALSE(rec.ended());

    held.release();
    ASSERT_TRUE(pumpUntil([&] {
        peakQueued = std::max(peakQueued, pump.bytesQueued());
        return rec.ended();
    }, 60000));
    ASSERT_EQ(rec.types().back(), "complete") << (errorText() ? *errorText() : "");
    // Checked again because the queue drains and refills after the release, and the same bound has
    // to hold then.
    EXPECT_LE(peakQueued, AdvancedDownloader::MAX_QUEUED_BYTES + request.readBufferSize);
    EXPECT_TRUE(readFile(path("held.bin")) == body);
}

// Needs neither the server nor the test clock, as no transfer ever starts; the recorder must
// therefore stay empty to the end.
TEST(AdvancedDownloaderMisuseTest, RefusesARequestWithoutAnAddressAndIdlesQuietly)
{
    QTemporaryDir tmp;
    auto downloader = std::make_shared<AdvancedDownloader>();
    Recorder rec(*downloader, {"progress", "complete", "error", "close"});
    const std::string destination = File(tmp.filePath("x.bin").toStdString()).url();
    try {
        downloader->downloadToUrl(Request{}, destination);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Request cannot be null or without an address");
    }
    // Nothing ran, so there is nothing to try again.
    downloader->retry();
    EXPECT_FALSE(downloader->isRunning());
    EXPECT_TRUE(rec.entries.empty());
    // The request is refused before the destination is opened, so no empty file is left behind.
    EXPECT_FALSE(fileExists(tmp.filePath("x.bin").toStdString()));
}
