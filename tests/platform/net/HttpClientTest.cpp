// The HTTP client against the loopback test server: real sockets on
// 127.0.0.1, the inactivity time-out on the manual clock.
#include "platform/core/ManualClock.h"
#include "platform/net/ClientCore.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/http/HttpServer.h"
#include "support/http/TestCertificates.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QtGlobal>

#include "support/Patterned.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::net;
using testsupport::pumpPending;
using testsupport::patterned;
using testsupport::pumpUntil;
using testsupport::http::HttpServer;
using testsupport::http::Reply;
using testsupport::http::TestCertificateAuthority;

namespace {

using testsupport::http::Faults;

// Each of these helpers starts from a default Faults and sets only the fields it is given, so a
// test names just the fault it needs and the rest keep their defaults.
Faults delayedHead(int ms) { Faults f; f.delayBeforeHeadMs = ms; return f; }
Faults trickled(std::size_t chunk) { Faults f; f.trickleChunk = chunk; return f; }
// droppedAfter(1500) leaves trickleChunk at 0, while droppedAfter(700, 100) also sets it, so the
// body goes out in pieces before the cut.
Faults droppedAfter(std::size_t n, std::size_t chunk = 0) { Faults f; f.dropAfter = n; f.trickleChunk = chunk; return f; }
Faults stalledAfter(std::size_t n) { Faults f; f.stallAfter = n; return f; }
Faults announcing(std::size_t length) { Faults f; f.contentLength = length; return f; }

Request get(std::string url)
{
    return Request::get(std::move(url));
}

// Everything a request reports, in order.
struct Recorder {
    // Event names in the order of delivery, so a test can check both the order and how often
    // something was reported.
    std::vector<std::string> events;
    // The payloads below are copied out of the events, so they can be read long after the listener
    // has returned.
    std::optional<ResponseHead> head;
    std::optional<Response> response;
    std::optional<Failure> failure;
    std::vector<Progress> progress;

    // The listeners keep a pointer to this recorder, so it must stay alive and at the same address
    // while the request can still report. Tests that keep recorders in a vector give it its full
    // size before attaching.
    void attach(HttpRequest& r)
    {
        r.addEventListener(HttpRequest::EVENT_STATUS, makeListener([this](Event& e) {
            events.push_back("status");
            // Each event type carries its own payload type, so the type asked for here has to
            // match the event the listener is registered for.
            head = *e.dataAs<ResponseHead>();
        }));
        r.addEventListener(HttpRequest::EVENT_PROGRESS, makeListener([this](Event& e) {
            events.push_back("progress");
            progress.push_back(*e.dataAs<Progress>());
        }));
        r.addEventListener(HttpRequest::EVENT_COMPLETE, makeListener([this](Event& e) {
            events.push_back("complete");
            response = *e.dataAs<Response>();
        }));
        r.addEventListener(HttpRequest::EVENT_ERROR, makeListener([this](Event& e) {
            events.push_back("error");
            failure = *e.dataAs<Failure>();
        }));
    }
    // Either outcome counts as the end. A cancelled request sets neither, so waiting for this
    // after a cancel would run until the wait gives up.
    bool ended() const { return response || failure; }
};

// Members are destroyed in reverse order: the client goes first, then the server, and the clock
// last, so the clock outlives both.
class HttpClientTest : public ::testing::Test {
protected:
    // HttpsTest overrides this with an empty body, so a test there has to call listen itself if it
    // needs the plain server.
    void SetUp() override { server.listen(); }

    // Sends and waits for the outcome.
    std::shared_ptr<HttpRequest> run(Request request, Recorder& rec, HttpClient* via = nullptr)
    {
        // Without an explicit client the fixture's own is used. The listeners are attached only
        // after send, which loses nothing because outcomes are reported from the event loop and
        // not inside send.
        auto r = (via ? *via : client).send(std::move(request));
        rec.attach(*r);
        // This is an EXPECT because the ASSERT macros need a function returning void. After a
        // failed wait the test goes on, so callers check rec.response or rec.failure themselves
        // before using it.
        EXPECT_TRUE(pumpUntil([&] { return rec.ended(); }));
        return r;
    }

    // A round trip to the server: whatever the event loop held before is
    // delivered by the time it is done.
    void barrier()
    {
        // The barrier's own request is recorded by the server too, so a test that counts requests
        // has to clear them after calling this.
        server.route("GET", "/barrier", Reply::text("ok"));
        Recorder rec;
        run(get(server.url("/barrier")), rec);
        // One more turn for whatever was queued while the barrier's own answer was being
        // delivered.
        pumpPending();
    }

