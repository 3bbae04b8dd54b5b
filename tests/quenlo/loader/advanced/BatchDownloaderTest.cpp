// The batch downloader: many items on parallel workers, failures collected
// after the running items end, close at any point, destinations kept inside
// the root folder.
#include "quenlo/QuenloTest.h"

#include "quenlo/file/File.h"
#include "quenlo/loader/advanced/BatchDownloader.h"

#include <QDirIterator>

#include <memory>
#include <set>
#include <stdexcept>

using namespace quenlotest;
using platform::Event;
using platform::makeListener;
using platform::net::Request;
using quenlo::file::File;
using quenlo::loader::advanced::BatchDownloader;
using quenlo::loader::advanced::BatchProgress;
using testsupport::pumpUntil;
using testsupport::http::RecordedRequest;
using testsupport::http::Reply;

namespace {

// Every test gets a new batch with the root temp/build and eight workers. The recorder logs only
// "complete", "error" and "close", so a test that needs "progress" adds its own listener.
class BatchDownloaderTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        root = path("temp/build");
        batch->setRootDirectory(File(root));
        batch->setSimultanAmount(8);
    }

    std::string root;
    std::shared_ptr<BatchDownloader> batch = std::make_shared<BatchDownloader>();
    // Must stay declared below batch: members are initialised in declaration order, and this
    // initialiser dereferences batch.
    Recorder rec{*batch, {"complete", "error", "close"}};

    std::string inRoot(const std::string& relative) const { return root + "/" + relative; }
    // Either outcome ends the wait, so a batch that fails where "complete" was expected shows up
    // in the check of the event types and not as a time-out. "close" does not end it, so tests
    // that close the batch wait for it themselves.
    bool waitForOutcome() { return drive([&] { return rec.has("complete") || rec.has("error"); }); }

    // The files below the root, relative to it.
    std::set<std::string> filesOnDisk() const
    {
        // A root that does not exist yields an empty set. Empty folders do not appear, and neither
        // do hidden files, because QDir::Hidden is not among the filters.
        std::set<std::string> out;
        QDirIterator it(QString::fromStdString(root), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) out.insert(QDir(QString::fromStdString(root)).relativeFilePath(it.next()).toStdString());
        return out;
    }

    void routeFailingFirst(const std::string& p, int failing, Reply first, Reply then)
    {
        // The counter lives on the heap because the handler captures by value and outlives this
        // call; copies of the handler then share one count. The postfix increment compares the old
        // value: with failing = 2, calls 0 and 1 get the first reply and call 2 onwards gets the
        // other.
        auto calls = std::make_shared<int>(0);
        server.route("GET", p, [=](const RecordedRequest&) { return (*calls)++ < failing ? first : then; });
    }

    int requestsFor(const std::string& p) const
    {
        int n = 0;
        for (const auto& r : server.requests()) n += r.path == p;
        return n;
    }
};

Reply bodyOf(const std::string& body)
{
    return Reply::text(body, "application/octet-stream");
}

// The batch's error text is a plain concatenation of such lines, one per failed item, each ending
// in a newline. Several expected failures are therefore built by adding results of this function.
std::string notFoundLine(const std::string& worker, const std::string& url)
{
    return worker + ": Stream Error: Invalid HTTP Status code (404) while loading " + url + "\n";
}

} // namespace

