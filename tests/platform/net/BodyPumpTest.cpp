// The body-to-file pump against the loopback test server: real sockets on
// 127.0.0.1, real files in a temporary folder, file failures through the
// fault injector, the inactivity time-out on the manual clock.
#include "platform/core/ManualClock.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FileSystem.h"
#include "platform/net/BodyPump.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/HeldFileSteps.h"
#include "support/http/HttpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/Patterned.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::net;
using platform::file::FaultInjector;
using platform::file::FileOp;
using platform::file::ScopedFaults;
using testsupport::HeldFileSteps;
using testsupport::patterned;
using testsupport::pumpPending;
using testsupport::pumpUntil;
using testsupport::http::Faults;
using testsupport::http::HttpServer;
using testsupport::http::Reply;

namespace {

// A file that cannot be opened gives a marker instead of an empty string, so a missing file is not
// taken for one that stores an empty body.
std::string readAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

// The faults travel with the reply, so one route can trickle, cut or stall its body while the
// others answer normally.
Reply body(std::string bytes, Faults faults = {}, int status = 200)
{
    Reply r = Reply::text(std::move(bytes), "application/octet-stream", status);
    r.faults = faults;
    return r;
}

// Every event of a pump, in order, with its payload.
struct Recorder {
    std::vector<std::string> events;
    std::vector<Progress> queued;
    std::optional<ResponseHead> head;
    std::optional<Progress> completed;
    std::optional<PumpFailure> failure;
    // Declared last and so destroyed first, before the fields its listeners write to.
    Subscriptions subscriptions;

    // The listeners capture this, so a Recorder must stay at its address. They dereference the
    // payload unchecked: a status event has to carry a ResponseHead, queued and complete a
    // Progress, and error a PumpFailure. Each is copied, so it can be examined after the event is
    // over.
    explicit Recorder(BodyPump& pump)
    {
        subscriptions.listen(pump, BodyPump::EVENT_STATUS, [this](Event& e) {
            events.push_back("status");
            head = *e.dataAs<ResponseHead>();
        });
        subscriptions.listen(pump, BodyPump::EVENT_PROGRESS, [this](Event&) { events.push_back("progress"); });
        subscriptions.listen(pump, BodyPump::EVENT_QUEUED, [this](Event& e) {
            events.push_back("queued");
            queued.push_back(*e.dataAs<Progress>());
        });
        subscriptions.listen(pump, BodyPump::EVENT_COMPLETE, [this](Event& e) {
            events.push_back("complete");
            completed = *e.dataAs<Progress>();
        });
        subscriptions.listen(pump, BodyPump::EVENT_ERROR, [this](Event& e) {
            events.push_back("error");
            failure = *e.dataAs<PumpFailure>();
        });
        subscriptions.listen(pump, BodyPump::EVENT_STOP, [this](Event&) { events.push_back("stop"); });
    }
    // Drops the results but keeps the subscriptions, so one recorder can follow a pump through
    // several runs. It is needed before each further run(), which expects no events right after
    // start().
    void clear()
    {
        events.clear();
        queued.clear();
        head.reset();
        completed.reset();
        failure.reset();
    }
    // A run has three possible endings; status, progress and queued events leave it open.
    bool ended() const
    {
        return std::any_of(events.begin(), events.end(),
                           [](const std::string& e) { return e == "complete" || e == "error" || e == "stop"; });
    }
    int count(const std::string& type) const { return static_cast<int>(std::count(events.begin(), events.end(), type)); }
    // The events with runs of one type folded into one.
    std::vector<std::string> collapsed() const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (out.empty() || out.back() != e) out.push_back(e);
        return out;
    }
};