    ManualClock clock;
    HttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, GetSendsQueryVariablesWithRepeatedListPairsInOrder)
{
    server.route("GET", "/api/", Reply::json(R"({"ok":true})"));
    // The URL already has a query, so the pairs must be added to fixed=1 and not replace it. Three
    // pairs share one name, and their values hold a plus, a blank, separators and non-ASCII
    // letters.
    Request r = Request::get(server.url("/api/?fixed=1"), {{"method", "delta-update"},
                                                           {"packages-installed[]", "a1"},
                                                           {"packages-installed[]", "b+2 &=/?"},
                                                           {"packages-installed[]", "Grüße"},
                                                           {"empty", ""}});
    // A GET can carry a content type without a body: the header is expected on the server while
    // the body stays empty.
    r.contentType = "application/json";
    Recorder rec;
    run(r, rec);

    ASSERT_TRUE(rec.response);
    // An ASSERT, because the next line takes element 0.
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& got = server.requests()[0];
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.path, "/api/");
    EXPECT_EQ(got.queryValues("fixed"), std::vector<std::string>{"1"});
    EXPECT_EQ(got.queryValues("method"), std::vector<std::string>{"delta-update"});
    // The values come back whole and in the order given only if &, =, / and ? were encoded; left
    // bare, the & would split the second value into two pairs.
    EXPECT_EQ(got.queryValues("packages-installed[]"), (std::vector<std::string>{"a1", "b+2 &=/?", "Grüße"}));
    EXPECT_EQ(got.queryValues("empty"), std::vector<std::string>{""});
    // A plus sign is sent encoded, so no form decoder takes it for a blank.
    EXPECT_NE(got.rawQuery.find("b%2B2"), std::string::npos) << got.rawQuery;
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    EXPECT_TRUE(got.body.empty());
    // Nothing comes from a cache on the way either.
    EXPECT_EQ(got.header("Cache-Control"), "no-cache");
    EXPECT_EQ(rec.response->text(), R"({"ok":true})");
}

TEST_F(HttpClientTest, PostSendsTheTextBodyWithItsContentType)
{
    server.route("POST", "/tolvo/api/", Reply::json(R"({"c":"reply"})"));
    // The body holds +, / and =, which need encoding in a query but must reach the server
    // unchanged in a body.
    Request r = Request::post(server.url("/tolvo/api/"), R"({"rq":{"app":"x","country":"DE"},"c":"Zm9vYmFy+/="})",
                              "application/json");
    Recorder rec;
    // run receives a copy of r, so r.body is still intact for the comparisons below.
    run(r, rec);

    ASSERT_TRUE(rec.response);
    EXPECT_EQ(rec.response->status(), 200);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& got = server.requests()[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, r.body);
    EXPECT_EQ(got.header("Content-Type"), "application/json");
    // The length is counted in bytes, which is what std::string::size gives.
    EXPECT_EQ(got.header("Content-Length"), std::to_string(r.body.size()));
}

TEST_F(HttpClientTest, FollowsRedirectsAndReportsOnlyTheFinalResponse)
{
    server.route("GET", "/final", Reply::text("arrived"));
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        // Requests left from the previous status would spoil the count of three below.
        server.clearRequests();
        server.route("GET", "/first", Reply::redirect(server.url("/second"), status));
        // The first hop redirects to an absolute URL and the second to a bare path, which has to
        // be resolved against the URL that sent it.
        server.route("GET", "/second", Reply::redirect("/final", status));
        Recorder rec;
        run(get(server.url("/first")), rec);
        ASSERT_TRUE(rec.response);
        EXPECT_EQ(rec.response->status(), 200);
        EXPECT_EQ(rec.response->body, "arrived");
        // The two redirect answers have heads of their own, and neither may surface as a status
        // event.
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "status"), 1);
        EXPECT_EQ(rec.head->url, server.url("/final"));
        // One request each for /first, /second and /final.
        EXPECT_EQ(server.requests().size(), 3u);
    }
}

TEST_F(HttpClientTest, StatusArrivesBeforeTheBodyAndBeforeTheEnd)
{
    // The head goes out, the body never: the status alone must come through.
    Reply held = Reply::text(patterned(4000), "application/octet-stream", 201);
    held.headers.emplace_back("X-Marker", "m1");
    // The stall comes before the first body byte, while the head still announces all 4000.
    held.faults.stallAfter = 0;
    server.route("GET", "/held", held);
    Recorder rec;
    auto r = client.send(get(server.url("/held")));
    rec.attach(*r);
    ASSERT_TRUE(pumpUntil([&] { return rec.head.has_value(); }));
    // The comparison is exact: with no body byte received there must be no progress event either.
    EXPECT_EQ(rec.events, std::vector<std::string>{"status"});
    EXPECT_EQ(rec.head->status, 201);
    // The server sent X-Marker, so finding it in lower case shows that header lookup ignores case.
    EXPECT_EQ(rec.head->header("x-marker"), "m1");
    EXPECT_EQ(rec.head->contentLength, 4000);
    ASSERT_TRUE(r->head());
    EXPECT_EQ(r->head()->status, 201);
    // The body would never come, so the request is ended here before the second exchange starts.
    r->cancel();

    // On a whole exchange the status still comes first.
    Reply slow = Reply::text(patterned(600), "application/octet-stream");
    // 600 bytes in pieces of 50 make 12 pieces, but several may arrive together. The checks below
    // therefore fix no number of reports, only that loaded never falls and ends at 600.
    slow.faults = trickled(50);
    server.route("GET", "/trickled", slow);
    Recorder rec2;
    run(get(server.url("/trickled")), rec2);
    ASSERT_TRUE(rec2.response);
    EXPECT_EQ(rec2.events.front(), "status");
    EXPECT_EQ(rec2.events.back(), "complete");
    EXPECT_EQ(rec2.response->body, patterned(600));
    // Starts at 1 because each report is compared with the one before it.
    for (std::size_t i = 1; i < rec2.progress.size(); ++i) EXPECT_GE(rec2.progress[i].loaded, rec2.progress[i - 1].loaded);
    EXPECT_EQ(rec2.progress.back().loaded, 600);
    EXPECT_EQ(rec2.progress.back().total, 600);
}