TEST_F(BatchDownloaderTest, DownloadsHundredsOfFilesWithEightWorkers)
{
    // A folder on the server, served as the catalogue would be.
    const std::string site = path("site");
    std::map<std::string, std::string> expected;
    std::int64_t total = 0;
    for (int i = 0; i < 300; ++i) {
        // Twelve files are empty (0, 25, 50 ...), 24 are just over 300000 bytes (10, 20, 30 ...),
        // and the rest lie between 1 and 40000 bytes; file 1, for example, has 7919 + 1 = 7920.
        // The test for 25 comes first, so 50 is empty and not large.
        const std::size_t size = (i % 25 == 0) ? 0 : (i % 10 == 0 ? 300000 + i : (i * 7919) % 40000 + 1);
        // Spreads the files over pkg0 to pkg6, so file 8 becomes pkg1/file8.bin. None of these
        // folders is made below the root by the test.
        const std::string name = "pkg" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".bin";
        expected[name] = patterned(size, i);
        total += size;
        writeFile(site + "/" + name, expected[name]);
    }
    server.serveDirectory("/files/", site);
    server.setRecording(false);
    for (const auto& [name, body] : expected) ASSERT_TRUE(batch->add(server.url("/files/" + name), name));

    std::vector<BatchProgress> progress;
    // The data is copied out of the event, because the pointer is only used while the listener
    // runs.
    batch->addEventListener("progress", makeListener([&](Event& e) { progress.push_back(*e.dataAs<BatchProgress>()); }));
    batch->start();
    EXPECT_TRUE(batch->isRunning());
    ASSERT_TRUE(waitForOutcome());

    ASSERT_EQ(rec.types(), std::vector<std::string>{"complete"});
    EXPECT_FALSE(batch->isRunning());
    // With 300 items, this bound holds only if the workers reuse their connections from one item
    // to the next.
    EXPECT_LE(server.connectionsOpened(), 8);
    ASSERT_FALSE(progress.empty());
    // The byte count must match exactly, and the empty files must count as files although they add
    // no bytes.
    EXPECT_EQ(progress.back(), (BatchProgress{total, 300}));
    // Neither counter may ever step back, although eight transfers report into the same totals.
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].loaded, progress[i - 1].loaded);
        EXPECT_GE(progress[i].files, progress[i - 1].files);
    }
    EXPECT_EQ(filesOnDisk().size(), expected.size());
    for (const auto& [name, body] : expected) {
        ASSERT_TRUE(fileExists(inRoot(name))) << name;
        // Comparing inside ASSERT_TRUE keeps a mismatch from printing whole binary bodies.
        ASSERT_TRUE(readFile(inRoot(name)) == body) << name;
    }
}

TEST_F(BatchDownloaderTest, StartWithoutItemsCompletesAtOnce)
{
    batch->start();
    // The event loop is not run between start() and this check, so "complete" has to be sent from
    // within start() itself.
    EXPECT_EQ(rec.types(), std::vector<std::string>{"complete"});
    EXPECT_FALSE(batch->isRunning());
}

TEST_F(BatchDownloaderTest, TheItemAddedLastGoesToTheFirstWorker)
{
    server.route("GET", "/a", bodyOf("a"));
    server.route("GET", "/b", bodyOf("b"));
    server.route("GET", "/c", Reply::notFound());
    batch->add(server.url("/a"), "a.bin");
    batch->add(server.url("/b"), "b.bin");
    batch->add(server.url("/c"), "c.bin");
    batch->start();
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(rec.types(), std::vector<std::string>{"error"});
    // The failing item makes the hand-out order visible: /c was added last, and its line carries
    // the prefix of worker #0.
    EXPECT_EQ(*rec.last<std::string>("error"), notFoundLine("#0", server.url("/c")));
    // With eight workers, all three items are running before the failure is known, so the two good
    // ones still finish.
    EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"a.bin", "b.bin"}));
}

TEST_F(BatchDownloaderTest, DestinationsStayInsideTheRootAndAreAddedOnce)
{
    // A sibling of the root: from temp/build, both "../outside.bin" and "sub/../../outside.bin"
    // resolve to this path.
    const std::string outside = path("temp/outside.bin");
    struct Case {
        std::variant<std::string, File> destination;
        bool accepted;
    };
    // The order matters. The first entry takes sub/one.bin, and the next four are refused only
    // because they name that same file again in another form.
    const std::vector<Case> cases = {
        {std::string("sub/one.bin"), true},
        {std::string("sub/one.bin"), false},                       // twice
        {std::string("sub/./x/../one.bin"), false},                // the same file, written otherwise
        {File(inRoot("sub/one.bin")).url(), false},                // its file URL
        {File(inRoot("sub/one.bin")), false},                      // its file reference
        {File(inRoot("two.bin")).url(), true},                     // a file URL inside
        {File(inRoot("three.bin")), true},                         // a file reference inside
        {std::string("../outside.bin"), false},
        {std::string("sub/../../outside.bin"), false},
        {std::string(outside), false},                             // an absolute path elsewhere
        {File(outside).url(), false},                              // a file URL elsewhere
        {File(outside), false},                                    // a file reference elsewhere
        {std::string("app-storage:/evil.bin"), false},
        {std::string("file:///etc/evil"), false},
        {std::string("file://host/evil"), false},                  // not a local file URL
        {std::string(""), false},                                  // the root itself
        {std::string("."), false},
    };
    server.route("GET", "/x", bodyOf("x"));
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(batch->add(server.url("/x"), BatchDownloader::Destination(c.destination)), c.accepted);
    }
    // Only the three accepted destinations are queued; a refused add leaves nothing behind.
    EXPECT_EQ(batch->pending(), 3u);
    batch->start();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"sub/one.bin", "two.bin", "three.bin"}));
    EXPECT_FALSE(fileExists(outside));
}