// Neither the clock nor the client is handed to the pump, yet both matter to it: advancing the
// clock brings on the inactivity time-out, and start() throws once the client is gone. A test may
// therefore reset the client to provoke that, but must not expect to start a run afterwards.
class BodyPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server.listen();
    }
    // Work still waiting in the event loop runs here, while the server, the client and the pump
    // exist, and not in the middle of their destruction.
    void TearDown() override { pumpPending(); }

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    // With an empty suffix the pump writes straight to the path. Otherwise it writes to the path
    // plus the suffix, such as out.bin.part, and gives that file the target's name at the end.
    PumpTarget target(const std::string& name, std::string suffix = {}) const
    {
        PumpTarget t;
        t.path = path(name);
        t.temporarySuffix = std::move(suffix);
        return t;
    }

    // The time-out counts on the manual clock, which stands still until a test advances it, so a
    // slow machine cannot bring it on.
    Request get(const std::string& p, double inactivityMs = 30000) const
    {
        Request r = Request::get(server.url(p));
        r.inactivityTimeoutMs = inactivityMs;
        return r;
    }

    // Carries one run from start() to its final event. The pumpPending() at the end gives a
    // surplus event the chance to arrive, so the callers' checks of the last event and of the
    // counts would notice a second ending. A failed ASSERT leaves only this helper, not the test,
    // which is why callers check the outcome again.
    void run(const Request& request, PumpTarget t)
    {
        pump->start(request, std::move(t));
        EXPECT_TRUE(rec.events.empty()) << "nothing is reported from inside start()";
        ASSERT_TRUE(pumpUntil([&] { return rec.ended(); }));
        pumpPending();
    }

    // Neither the target nor its temporary file stands.
    void expectNoFile(const PumpTarget& t) const
    {
        // With an empty suffix both checks look at the same path.
        EXPECT_FALSE(file::exists(t.path)) << t.path;
        EXPECT_FALSE(file::exists(t.path + t.temporarySuffix)) << t.path << t.temporarySuffix;
    }

    ManualClock clock;
    HttpServer server;
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>();
    QTemporaryDir dir;
    std::shared_ptr<BodyPump> pump = std::make_shared<BodyPump>();
    // Has to follow pump, which it dereferences while being built. It listens to that one object,
    // so a test that makes another pump needs a Recorder of its own.
    Recorder rec{*pump};
};

} // namespace

TEST_F(BodyPumpTest, StoresTheWholeBodyUnderTheTargetsName)
{
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t trickle;
        const char* suffix;
    };
    // The large size is no multiple of the piece: 700 * 1024 + 3 = 716803 bytes make 43 pieces of
    // 16384 and a last one of 12291. The case at the threshold belongs to the small bodies, which
    // report no "queued" at all.
    const Case cases[] = {
        {"an empty body, in place", 0, 0, ""},
        {"an empty body, through a temporary file", 0, 0, ".part"},
        {"a body at the chunk threshold", BodyPump::CHUNK_THRESHOLD, 0, ".part"},
        {"a large body in pieces, in place", 700 * 1024 + 3, 16 * 1024, ""},
        {"a large body in pieces, through a temporary file", 700 * 1024 + 3, 16 * 1024, ".part"},
    };
    // One pump for every case: it runs again from its final event on.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.clear();
        // n is raised only in the next statement, so the bytes and the route are made with the
        // same number: the first case is served at /b0, the second at /b1.
        const std::string bytes = patterned(c.size, n);
        const std::string p = "/b" + std::to_string(n++);
        Faults faults;
        faults.trickleChunk = c.trickle;
        server.route("GET", p, body(bytes, faults));
        PumpTarget t = target("deep/folder/out.bin", c.suffix);
        ASSERT_TRUE(file::makeDirectories(path("deep/folder")));
        // An earlier file stands in the way each time, so every case also shows that it is
        // replaced, even by an empty body.
        ASSERT_TRUE(file::writeText(t.path, "an earlier file"));
        run(get(p), t);

        // Has to be an ASSERT, as the lines below dereference the optional.
        ASSERT_TRUE(rec.completed) << (rec.failure ? rec.failure->message : "");
        EXPECT_EQ(rec.events.front(), "status");
        EXPECT_EQ(rec.events.back(), "complete");
        EXPECT_EQ(rec.count("complete"), 1);
        EXPECT_EQ(rec.completed->loaded, static_cast<std::int64_t>(c.size));
        EXPECT_EQ(rec.completed->total, static_cast<std::int64_t>(c.size));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole bodies, here up to
        // 700 KB each.
        EXPECT_TRUE(readAll(t.path) == bytes) << "the file differs from the body";
        EXPECT_FALSE(file::exists(t.path + ".part"));
        EXPECT_FALSE(pump->isRunning());
        // "queued" only while the body runs, each further on than the last.
        if (c.size <= static_cast<std::size_t>(BodyPump::CHUNK_THRESHOLD)) EXPECT_EQ(rec.count("queued"), 0);
        if (c.trickle) EXPECT_GE(rec.count("queued"), 1);
        // Equal figures fail too: a report has to bring something new. With fewer than two reports
        // there is nothing to compare.
        for (std::size_t i = 1; i < rec.queued.size(); ++i) EXPECT_GT(rec.queued[i].loaded, rec.queued[i - 1].loaded);
    }
}