TEST_F(HttpClientTest, AnHttpErrorStatusIsAnAnswerNotAFailure)
{
    for (int status : {400, 401, 403, 404, 410, 500, 503}) {
        SCOPED_TRACE(status);
        server.route("GET", "/s", Reply::json(R"({"error":"x"})", status));
        Recorder rec;
        run(get(server.url("/s")), rec);
        // Any complete answer from the server ends in a complete event whatever its status. The
        // error event is left for exchanges that yield no usable answer, so callers have to look
        // at status() themselves.
        EXPECT_FALSE(rec.failure);
        ASSERT_TRUE(rec.response);
        EXPECT_EQ(rec.response->status(), status);
        EXPECT_EQ(rec.response->body, R"({"error":"x"})");
        EXPECT_EQ(rec.events.front(), "status");
    }
    // No route was set up for this path, so the 404 is the server's own answer.
    Recorder missing;
    run(get(server.url("/nothing-here")), missing);
    ASSERT_TRUE(missing.response);
    EXPECT_EQ(missing.response->status(), 404);
}

TEST_F(HttpClientTest, AnEmptyBodyCompletes)
{
    server.route("GET", "/empty", Reply::text(""));
    // A 204 has no body by definition, whereas /empty is a 200 whose body has length zero. Both
    // have to reach Complete without waiting for bytes.
    Reply noContent;
    noContent.status = 204;
    server.route("GET", "/none", noContent);
    for (Reading reading : {Reading::Whole, Reading::Streamed}) {
        for (const char* path : {"/empty", "/none"}) {
            SCOPED_TRACE(path);
            Request r = get(server.url(path));
            r.reading = reading;
            Recorder rec;
            auto req = run(r, rec);
            ASSERT_TRUE(rec.response);
            EXPECT_FALSE(rec.failure);
            // In streamed mode the response's body is empty in any case, so there the
            // bytesAvailable check is the one that tells.
            EXPECT_TRUE(rec.response->body.empty());
            EXPECT_EQ(req->bytesAvailable(), 0);
            EXPECT_EQ(req->state(), HttpRequest::State::Complete);
        }
    }
}

TEST_F(HttpClientTest, ABodyShorterThanItsLengthOrCutOffIsATransportFailure)
{
    struct Case {
        const char* name;
        Faults faults;
    };
    // The body is 5000 bytes long. Announcing 9000 leaves it 4000 short, dropping at 0 sends the
    // head alone, and the last case sends 700 bytes in pieces of 100 before the cut.
    const Case cases[] = {
        {"announces more than it sends", announcing(9000)},
        {"drops the connection mid-body", droppedAfter(1500)},
        {"drops right after the head", droppedAfter(0)},
        {"trickles, then drops", droppedAfter(700, 100)},
    };
    for (const auto& c : cases) {
        // In streamed mode bytes may already be readable when the cut comes, so the failure has to
        // hold for both ways of reading.
        for (Reading reading : {Reading::Whole, Reading::Streamed}) {
            SCOPED_TRACE(c.name);
            Reply reply = Reply::text(patterned(5000), "application/octet-stream");
            reply.faults = c.faults;
            server.route("GET", "/short", reply);
            Request r = get(server.url("/short"));
            r.reading = reading;
            Recorder rec;
            auto req = run(r, rec);
            EXPECT_FALSE(rec.response);
            ASSERT_TRUE(rec.failure);
            // The head may have arrived with status 200, yet a partial body must not pass for a
            // complete answer.
            EXPECT_EQ(rec.failure->kind, FailureKind::Transport);
            // The manual clock is not advanced here, so the failure must come from the connection
            // itself.
            EXPECT_FALSE(rec.failure->timedOut);
            EXPECT_EQ(req->state(), HttpRequest::State::Failed);
            // Bytes received before the failure are no longer offered for reading.
            EXPECT_EQ(req->bytesAvailable(), 0);
        }
    }
}