TEST_F(BatchDownloaderTest, MisuseIsRefusedWithFixedTexts)
{
    // Runs the call and compares the whole message of the exception. A call that does not throw is
    // recorded as a failure, and the test goes on.
    auto expectError = [](const std::function<void()>& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no error, expected " << text;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), text);
        }
    };
    // Has no root directory and no worker count set, unlike the fixture's batch, so the checks
    // below see the defaults.
    auto fresh = std::make_shared<BatchDownloader>();
    expectError([&] { fresh->add("http://127.0.0.1/x", "rel.bin"); },
                "Cannot add relative file url without root directory");
    expectError([&] { fresh->setSimultanAmount(0); }, "Parameter number must be >= 1");
    writeFile(path("plain.file"), "x");
    expectError([&] { fresh->setRootDirectory(File(path("plain.file"))); },
                "Parameter number must be a existing directory or not existing path");
    expectError([&] { fresh->setRootDirectory(std::nullopt); },
                "Parameter number must be a existing directory or not existing path");
    EXPECT_THROW(fresh->add("", "file:///tmp/x"), std::invalid_argument);
    // A path that does not exist yet is accepted as root; only an existing plain file or no value
    // at all is refused.
    fresh->setRootDirectory(File(path("not/there/yet")));
    // Two is the default, and it also shows that the refused 0 above changed nothing.
    EXPECT_EQ(fresh->simultanAmount(), 2u);

    // While running.
    Reply slow = bodyOf(patterned(200000));
    slow.faults.trickleChunk = 8192;
    server.route("GET", "/slow", slow);
    batch->add(server.url("/slow"), "slow.bin");
    batch->start();
    // Adding, the worker count and the root share this text, while a second start() has its own.
    // All four calls follow start() without running the event loop, so the batch cannot have
    // finished in between.
    const std::string locked = "Cannot perform operation when worker is locked!";
    expectError([&] { batch->add(server.url("/slow"), "other.bin"); }, locked);
    expectError([&] { batch->setSimultanAmount(3); }, locked);
    expectError([&] { batch->setRootDirectory(File(path("elsewhere"))); }, locked);
    expectError([&] { batch->start(); }, "Cannot start download while running");
    ASSERT_TRUE(waitForOutcome());

    // Afterwards the batch is empty and takes a new round, same root and count.
    EXPECT_EQ(batch->simultanAmount(), 8u);
    server.route("GET", "/next", bodyOf("next"));
    EXPECT_TRUE(batch->add(server.url("/next"), "slow.bin")) << "the index was cleared";
    batch->start();
    // The first round's "complete" is still recorded, so waitForOutcome() would return at once
    // here; the second one has to be counted.
    ASSERT_TRUE(drive([&] { return rec.count("complete") == 2; }));
    // The second round writes to the same destination, and the 4 new bytes must replace all 200000
    // old ones.
    EXPECT_EQ(readFile(inRoot("slow.bin")), "next");
}

TEST_F(BatchDownloaderTest, FailuresAreReportedOnceAfterTheRunningItemsEnd)
{
    // Added i0..i4, handed out last first: #0 takes i4, #1 i3, ... #4 i0.
    for (int i = 0; i < 5; ++i) {
        const std::string p = "/i" + std::to_string(i);
        if (i == 1 || i == 3) {
            server.route("GET", p, Reply::notFound());
        } else {
            server.route("GET", p, bodyOf(patterned(50000, i)));
        }
        batch->add(server.url(p), "i" + std::to_string(i) + ".bin");
    }
    batch->start();
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(rec.types(), std::vector<std::string>{"error"});
    // Item i runs on worker 4 - i, so i3 fails on #1 and i1 on #3. Both lines arrive in a single
    // event, the lower worker first.
    EXPECT_EQ(*rec.last<std::string>("error"),
              notFoundLine("#1", server.url("/i3")) + notFoundLine("#3", server.url("/i1")));
    EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"i0.bin", "i2.bin", "i4.bin"}));
    for (int i : {0, 2, 4}) EXPECT_TRUE(readFile(inRoot("i" + std::to_string(i) + ".bin")) == patterned(50000, i));
    EXPECT_FALSE(batch->isRunning());
}