TEST_F(BodyPumpTest, AShortOrBrokenBodyLeavesNoFile)
{
    const std::string bytes = patterned(90000);
    Faults overAnnounced;
    // Announces 91000 bytes for a body of 90000, so the client is left waiting for 1000 that do
    // not come.
    overAnnounced.contentLength = bytes.size() + 1000;
    Faults dropped;
    dropped.dropAfter = 40000;
    struct Case {
        const char* what;
        Faults faults;
        std::optional<std::int64_t> expected;
        PumpFailure::Stage stage;
    };
    // In the first two cases the HTTP exchange itself is broken, which counts as a transfer
    // failure. In the third the answer is complete as HTTP goes, and only the caller's figure of
    // 100000 shows the 90000 bytes to be too few, hence a stage of its own.
    const Case cases[] = {
        {"the server announces more than it sends", overAnnounced, std::nullopt, PumpFailure::Stage::Transfer},
        {"the connection drops mid-body", dropped, std::nullopt, PumpFailure::Stage::Transfer},
        {"the caller expects more than the server sends", {}, 100000, PumpFailure::Stage::ShortBody},
    };
    for (const char* suffix : {"", ".part"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (*suffix ? ", through a temporary file" : ", in place"));
            rec.clear();
            server.route("GET", "/cut", body(bytes, c.faults));
            PumpTarget t = target("cut.bin", suffix);
            t.expectedLength = c.expected;
            // A failed run does not bring this file back: expectNoFile() below wants the target
            // gone, also where the body went to a temporary file.
            ASSERT_TRUE(file::writeText(t.path, "an earlier file"));
            run(get("/cut"), t);

            EXPECT_EQ(rec.events.back(), "error");
            // The sum proves that there was one ending only; together with the check above, that
            // ending is the error.
            EXPECT_EQ(rec.count("complete") + rec.count("error") + rec.count("stop"), 1);
            ASSERT_TRUE(rec.failure);
            EXPECT_EQ(rec.failure->stage, c.stage) << rec.failure->message;
            EXPECT_FALSE(rec.failure->isFileFailure());
            if (c.stage == PumpFailure::Stage::ShortBody) {
                EXPECT_EQ(rec.failure->received, 90000);
                EXPECT_EQ(rec.failure->expected, 100000);
                EXPECT_EQ(rec.failure->message, "the body ended after 90000 of 100000 bytes");
            }
            expectNoFile(t);
        }
    }
}