TEST_F(HttpClientTest, ARefusedConnectionIsATransportFailure)
{
    HttpServer gone;
    // Listening and closing again yields a port that existed a moment ago and now has nobody
    // behind it. The URL is taken before the close.
    gone.listen();
    const std::string url = gone.url("/x");
    gone.close();
    Recorder rec;
    run(get(url), rec);
    ASSERT_TRUE(rec.failure);
    EXPECT_EQ(rec.failure->kind, FailureKind::Transport);
    // Nothing was received, so the error comes alone, without a status before it.
    EXPECT_TRUE(rec.events == std::vector<std::string>{"error"});
}

TEST_F(HttpClientTest, ABadUrlFailsLaterNotInsideSend)
{
    // An empty string, text that is no URL, two schemes other than http and https, and an http URL
    // without a host.
    for (const char* url : {"", "not a url", "ftp://127.0.0.1/file", "file:///etc/hostname", "http://"}) {
        SCOPED_TRACE(url);
        Recorder rec;
        auto r = client.send(get(url));
        rec.attach(*r);
        // A failure reported inside send would come before the listeners exist and be lost, and
        // the wait below would then run out. Nothing may be recorded until the event loop turns.
        EXPECT_TRUE(rec.events.empty());
        ASSERT_TRUE(pumpUntil([&] { return rec.ended(); }));
        ASSERT_TRUE(rec.failure);
        EXPECT_EQ(rec.failure->kind, FailureKind::Transport);
    }
}

TEST_F(HttpClientTest, AStalledTransferEndsByTheInactivityTimeOut)
{
    struct Case {
        const char* name;
        Faults faults;
        // -1 marks the case where not even a head arrives, so that the client has nothing to
        // observe.
        std::int64_t bytesBeforeStall;
    };
    const Case cases[] = {
        {"no head ever", delayedHead(3600 * 1000), -1},
        {"head, then nothing", stalledAfter(0), 0},
        {"part of the body, then nothing", stalledAfter(300), 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The server's count runs on across cases, so each round compares with the value it
        // started from.
        const int closedBefore = server.connectionsClosed();
        Reply reply = Reply::text(patterned(1000), "application/octet-stream");
        reply.faults = c.faults;
        server.route("GET", "/stall", reply);
        Request req = get(server.url("/stall"));
        req.inactivityTimeoutMs = 5000;
        Recorder rec;
        auto r = client.send(req);
        rec.attach(*r);
        ASSERT_TRUE(pumpUntil([&] {
            // Without a head the only sign that the transfer is under way is the request's arrival
            // at the server. In the other cases the test waits until exactly the bytes before the
            // stall have come in.
            if (c.bytesBeforeStall < 0) return !server.requests().empty();
            return rec.head && r->progress().loaded == c.bytesBeforeStall;
        }));
        // Activity still queued has to be handled before the clock moves, because handling it
        // later would move the due time as well.
        pumpPending();
        // 4999 ms must not be enough, and the one further millisecond below reaches the limit of
        // 5000 exactly.
        clock.advance(4999);
        EXPECT_FALSE(rec.ended());
        clock.advance(1);
        // Checked without turning the event loop: the time-out is delivered from within
        // clock.advance.
        ASSERT_TRUE(rec.failure);
        EXPECT_EQ(rec.failure->kind, FailureKind::Transport);
        EXPECT_TRUE(rec.failure->timedOut);
        EXPECT_FALSE(rec.response);
        // The connection is given up, so the server sees it close.
        EXPECT_TRUE(pumpUntil([&] { return server.connectionsClosed() > closedBefore; }));
        // Listening afresh separates the rounds. The URL is built inside the loop, so it follows
        // the server wherever it listens.
        server.close();
        server.listen();
    }
}

TEST_F(HttpClientTest, ActivityPutsTheInactivityTimeOutOff)
{
    Reply reply = Reply::text(patterned(1000), "application/octet-stream");
    // 200 of the 1000 bytes arrive and then nothing, which gives one burst of activity to restart
    // the countdown.
    reply.faults.stallAfter = 200;
    server.route("GET", "/late", reply);
    Request req = get(server.url("/late"));
    req.inactivityTimeoutMs = 5000;
    Recorder rec;
    auto r = client.send(req);
    rec.attach(*r);
    clock.advance(4000); // nothing has moved yet: due at 5000
    ASSERT_TRUE(pumpUntil([&] { return r->progress().loaded == 200; }));
    clock.advance(4000); // the bytes moved it to 9000
    // The clock stands at 8000, past the first due time of 5000. Had the bytes not counted as
    // activity, the request would have failed by now.
    EXPECT_FALSE(rec.ended());
    // 8000 + 1000 reaches 9000, which is 5000 after the last activity.
    clock.advance(1000);
    ASSERT_TRUE(rec.failure);
    EXPECT_TRUE(rec.failure->timedOut);
}

TEST_F(HttpClientTest, EightTransfersToOneHostRunAtOnce)
{
    // As many as the installer's workers: none of them waits for another.
    constexpr int count = 8;
    Reply reply = Reply::text(patterned(5000), "application/octet-stream");
    // The server keeps back each answer until releaseHeld, so a request cannot finish early and
    // free its connection for another.
    reply.faults.held = true;
    server.route("GET", "/held", reply);
    // Sized once and never grown, because the attached listeners hold the addresses of the
    // elements.
    std::vector<Recorder> recs(count);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < count; ++i) {
        requests.push_back(client.send(get(server.url("/held?n=" + std::to_string(i)))));
        recs[i].attach(*requests.back());
    }
    // Eight answers held at the same moment means that all eight requests had reached the server
    // before any of them was answered.
    ASSERT_TRUE(pumpUntil([&] { return server.heldCount() == count; })) << server.heldCount();
    // One connection for each transfer, so none was queued behind another.
    EXPECT_EQ(server.connectionsOpened(), count);
    EXPECT_EQ(server.releaseHeld(), count);
    ASSERT_TRUE(pumpUntil([&] { return std::all_of(recs.begin(), recs.end(), [](const Recorder& r) { return r.ended(); }); }));
    for (const auto& rec : recs) {
        ASSERT_TRUE(rec.response);
        EXPECT_EQ(rec.response->body, patterned(5000));
    }
}