TEST_F(BatchDownloaderTest, AFailureWaitsForTheItemsStillRunningAndStopsHandingOut)
{
    // "held" stalls in its first attempt; "bad" fails its three attempts
    // meanwhile; items not handed out yet are dropped.
    const std::string body = patterned(300000, 4);
    Reply stalled = bodyOf(body);
    stalled.faults.stallAfter = 100000;
    // The first request for /held stops after 100000 of 300000 bytes; the second gets the whole
    // body.
    routeFailingFirst("/held", 1, stalled, bodyOf(body));
    server.route("GET", "/bad", Reply::notFound());
    server.route("GET", "/later", bodyOf("later"));
    // With two workers, /bad goes to #0 and /held to #1, which leaves /later waiting in the queue.
    batch->setSimultanAmount(2);
    batch->add(server.url("/later"), "later.bin");
    batch->add(server.url("/held"), "held.bin");
    batch->add(server.url("/bad"), "bad.bin");
    batch->start();

    ASSERT_TRUE(drive([&] { return requestsFor("/bad") == 3; }));
    // The predicate never holds, so this runs the event loop for the full time and gives an early
    // "error" the chance to show itself.
    testsupport::pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(rec.entries.empty()) << "the error waits for the running item";

    clock.advance(30000); // the stalled attempt times out and is tried again
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(rec.types(), std::vector<std::string>{"error"});
    EXPECT_EQ(*rec.last<std::string>("error"), notFoundLine("#0", server.url("/bad")));
    EXPECT_EQ(requestsFor("/held"), 2);
    EXPECT_TRUE(readFile(inRoot("held.bin")) == body);
    // Worker #0 was free after its failure, yet it must not have taken the next item.
    EXPECT_EQ(requestsFor("/later"), 0);
    EXPECT_EQ(filesOnDisk(), std::set<std::string>{"held.bin"});
}

TEST_F(BatchDownloaderTest, TransientFailuresAreRetriedWithinTheBatch)
{
    const std::string body = patterned(250000, 8);
    Reply dropped = bodyOf(body);
    dropped.faults.dropAfter = 120000;
    Reply shortBody = bodyOf(body);
    // Announces 255000 bytes for a body of 250000, so the transfer ends too early.
    shortBody.faults.contentLength = body.size() + 5000;
    routeFailingFirst("/dropped", 1, dropped, bodyOf(body));
    // Two failures are the most an item can take: the third attempt is the last one, as the three
    // requests for /bad in the test above show.
    routeFailingFirst("/short", 2, shortBody, bodyOf(body));
    routeFailingFirst("/busy", 2, Reply::text("busy", "text/plain", 503), bodyOf(body));
    // p + 1 skips the leading slash, so "/dropped" is saved as dropped.bin.
    for (const char* p : {"/dropped", "/short", "/busy"}) batch->add(server.url(p), std::string(p + 1) + ".bin");
    for (int i = 0; i < 10; ++i) {
        server.route("GET", "/ok" + std::to_string(i), bodyOf(patterned(1000 + i, i)));
        batch->add(server.url("/ok" + std::to_string(i)), "ok" + std::to_string(i) + ".bin");
    }
    batch->start();
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(rec.types(), std::vector<std::string>{"complete"}) << *rec.last<std::string>("error");
    for (const char* name : {"dropped.bin", "short.bin", "busy.bin"}) EXPECT_TRUE(readFile(inRoot(name)) == body) << name;
    // Three retried files and ten plain ones; the failed attempts leave no extra files.
    EXPECT_EQ(filesOnDisk().size(), 13u);
}

TEST_F(BatchDownloaderTest, ABodyShorterThanAnnouncedFailsTheBatch)
{
    server.route("GET", "/small", bodyOf(patterned(1000)));
    // The server's reply is consistent in itself. The mismatch is with the size of 4000 given to
    // add(), against 1000 bytes received.
    batch->add(server.url("/small"), "small.bin", 4000);
    batch->start();
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(rec.types(), std::vector<std::string>{"error"});
    EXPECT_NE(rec.last<std::string>("error")->find("#0: Stream Error: I/O error while loading"), std::string::npos);
    EXPECT_TRUE(filesOnDisk().empty());
}