TEST_F(BodyPumpTest, ARequiredStatusKeepsOtherAnswersOutOfTheFile)
{
    server.route("GET", "/gone", body(patterned(60000), {}, 404));

    PumpTarget strict = target("strict.bin");
    strict.requiredStatus = 200;
    run(get("/gone"), strict);
    ASSERT_TRUE(rec.failure);
    EXPECT_EQ(rec.failure->stage, PumpFailure::Stage::Status);
    // The failure carries the refused status itself, so a listener for errors can report it
    // without having kept the status event.
    EXPECT_EQ(rec.failure->status, 404);
    EXPECT_EQ(rec.count("queued"), 0);
    expectNoFile(strict);

    // Without one, any answer is stored: the status is the caller's to judge.
    rec.clear();
    run(get("/gone"), target("any.bin"));
    ASSERT_TRUE(rec.head);
    EXPECT_EQ(rec.head->status, 404);
    EXPECT_EQ(rec.events.back(), "complete");
    EXPECT_TRUE(readAll(path("any.bin")) == patterned(60000));
}

TEST_F(BodyPumpTest, AStalledTransferEndsWithTheInactivityTimeOut)
{
    Faults stall;
    // The server goes quiet after 30000 of 100000 bytes, so without the time-out this run would
    // have no ending.
    stall.stallAfter = 30000;
    server.route("GET", "/stall", body(patterned(100000), stall));
    PumpTarget t = target("stall.bin", ".part");
    pump->start(get("/stall", 20000), t);
    // Everything the server will send has to be in before the clock moves, since bytes arriving
    // later would start the inactivity count again.
    ASSERT_TRUE(pumpUntil([&] { return pump->progress().loaded >= 30000; }));
    pumpPending();

    // Tries both sides of the limit: after 19999 ms the run must still be open, and the one
    // millisecond that makes it 20000 ends it.
    clock.advance(19999);
    pumpPending();
    EXPECT_FALSE(rec.ended());
    clock.advance(1);
    ASSERT_TRUE(pumpUntil([&] { return rec.ended(); }));
    ASSERT_TRUE(rec.failure);
    EXPECT_EQ(rec.failure->stage, PumpFailure::Stage::Transfer);
    EXPECT_TRUE(rec.failure->transfer.timedOut);
    expectNoFile(t);
}

TEST_F(BodyPumpTest, FileFailuresEndTheRunAndLeaveNoFile)
{
    server.route("GET", "/doc", body(patterned(200000)));
    struct Case {
        const char* what;
        FileOp op;
        const char* suffix;
        PumpFailure::Stage stage;
    };
    // Clearing away an earlier file is part of opening, so a failed delete is reported as stage
    // Open. The move needs a suffix, because a file written in place is never renamed.
    const Case cases[] = {
        {"an earlier file cannot be deleted", FileOp::Delete, "", PumpFailure::Stage::Open},
        {"the file cannot be opened", FileOp::Open, ".part", PumpFailure::Stage::Open},
        {"a chunk cannot be written", FileOp::Write, "", PumpFailure::Stage::Write},
        {"a chunk cannot be written to the temporary file", FileOp::Write, ".part", PumpFailure::Stage::Write},
        {"the file cannot be closed", FileOp::Close, ".part", PumpFailure::Stage::Close},
        {"the finished file cannot take the target's name", FileOp::Move, ".part", PumpFailure::Stage::Rename},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.clear();
        // The check further down that nothing was fetched must see the requests of this case
        // alone.
        server.clearRequests();
        PumpTarget t = target("doc.bin", c.suffix);
        // Without a file at the target there would be nothing to delete, and the injected failure
        // would not be met.
        if (c.op == FileOp::Delete) ASSERT_TRUE(file::writeText(t.path, "an earlier file"));
        {
            // The block bounds the failure, so the checks after it and the next case's
            // preparations work on ordinary files. The name doc.bin has to catch doc.bin.part as
            // well, for the cases with a temporary file.
            ScopedFaults faults;
            FaultInjector::failOn(c.op, ENOSPC, "doc.bin");
            run(get("/doc"), t);
        }
        EXPECT_EQ(rec.events.back(), "error");
        EXPECT_EQ(rec.count("complete") + rec.count("error") + rec.count("stop"), 1);
        ASSERT_TRUE(rec.failure);
        EXPECT_EQ(rec.failure->stage, c.stage) << rec.failure->message;
        EXPECT_TRUE(rec.failure->isFileFailure());
        EXPECT_EQ(rec.failure->fileError.number, ENOSPC);
        if (c.stage == PumpFailure::Stage::Open) {
            EXPECT_TRUE(server.requests().empty()) << "nothing is fetched for a file that cannot be written";
        }
        // Where the delete failed, the earlier file is still there, so its absence cannot be asked
        // for.
        if (c.op != FileOp::Delete) expectNoFile(t);
    }
}