TEST_F(HttpClientTest, ARequestWaitingForAConnectionIsNotTimedOut)
{
    // More transfers to one host than the client opens connections to it:
    // the last two wait inside Qt while the others stall, then go slowly.
    constexpr int running = detail::CONNECTIONS_PER_HOST * detail::MANAGER_COUNT;
    constexpr int waiting = 2;
    constexpr double timeoutMs = 30000;
    Reply reply = Reply::text(patterned(2000), "application/octet-stream");
    reply.faults.held = true;
    // Once released, a body of 2000 bytes goes out in pieces of 250.
    reply.faults.trickleChunk = 250;
    server.route("GET", "/slow", reply);
    std::vector<Recorder> recs(running + waiting);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        Request r = get(server.url("/slow?n=" + std::to_string(i)));
        r.inactivityTimeoutMs = timeoutMs;
        requests.push_back(client.send(r));
        recs[i].attach(*requests.back());
    }
    auto count = [&](auto pred) { return std::count_if(recs.begin(), recs.end(), pred); };
    auto completed = [](const Recorder& r) { return r.response.has_value(); };
    auto timedOut = [](const Recorder& r) { return r.failure && r.failure->timedOut; };

    ASSERT_TRUE(pumpUntil([&] { return server.heldCount() == running; })) << server.heldCount();
    pumpPending();
    // Every connection is busy, so the server must not have seen the two waiting requests yet.
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(running));
    // The clock moves to 20000, still short of the 30000 that the running requests are allowed.
    clock.advance(timeoutMs - 10000);
    EXPECT_EQ(count([](const Recorder& r) { return r.ended(); }), 0);

    // The held ones go on and end; the waiting ones are sent on the freed
    // connections, 20 s after they were made, and held in their turn.
    EXPECT_EQ(server.releaseHeld(), running);
    // Both conditions are needed: the first group has finished, and the waiting requests have been
    // sent and are now held.
    ASSERT_TRUE(pumpUntil([&] { return count(completed) == running && server.heldCount() == waiting; }));
    pumpPending();
    // The clock stands at 40000. The last two requests were made 40 s ago, past their limit, but
    // sent only 20 s ago. They survive only if the countdown starts with the sending.
    clock.advance(20000);
    EXPECT_EQ(count(timedOut), 0) << "a request timed out while it waited for a connection";
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r->isRunning(); }), waiting);

    // Once sent, a request whose server says nothing still times out.
    clock.advance(timeoutMs);
    EXPECT_EQ(count(timedOut), waiting);
    EXPECT_EQ(count(completed), running);
}