TEST_F(BatchDownloaderTest, CloseDuringTheDownloads)
{
    // Every other item stalls part-way, so that the workers end up cut off
    // in the middle of a file when close comes.
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string p = "/f" + std::to_string(i);
        Reply r = bodyOf(patterned(100000 + i, i));
        // Hand-out starts with f39 to f32. Four of these stall and four complete, so the three
        // files the listener waits for are reached even with half the workers stuck.
        if (i % 2) r.faults.stallAfter = 30000;
        server.route("GET", p, r);
        expected["f" + std::to_string(i) + ".bin"] = patterned(100000 + i, i);
        batch->add(server.url(p), "f" + std::to_string(i) + ".bin");
    }
    Recorder after;
    bool closed = false;
    bool secondRound = false;
    batch->addEventListener("progress", makeListener([&](Event& e) {
        // Catches progress that arrives between the close and the second round, where none may
        // come.
        if (closed && !secondRound) after.entries.push_back({"progress", {}});
        if (!closed && e.dataAs<BatchProgress>()->files >= 3) {
            closed = true;
            batch->close();
            batch->close(); // a second close during closing sends nothing more
        }
    }));
    batch->start();
    ASSERT_TRUE(pumpUntil([&] { return rec.has("close"); }));
    EXPECT_FALSE(batch->isRunning());
    EXPECT_FALSE(batch->isClosing());

    // Nothing more arrives; the completed files stay whole, the cut-off ones
    // and those never handed out are not there.
    server.route("GET", "/barrier", bodyOf("b"));
    batch->add(server.url("/barrier"), "barrier.bin");
    // Must be set before start(), or the barrier's own progress would be taken for a late event of
    // the first round.
    secondRound = true;
    batch->start();
    ASSERT_TRUE(pumpUntil([&] { return rec.has("complete"); }));
    // One "close" for two calls, and no "error" for the transfers that were cut off.
    EXPECT_EQ(rec.types(), (std::vector<std::string>{"close", "complete"}));
    EXPECT_TRUE(after.entries.empty());
    const auto files = filesOnDisk();
    // At least three completed files plus the barrier.
    EXPECT_GE(files.size(), 4u);
    EXPECT_LT(files.size(), 20u);
    for (const auto& name : files) {
        // This name holds no number, and std::stoi would throw on it. For the others, "f12.bin"
        // without its first letter is parsed up to the dot and gives 12.
        if (name == "barrier.bin") continue;
        const int i = std::stoi(name.substr(1));
        EXPECT_EQ(i % 2, 0) << name << ": a cut-off file stayed";
        EXPECT_TRUE(readFile(inRoot(name)) == expected[name]) << name;
    }

    // Not running: "close" at once.
    rec.entries.clear();
    batch->close();
    EXPECT_EQ(rec.types(), std::vector<std::string>{"close"});
}

TEST_F(BatchDownloaderTest, DisposeEndsEverythingWithoutEvents)
{
    // Every transfer stops part-way and stays open.
    Reply held = bodyOf(patterned(300000));
    held.faults.stallAfter = 50000;
    server.route("GET", "/held", held);
    // Four items on eight workers, so all of them are in transfer when the batch is disposed.
    for (int i = 0; i < 4; ++i) batch->add(server.url("/held"), "s" + std::to_string(i) + ".bin");
    std::vector<BatchProgress> progress;
    batch->addEventListener("progress", makeListener([&](Event& e) { progress.push_back(*e.dataAs<BatchProgress>()); }));
    batch->start();
    ASSERT_TRUE(pumpUntil([&] { return !progress.empty(); }));
    batch->dispose();
    // Taken right after dispose(), so any later progress event makes the list longer than this.
    const auto seen = progress.size();
    // Not even the time-outs and retries of the transfers cut off report.
    for (int i = 0; i < 4; ++i) {
        // Each step is longer than the 30000 that time out a stalled attempt, and four steps
        // exceed the three attempts an item gets.
        clock.advance(35000);
        testsupport::pumpUntil([] { return false; }, 50);
    }
    EXPECT_EQ(progress.size(), seen);
    // Unlike close(), dispose() sends no "close" either.
    EXPECT_TRUE(rec.entries.empty());
}

TEST_F(BatchDownloaderTest, AnItemMayDisposeTheBatchFromItsComplete)
{
    server.route("GET", "/one", bodyOf("one"));
    batch->add(server.url("/one"), "one.bin");
    // The listener gives up the test's own reference while the batch is still sending the event,
    // so the batch must stay valid until that call has returned.
    batch->addEventListener("complete", makeListener([&](Event&) {
        batch->dispose();
        batch.reset();
    }));
    batch->start();
    ASSERT_TRUE(pumpUntil([&] { return batch == nullptr; }));
    // The file must already be complete on disk when "complete" is sent.
    EXPECT_EQ(readFile(inRoot("one.bin")), "one");
}