TEST_F(BodyPumpTest, StopEndsTheRunOnceTheFileIsClosed)
{
    Faults stall;
    // With 150000 bytes held back, the run cannot complete by itself before it is stopped.
    stall.stallAfter = 50000;
    server.route("GET", "/stall", body(patterned(200000), stall));
    for (const char* suffix : {"", ".part"}) {
        SCOPED_TRACE(*suffix ? "through a temporary file" : "in place");
        rec.clear();
        PumpTarget t = target("stopped.bin", suffix);
        pump->start(get("/stall"), t);
        // Once bytes have been written there is a half file on the disk, which the stop then has
        // to remove.
        ASSERT_TRUE(pumpUntil([&] { return pump->bytesWritten() > 0; }));
        // The server counts over the whole test, so the figure is taken before stop(), and only a
        // connection closed after it satisfies the wait below.
        const int closedBefore = server.connectionsClosed();

        // stop() only begins the ending: until the file is closed the pump is finishing, reports
        // nothing final and refuses a new start. A second stop() in that state is harmless and
        // adds no second event.
        pump->stop();
        EXPECT_FALSE(rec.ended()) << "not before the file is closed";
        EXPECT_TRUE(pump->isFinishing());
        EXPECT_THROW(pump->start(get("/stall"), t), std::logic_error);
        pump->stop();
        ASSERT_TRUE(pumpUntil([&] { return rec.ended(); }));
        pumpPending();
        EXPECT_EQ(rec.events.back(), "stop");
        EXPECT_EQ(rec.count("stop"), 1);
        EXPECT_EQ(rec.count("complete") + rec.count("error"), 0);
        expectNoFile(t);
        EXPECT_TRUE(pumpUntil([&] { return server.connectionsClosed() > closedBefore; })) << "the transfer ends";

        // Not running: nothing.
        pump->stop();
        pumpPending();
        EXPECT_EQ(rec.count("stop"), 1);
    }
}

TEST_F(BodyPumpTest, AListenerMayStopTheRunFromTheStatus)
{
    server.route("GET", "/any", body(patterned(100000)));
    Subscriptions subs;
    // rec subscribed in the fixture, before this listener, so the status is recorded first. The
    // exact list of events below shows that nothing comes between the status and the stop,
    // although the server has the whole body ready.
    subs.listen(*pump, BodyPump::EVENT_STATUS, [&](Event&) { pump->stop(); });
    PumpTarget t = target("status-stopped.bin", ".part");
    run(get("/any"), t);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"status", "stop"}));
    expectNoFile(t);
}

TEST_F(BodyPumpTest, AStopWhileTheFinishedFileClosesWins)
{
    server.route("GET", "/whole", body(patterned(50000)));
    PumpTarget t = target("whole.bin", ".part");
    // Has to be in place before start(). It keeps the close from finishing until release(), which
    // opens up the short moment between the last byte and the completion.
    HeldFileSteps closing(FileOp::Close);
    pump->start(get("/whole"), t);
    // The body is in and the file closing: the run is finishing.
    ASSERT_TRUE(pumpUntil([&] { return closing.reached(); }));
    EXPECT_TRUE(pump->isFinishing());
    // By now all 50000 bytes have arrived, yet the stop still counts: no completion is reported,
    // and the whole file is removed like a half one.
    pump->stop();
    closing.release();
    ASSERT_TRUE(pumpUntil([&] { return rec.ended(); }));
    pumpPending();
    EXPECT_EQ(rec.events.back(), "stop");
    EXPECT_EQ(rec.count("complete"), 0);
    expectNoFile(t);
}