TEST_F(HttpClientTest, NoEventFollowsACancelOrADispose)
{
    // The moment at which the test stops the request. ProgressDropped also gives up the test's
    // reference from inside the listener.
    enum class At { AfterSend, Status, Progress, ProgressDropped };
    struct Case {
        const char* name;
        At at;
        bool dispose;
    };
    const Case cases[] = {
        {"cancel right after send", At::AfterSend, false},
        {"cancel on the status", At::Status, false},
        {"cancel mid-body", At::Progress, false},
        {"dispose mid-body", At::Progress, true},
        {"dispose and drop mid-body", At::ProgressDropped, true},
    };
    Reply reply = Reply::text(patterned(20000), "application/octet-stream");
    // The stall at 3000 of 20000 bytes keeps the exchange from finishing by itself, so it can only
    // end through the stop.
    reply.faults.stallAfter = 3000;
    server.route("GET", "/long", reply);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int closedBefore = server.connectionsClosed();
        std::vector<std::string> events;
        bool stopped = false;
        std::shared_ptr<HttpRequest> r = client.send(get(server.url("/long")));
        auto stop = [&] {
            if (c.dispose) r->dispose(); else r->cancel();
            // This runs while the request is still delivering its event, so the request must get
            // through the rest of that delivery after the test has let go of it.
            if (c.at == At::ProgressDropped) r.reset();
            stopped = true;
        };
        for (const char* type : {HttpRequest::EVENT_STATUS, HttpRequest::EVENT_PROGRESS, HttpRequest::EVENT_COMPLETE,
                                 HttpRequest::EVENT_ERROR}) {
            // type is captured by value because it changes with each turn of the inner loop. The
            // locals captured by reference live until the end of the round.
            r->addEventListener(type, makeListener([&, type](Event&) {
                events.push_back(type);
                // A late event is recorded first and shows up in the comparison below. Returning
                // here keeps stop from running twice, when r may already be null.
                if (stopped) return;
                if (c.at == At::Status && events.back() == HttpRequest::EVENT_STATUS) stop();
                if ((c.at == At::Progress || c.at == At::ProgressDropped) && events.back() == HttpRequest::EVENT_PROGRESS)
                    stop();
            }));
        }
        if (c.at == At::AfterSend) {
            // The event loop has not turned since send, so no event at all may be recorded in this
            // case.
            stop();
        } else {
            ASSERT_TRUE(pumpUntil([&] { return stopped; }));
            // Checked only for requests stopped during the exchange; one cancelled right after
            // send may never have opened a connection.
            EXPECT_TRUE(pumpUntil([&] { return server.connectionsClosed() > closedBefore; }));
        }
        // A copy, so that events recorded after this point make the two lists differ.
        const auto seen = events;
        barrier();
        EXPECT_EQ(events, seen);
        // r is null in the case that dropped it, so there is no state left to ask for.
        if (r) {
            EXPECT_EQ(r->state(), HttpRequest::State::Cancelled);
            EXPECT_EQ(r->bytesAvailable(), 0);
        }
        clock.advance(60000); // no time-out wakes a cancelled request either
        EXPECT_EQ(events, seen);
        server.clearRequests();
    }
}

// Collects what Qt warns about while it lives.
class QtWarnings {
public:
    // The handler is installed before s_active is set. A message in between is dropped by the null
    // check in handle.
    QtWarnings() { _previous = qInstallMessageHandler(&QtWarnings::handle); s_active = this; }
    ~QtWarnings()
    {
        // Cleared before the old handler returns, so no message is added to an object that is
        // going away.
        s_active = nullptr;
        qInstallMessageHandler(_previous);
    }
    std::vector<std::string> messages;

private:
    // Static because Qt takes a plain function pointer; s_active leads back to the object. Debug
    // and info messages are skipped, and nothing is passed on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (s_active && type != QtDebugMsg && type != QtInfoMsg) s_active->messages.push_back(text.toStdString());
    }
    // There is room for one collector only: a second one would take over the messages, and its end
    // would stop the collecting.
    static inline QtWarnings* s_active = nullptr;
    QtMessageHandler _previous = nullptr;
};

TEST_F(HttpClientTest, ARequestStoppedFromItsOwnEventsLeavesQtNothingToComplainAbout)
{
    // An error status is what the downloaders stop on; Qt's network thread
    // has often finished that reply already when the status is reported.
    QtWarnings warnings;
    for (int status : {200, 404, 500}) {
        // Three statuses, two events and two ways to stop make twelve rounds. The body is not
        // empty, so a progress event can be relied on.
        for (const char* at : {HttpRequest::EVENT_STATUS, HttpRequest::EVENT_PROGRESS}) {
            for (bool dispose : {false, true}) {
                SCOPED_TRACE(std::to_string(status) + " " + at + (dispose ? " dispose" : " cancel"));
                server.route("GET", "/s", Reply::json(R"({"error":"x"})", status));
                auto r = client.send(get(server.url("/s")));
                bool stopped = false;
                r->addEventListener(at, makeListener([&](Event&) {
                    if (dispose) r->dispose(); else r->cancel();
                    stopped = true;
                }));
                ASSERT_TRUE(pumpUntil([&] { return stopped; }));
                // A complaint about the stopped reply may come only when the event loop turns
                // again, so each round ends with a barrier.
                barrier();
            }
        }
    }
    // front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(warnings.messages.empty()) << warnings.messages.front();
}

TEST_F(HttpClientTest, TheRequestMayBeDroppedInsideItsOwnCompletion)
{
    server.route("GET", "/x", Reply::text("done"));
    std::shared_ptr<HttpRequest> r = client.send(get(server.url("/x")));
    std::string body;
    r->addEventListener(HttpRequest::EVENT_COMPLETE, makeListener([&](Event& e) {
        // Copied out before the reset, as the response may go together with the request.
        body = e.dataAs<Response>()->body;
        // Gives up the test's only reference from within the request's own event.
        r.reset();
    }));
    // The listener clears r itself, so a null r is the sign that the completion ran.
    ASSERT_TRUE(pumpUntil([&] { return r == nullptr; }));
    EXPECT_EQ(body, "done");
    // Lets anything still queued for the dropped request come up while the test is watching.
    barrier();
}