TEST_F(BodyPumpTest, DisposeEndsQuietlyAndTakesTheHalfFile)
{
    Faults stall;
    stall.stallAfter = 50000;
    server.route("GET", "/stall", body(patterned(200000), stall));
    for (const char* suffix : {"", ".part"}) {
        SCOPED_TRACE(*suffix ? "through a temporary file" : "in place");
        // Disposal is final, as the start() at the end of the loop shows, so each round uses up a
        // pump of its own and leaves the fixture's alone.
        auto p = std::make_shared<BodyPump>();
        Recorder r(*p);
        PumpTarget t = target("disposed.bin", suffix);
        p->start(get("/stall"), t);
        ASSERT_TRUE(pumpUntil([&] { return p->bytesWritten() > 0; }));
        p->dispose();
        EXPECT_FALSE(p->isRunning());
        // Twice the request's time-out of 30000 ms: a transfer that had outlived dispose() would
        // report an error now.
        clock.advance(60000);
        // The condition is never met, so this just runs the event loop for 100 ms, time enough for
        // a late event or for the file to be removed.
        pumpUntil([] { return false; }, 100);
        EXPECT_FALSE(r.ended());
        expectNoFile(t);
        EXPECT_THROW(p->start(get("/stall"), t), std::logic_error);
    }
}

TEST_F(BodyPumpTest, AStartThatCannotRunTouchesNothing)
{
    server.route("GET", "/x", body("x"));
    // Two of the refused starts below aim at this file. If start() cleared its target before
    // making its checks, the text would be missing at the end.
    ASSERT_TRUE(file::writeText(path("kept.bin"), "kept"));

    // A start while a run is under way is refused; the run goes on.
    pump->start(get("/x"), target("first.bin"));
    EXPECT_THROW(pump->start(get("/x"), target("kept.bin")), std::logic_error);
    ASSERT_TRUE(pumpUntil([&] { return rec.ended(); }));
    EXPECT_EQ(rec.events.back(), "complete");
    EXPECT_EQ(readAll(path("first.bin")), "x");
    // The pump is idle here, so it is the target without a path that is refused, and with another
    // exception than a start at the wrong time.
    EXPECT_THROW(pump->start(get("/x"), PumpTarget{}), std::invalid_argument);

    // No client to send with.
    client.reset();
    rec.clear();
    EXPECT_THROW(pump->start(get("/x"), target("kept.bin", ".part")), std::logic_error);
    EXPECT_FALSE(pump->isRunning());
    pumpPending();
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(readAll(path("kept.bin")), "kept");
    // The one request is that of first.bin; none of the refused starts reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

namespace {

// The most the kernel may buffer of one loopback connection, both ends
// together: the largest receive and send buffers its automatic tuning may
// grow to (the last figure of each setting), or a guess where it says none.
std::size_t kernelSocketBuffers()
{
    // simplified() turns tabs and the line end into single blanks, so that split() yields clean
    // fields: "4096 131072 6291456" gives 6291456. A file that cannot be opened, or whose last
    // field is no number, counts as 8 MB, which makes 16 MB for the two together.
    const auto largest = [](const char* path) -> std::size_t {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) return 8u * 1024 * 1024;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        bool ok = false;
        const qulonglong value = fields.isEmpty() ? 0 : fields.last().toULongLong(&ok);
        return ok ? std::size_t(value) : 8u * 1024 * 1024;
    };
    return largest("/proc/sys/net/ipv4/tcp_rmem") + largest("/proc/sys/net/ipv4/tcp_wmem");
}

} // namespace

TEST_F(BodyPumpTest, AFileFallingBehindHoldsTheNetworkBack)
{
    struct Case {
        const char* what;
        std::int64_t queueBound;
    };
    // A bound of 1 is already reached by a single queued byte, so the pump has to wait for each
    // chunk to be written before it takes the next.
    const Case cases[] = {
        {"one chunk at a time", 1},
        {"a queue of 1 MB", 1024 * 1024},
    };
    // Larger than twice what the kernel alone may take of it, so that a
    // sender held back by the pump is told from one the kernel absorbs.
    const std::size_t size = std::max<std::size_t>(32u * 1024 * 1024, 2 * kernelSocketBuffers() + 8u * 1024 * 1024);
    const std::string bytes = patterned(size, 9);
    server.route("GET", "/big", body(bytes));
    Request request = get("/big");
    // The queue's bound alone would not be enough: without a limit here the client would go on
    // reading the socket into its own memory while the pump waits.
    request.readBufferSize = 64 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.clear();
        // Holding starts before the run, so not even the first write gets through and the queue
        // can only fill.
        auto held = std::make_unique<HeldFileSteps>(FileOp::Write);
        PumpTarget t = target("held.bin");
        t.queueBound = c.queueBound;
        // The server's count runs on over both cases, so each one measures from its own start.
        const std::size_t sentBefore = server.bodyBytesSent();
        pump->start(request, t);

        // Anything queued and the request's read buffer: the most ever held.
        const std::int64_t bound = c.queueBound - 1 + request.readBufferSize;
        std::int64_t peak = 0;
        // Sees the queue only when a wait checks its condition, so each wait of this test takes a
        // sample on every check.
        auto sample = [&] { peak = std::max(peak, pump->bytesQueued()); };
        ASSERT_TRUE(pumpUntil([&] {
            sample();
            return pump->bytesQueued() >= c.queueBound && pump->bytesAvailable() >= request.readBufferSize;
        })) << "the queue fills, then the read buffer";
        // However long it stays so, memory does not grow and the sender
        // waits: once the kernel's buffers have filled, nothing more goes out.
        const auto hold = [&] {
            pumpUntil([&] {
                sample();
                return false;
            }, 300);
        };
        hold();
        // The first hold gives the kernel's buffers time to fill, and what was sent up to here is
        // the base. During the second hold no more than 4 * 64 KB = 256 KB may follow.
        const std::size_t sentHeld = server.bodyBytesSent() - sentBefore;
        hold();
        EXPECT_LE(peak, bound);
        EXPECT_LE(pump->bytesAvailable(), request.readBufferSize);
        EXPECT_LT(server.bodyBytesSent() - sentBefore, size / 2) << "the sender is held back";
        EXPECT_LE(server.bodyBytesSent() - sentBefore - sentHeld, std::size_t(4 * request.readBufferSize))
            << "the sender goes on while the file is held";
        EXPECT_FALSE(rec.ended());

        // Writing resumes, and the same run has to finish with every byte in place: holding back
        // must delay the body, not lose any of it.
        held->release();
        ASSERT_TRUE(pumpUntil([&] {
            sample();
            return rec.ended();
        }, 60000));
        held.reset();
        ASSERT_EQ(rec.events.back(), "complete") << (rec.failure ? rec.failure->message : "");
        // While the body drains, Qt's network thread may hand over what it had in flight on top
        // of a full read buffer (seen up to twice the buffer and a segment under load), so the
        // queue can briefly take that much; it still never grows with the body's size.
        EXPECT_LE(peak, c.queueBound - 1 + 4 * request.readBufferSize);
        EXPECT_TRUE(readAll(t.path) == bytes) << "the file differs from the body";
    }
}