TEST_F(HttpClientTest, ARequestOutlivesItsClient)
{
    server.route("GET", "/x", Reply::text("still here"));
    Recorder rec;
    std::shared_ptr<HttpRequest> r;
    {
        // Destroyed at the closing brace, before the event loop has turned, so the answer cannot
        // have been delivered yet.
        HttpClient shortLived;
        r = shortLived.send(get(server.url("/x")));
        rec.attach(*r);
    }
    // The inner client was the newer one; once it is gone, the fixture's client has to be the
    // current one.
    EXPECT_EQ(&HttpClient::current(), &client);
    ASSERT_TRUE(pumpUntil([&] { return rec.ended(); }));
    ASSERT_TRUE(rec.response);
    EXPECT_EQ(rec.response->body, "still here");
}

TEST_F(HttpClientTest, TextDropsTheByteOrderMarkAndReplacesBrokenSequences)
{
    // The literal is split before the e because e is a hex digit and would be read as part of the
    // \x9F escape.
    server.route("GET", "/t", Reply::text("\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e \xFF!"));
    Recorder rec;
    run(get(server.url("/t")), rec);
    ASSERT_TRUE(rec.response);
    // The body keeps the raw bytes: 3 for the mark, 2 for Gr, 4 for the two umlaut and sharp-s
    // letters, then e, a blank, the broken byte and the exclamation mark make 13.
    EXPECT_EQ(rec.response->body.size(), 13u);
    // Only text() decodes: the mark is gone, and the single broken byte has become U+FFFD, which
    // is EF BF BD in UTF-8.
    EXPECT_EQ(rec.response->text(), "Grüße \xEF\xBF\xBD!");
}

TEST_F(HttpClientTest, StreamedReadingHandsOverEveryByteInOrder)
{
    const std::string body = patterned(3000);
    Reply reply = Reply::text(body, "application/octet-stream");
    // Pieces of 7 against reads of at most 5 leave unread bytes behind, so the request has to keep
    // them in order between events.
    reply.faults.trickleChunk = 7;
    server.route("GET", "/s", reply);
    Request req = get(server.url("/s"));
    req.reading = Reading::Streamed;
    auto r = client.send(req);
    std::string got;
    int progressEvents = 0;
    bool complete = false;
    std::int64_t lastTotal = 0;
    r->addEventListener(HttpRequest::EVENT_PROGRESS, makeListener([&](Event& e) {
        ++progressEvents;
        lastTotal = e.dataAs<Progress>()->total;
        // Take a few bytes at a time; the rest waits for the next turn.
        got += r->read(5);
    }));
    r->addEventListener(HttpRequest::EVENT_COMPLETE, makeListener([&](Event& e) {
        complete = true;
        // In streamed mode the bytes are handed out through read alone, and the final response
        // repeats none of them.
        EXPECT_TRUE(e.dataAs<Response>()->body.empty());
    }));
    ASSERT_TRUE(pumpUntil([&] { return complete; }));
    // How many reports there are depends on how the bytes arrive; at least one.
    EXPECT_GE(progressEvents, 1);
    EXPECT_EQ(lastTotal, 3000);
    // What was left is still there after the end.
    EXPECT_EQ(r->bytesAvailable(), static_cast<std::int64_t>(body.size() - got.size()));
    // Without an argument read takes all that is left.
    got += r->read();
    EXPECT_EQ(got, body);
    EXPECT_EQ(r->bytesAvailable(), 0);
    // Progress counts what was received, however much of it had been read at the time.
    EXPECT_EQ(r->progress().loaded, 3000);
}

TEST_F(HttpClientTest, AStreamedReaderThatStopsTakingHoldsTheTransferBack)
{
    // 64 KiB against a body of 16 MiB, which is 256 times as much, so the transfer cannot finish
    // unless the reader takes bytes.
    constexpr std::int64_t bound = 64 * 1024;
    const std::string body = patterned(16 * 1024 * 1024);
    server.route("GET", "/big", Reply::text(body, "application/octet-stream"));
    Request req = get(server.url("/big"));
    req.reading = Reading::Streamed;
    req.readBufferSize = bound;
    auto r = client.send(req);
    std::int64_t mostHeld = 0;
    bool taking = false;
    bool complete = false;
    std::string got;
    r->addEventListener(HttpRequest::EVENT_PROGRESS, makeListener([&](Event&) {
        // Measured before reading, when the buffer is at its fullest.
        mostHeld = std::max(mostHeld, r->bytesAvailable());
        if (taking) got += r->read();
    }));
    r->addEventListener(HttpRequest::EVENT_COMPLETE, makeListener([&](Event&) { complete = true; }));

    // The reader takes nothing: the buffer fills to its bound and stays there.
    ASSERT_TRUE(pumpUntil([&] { return r->bytesAvailable() >= bound; }));
    // Further turns of the event loop give more bytes the chance to come in, which would show a
    // buffer that keeps growing.
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    EXPECT_FALSE(complete);
    // The bound is not exact: up to twice its size, 128 KiB, is accepted.
    EXPECT_LE(r->bytesAvailable(), 2 * bound);
    EXPECT_LE(mostHeld, 2 * bound);
    // The socket backs up all the way to the server.
    EXPECT_LT(server.bodyBytesSent(), body.size());
    // The reader's pause is no stall of the peer.
    clock.advance(req.inactivityTimeoutMs * 3);
    EXPECT_TRUE(r->isRunning());

    // Taking again lets the rest flow, every byte in order.
    taking = true;
    // The flag takes effect only at the next progress event, and with a full buffer none may come.
    // This first read makes the room that starts the flow again.
    got += r->read();
    ASSERT_TRUE(pumpUntil([&] { return complete; }, 60000));
    // Picks up what may still lie in the buffer when the complete event arrives.
    got += r->read();
    EXPECT_EQ(got.size(), body.size());
    // A plain comparison, so that a failure does not print two strings of 16 MiB.
    EXPECT_TRUE(got == body);
    EXPECT_LE(mostHeld, 2 * bound);
}

// TLS against a certificate authority made for the test.
class HttpsTest : public HttpClientTest {
protected:
    // Leaves the plain server closed, as these tests start TLS servers of their own.
    void SetUp() override {}

    TestCertificateAuthority authority;
};

TEST_F(HttpsTest, OnlyAVerifiedPeerIsAnswered)
{
    TestCertificateAuthority otherAuthority("Another Test CA");
    struct Case {
        const char* name;
        testsupport::http::TlsIdentity identity;
        const char* host;
        bool clientTrustsAuthority;
        // Whether the client must accept the peer. A refused case has to fail with the Tls kind
        // before any request is sent.
        bool accepted;
    };
    // The first two cases use the same kind of certificate under an address and a name, so issue()
    // without arguments has to cover both. Each refused case changes one thing: the issuer, the
    // host or the client's trust.
    const Case cases[] = {
        {"issued by the trusted authority, by address", authority.issue(), "127.0.0.1", true, true},
        {"issued by the trusted authority, by name", authority.issue(), "localhost", true, true},
        {"self-signed", TestCertificateAuthority::selfSigned(), "127.0.0.1", true, false},
        {"issued by an authority the client does not know", otherAuthority.issue(), "127.0.0.1", true, false},
        {"issued for another host", authority.issue({"other.example"}), "127.0.0.1", true, false},
        {"the client trusts only the system's authorities", authority.issue(), "127.0.0.1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so its counts of requests and failed handshakes start at
        // zero.
        HttpServer tls;
        tls.listenTls(c.identity);
        tls.route("GET", "/secure", Reply::text("secret"));
        HttpClient::Options options;
        // Left empty, the options add no authority, and the client knows only those of the system.
        if (c.clientTrustsAuthority) options.extraCaCertificatesPem = {authority.certificatePem()};
        HttpClient verifying(options);
        Recorder rec;
        run(get(tls.url("/secure", c.host)), rec, &verifying);
        if (c.accepted) {
            ASSERT_TRUE(rec.response) << (rec.failure ? rec.failure->message : "");
            EXPECT_EQ(rec.response->body, "secret");
            EXPECT_EQ(tls.requests().size(), 1u);
        } else {
            EXPECT_FALSE(rec.response);
            ASSERT_TRUE(rec.failure);
            // A kind of its own, so callers can tell a refused certificate from a broken
            // connection.
            EXPECT_EQ(rec.failure->kind, FailureKind::Tls) << rec.failure->message;
            // Nothing was sent to a peer that was not accepted.
            EXPECT_TRUE(tls.requests().empty());
            // The server learns of the refusal through its own socket, which may take further
            // turns of the event loop.
            EXPECT_TRUE(pumpUntil([&] { return tls.handshakesFailed() == 1; }));
        }
    }
}

TEST_F(HttpsTest, ARedirectFromHttpsToHttpIsRefused)
{
    // The redirect needs a plain target that really answers; otherwise a refused connection would
    // produce the same failure.
    server.listen();
    server.route("GET", "/plain", Reply::text("downgraded"));
    HttpServer tls;
    tls.listenTls(authority.issue());
    tls.route("GET", "/up", Reply::redirect(server.url("/plain")));
    HttpClient verifying(HttpClient::Options{{authority.certificatePem()}});
    Recorder rec;
    run(get(tls.url("/up")), rec, &verifying);
    ASSERT_TRUE(rec.failure);
    // The handshake with the first server succeeded, so this is not a Tls failure.
    EXPECT_EQ(rec.failure->kind, FailureKind::Transport);
    // The redirect is refused before anything goes to the plain server.
    EXPECT_TRUE(server.requests().empty());
}

// Without the fixture there is no other client, so hasCurrent can tell whether the failed
// constructor left one registered.
TEST(HttpClientOptions, ATextThatHoldsNoCertificateIsRefused)
{
    EXPECT_THROW(HttpClient(HttpClient::Options{{"not a certificate"}}), std::invalid_argument);
    EXPECT_FALSE(HttpClient::hasCurrent());
}

} // namespace
