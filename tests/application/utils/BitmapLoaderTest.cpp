// The image loader against real files and the loopback HTTP server: every
// ending calls exactly one callback, never before load() has returned, and
// an aborted ticket calls none.
#include "application/utils/BitmapLoader.h"
#include "platform/core/ManualClock.h"
#include "platform/file/FilePath.h"
#include "platform/net/HttpClient.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"
#include "support/http/HttpServer.h"
#include "support/http/TestCertificates.h"
#include "support/Pictures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using application::utils::BitmapLoader;
using testsupport::filledPng;
using testsupport::hugeBmpHeader;
using testsupport::pumpPending;
using testsupport::pumpUntil;
using testsupport::http::Faults;
using testsupport::http::HttpServer;
using testsupport::http::Reply;

namespace {

// What one request called back.
struct Outcome {
    int done = 0;
    int errors = 0;
    bool early = false; // a callback ran before load() returned
    BitmapLoader::Bitmap bitmap;
    // Callbacks of either kind; a finished request must have exactly one.
    int total() const { return done + errors; }
};

// Offers pictures and broken files on disk, in the app storage and on a local server, and records
// what each load calls back. Results arrive while the event loop is pumped, so a test has to pump
// before it reads an Outcome.
class BitmapLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT macros return from the enclosing function, which a constructor doesn't allow, so
        // this set-up belongs in SetUp().
        ASSERT_TRUE(dir.isValid());
        server.listen();
        picture = filledPng(3, 2);
        write("pic.png", picture);
        write("opaque.png", filledPng(5, 4, false));
        write("text.png", "this is not a picture at all");
        // A PNG begins with an 8-byte signature and a 25-byte header chunk. These 40 bytes keep
        // both and break off 7 bytes into the next chunk, so the start looks valid but the pixels
        // are missing.
        write("cut.png", picture.substr(0, 40));
        write("empty.png", "");
        write("huge.bmp", hugeBmpHeader());
        // An absolute path, so it is written outside dir, where the "app-storage:/stored.png" case
        // looks for it.
        write(runtime.storageDirectory() + "/stored.png", picture);
        server.route("GET", "/pic.png", Reply::text(picture, "image/png"));
        server.route("GET", "/missing.png", Reply::notFound());
        // The request itself succeeds here, so the failure has to come from decoding the body.
        server.route("GET", "/page.png", Reply::text("<html>no picture</html>", "text/html"));
        Faults dropped;
        // Breaks the connection after 20 bytes, so the picture's beginning arrives and its end
        // doesn't.
        dropped.dropAfter = 20;
        Reply cut = Reply::text(picture, "image/png");
        cut.faults = dropped;
        server.route("GET", "/dropped.png", cut);
        Faults stalled;
        // This transfer never finishes by itself, which gives the abort test a load that is
        // certain to be pending.
        stalled.stallAfter = 0;
        Reply stall = Reply::text(picture, "image/png");
        stall.faults = stalled;
        server.route("GET", "/stall.png", stall);
    }

    void TearDown() override
    {
        // The Outcomes are locals of the test body and already gone, so loads still pending must
        // be silenced before the loop turns again.
        BitmapLoader::dispose();
        pumpPending();
    }

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    // A name starting with '/' is used as it is, any other goes into dir. It must not be empty,
    // because front() needs a character. The file is closed, and its data flushed, when f goes out
    // of scope.
    void write(const std::string& nameOrPath, const std::string& bytes)
    {
        const std::string p = nameOrPath.front() == '/' ? nameOrPath : path(nameOrPath);
        QFile f(QString::fromStdString(p));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // Starts a load that records into `out`.
    BitmapLoader::Ticket start(const std::string& url, Outcome& out, bool asTexture = false)
    {
        // Set once load() has returned; a callback that finds it unset ran early.
        auto* flag = flags.emplace_back(std::make_unique<bool>(false)).get();
        // The callbacks hold a reference to out, so it has to live until the load has ended or
        // been aborted.
        BitmapLoader::Ticket t = BitmapLoader::load(
            url,
            [&out, flag](const BitmapLoader::Bitmap& b) {
                if (!*flag) out.early = true;
                ++out.done;
                out.bitmap = b;
            },
            [&out, flag] {
                if (!*flag) out.early = true;
                ++out.errors;
            },
            asTexture);
        *flag = true;
        return t;
    }

    // Loads and waits for the ending, then lets anything else still queued arrive.
    Outcome loadAndWait(const std::string& url, bool asTexture = false)
    {
        Outcome out;
        start(url, out, asTexture);
        // On a timeout this records the failure and goes on, and the caller gets an Outcome with
        // total() 0.
        EXPECT_TRUE(pumpUntil([&] { return out.total() > 0; })) << url;
        // A wrong second callback would otherwise come too late to raise total() to 2.
        pumpPending();
        return out;
    }

    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    // Held by pointer so that a test can remove the client while the rest of the fixture stays.
    std::unique_ptr<platform::net::HttpClient> client = std::make_unique<platform::net::HttpClient>();
    HttpServer server;
    QTemporaryDir dir;
    std::string picture;
    // Each flag has its own heap allocation because callbacks keep its address, which would change
    // if the vector held the values and grew. They stay until the end of the test, as a callback
    // can run long after start().
    std::vector<std::unique_ptr<bool>> flags;
};

} // namespace

TEST_F(BitmapLoaderTest, EveryEndingCallsExactlyOneCallbackLater)
{
    // Listens once to get a real address and then closes, so the URL leads to a port where this
    // server no longer answers.
    HttpServer closed;
    closed.listen();
    const std::string unreachable = closed.url("/pic.png");
    closed.close();

    struct Case {
        std::string what;
        std::string url;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"native path", path("pic.png"), true},
        {"file URL", platform::file::toUrl(path("pic.png")), true},
        {"app-storage URL", "app-storage:/stored.png", true},
        {"opaque picture", path("opaque.png"), true},
        {"missing file", path("none.png"), false},
        {"folder", dir.path().toStdString(), false},
        {"not a picture", path("text.png"), false},
        {"cut-off picture", path("cut.png"), false},
        {"empty file", path("empty.png"), false},
        {"decoding refused", path("huge.bmp"), false},
        {"picture over HTTP", server.url("/pic.png"), true},
        {"HTTP 404", server.url("/missing.png"), false},
        {"HTTP page that is no picture", server.url("/page.png"), false},
        {"connection dropped mid-body", server.url("/dropped.png"), false},
        {"server not reachable", unreachable, false},
        {"another scheme", "ftp://127.0.0.1/pic.png", false},
        {"relative path", "pic.png", false},
        {"empty URL", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome out = loadAndWait(c.url);
        EXPECT_FALSE(out.early);
        EXPECT_EQ(out.total(), 1);
        EXPECT_EQ(out.done, c.succeeds ? 1 : 0);
        // Without the check on done, a load that wrongly failed would also trip the texture checks
        // and end the remaining cases.
        if (c.succeeds && out.done) {
            ASSERT_TRUE(out.bitmap.texture);
            ASSERT_TRUE(out.bitmap.image);
            out.bitmap.texture->dispose();
        }
    }
    // Loads that couldn't even start, such as the empty URL, must have given up their tickets too.
    EXPECT_EQ(BitmapLoader::pendingCount(), 0u);
}

TEST_F(BitmapLoaderTest, TlsFailureCallsOnError)
{
    HttpServer tls;
    // The client has no reason to trust a self-signed certificate, so the load fails although the
    // route would deliver a good picture.
    tls.listenTls(testsupport::http::TestCertificateAuthority::selfSigned());
    tls.route("GET", "/pic.png", Reply::text(picture, "image/png"));
    Outcome out = loadAndWait(tls.url("/pic.png"));
    EXPECT_FALSE(out.early);
    EXPECT_EQ(out.errors, 1);
    EXPECT_EQ(out.done, 0);
}

TEST_F(BitmapLoaderTest, AThrowAtStartIsReportedLaterAsAnError)
{
    // Without an HTTP client a web URL cannot even be started.
    client.reset();
    ASSERT_FALSE(platform::net::HttpClient::hasCurrent());
    Outcome out;
    start(server.url("/pic.png"), out);
    EXPECT_EQ(out.total(), 0) << "not from inside load()";
    ASSERT_TRUE(pumpUntil([&] { return out.total() > 0; }));
    pumpPending();
    EXPECT_EQ(out.errors, 1);
    EXPECT_EQ(out.done, 0);
    // The server was up and reachable, so the error came from the missing client and not from a
    // reply.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BitmapLoaderTest, TextureAndImage)
{
    Outcome image = loadAndWait(path("pic.png"));
    ASSERT_EQ(image.done, 1);
    ASSERT_TRUE(image.bitmap.image);
    // The image shows the very texture that is handed over, not a second one.
    EXPECT_EQ(image.bitmap.image->texture(), image.bitmap.texture);
    EXPECT_DOUBLE_EQ(image.bitmap.image->width(), 3);
    EXPECT_DOUBLE_EQ(image.bitmap.image->height(), 2);
    EXPECT_DOUBLE_EQ(image.bitmap.image->scaleX(), 1);
    EXPECT_DOUBLE_EQ(image.bitmap.image->x(), 0);
    EXPECT_EQ(image.bitmap.texture->pixelWidth(), 3);
    // The texture holds premultiplied colours. With alpha 128 of 255, red 10 becomes 5, green 200
    // becomes 100 and blue 30 becomes 15.
    EXPECT_EQ(image.bitmap.texture->image().pixel(0, 0), qPremultiply(qRgba(10, 200, 30, 128)));

    // The texture belongs to the receiver: disposing the image leaves it.
    image.bitmap.image->dispose();
    EXPECT_FALSE(image.bitmap.texture->isDisposed());
    EXPECT_FALSE(image.bitmap.texture->image().isNull());
    image.bitmap.texture->dispose();

    Outcome texture = loadAndWait(path("pic.png"), true);
    ASSERT_EQ(texture.done, 1);
    EXPECT_FALSE(texture.bitmap.image) << "the texture alone";
    ASSERT_TRUE(texture.bitmap.texture);
    EXPECT_DOUBLE_EQ(texture.bitmap.texture->width(), 3);
    texture.bitmap.texture->dispose();
}

TEST_F(BitmapLoaderTest, TicketsCountUpAndAreNeverReused)
{
    Outcome a, b, c;
    const auto t0 = start(path("pic.png"), a);
    // Its file is missing, yet it takes a number like any other, because tickets are given out
    // before the result is known.
    const auto t1 = start(path("none.png"), b);
    EXPECT_EQ(t1, t0 + 1);
    // Both loads have to end first, so that the later checks see the count after real endings as
    // well as after dispose().
    ASSERT_TRUE(pumpUntil([&] { return a.total() && b.total(); }));
    BitmapLoader::dispose();
    const auto t2 = start(path("pic.png"), c);
    // If t0 were 5, t1 would be 6 and this one 7.
    EXPECT_EQ(t2, t1 + 1) << "neither an ending nor dispose resets the count";
    // The load counts as pending as soon as load() returns, before the loop has turned.
    EXPECT_TRUE(BitmapLoader::isPending(t2));
    EXPECT_FALSE(BitmapLoader::isPending(t0));
    ASSERT_TRUE(pumpUntil([&] { return c.total() > 0; }));
    if (a.bitmap.texture) a.bitmap.texture->dispose();
    if (c.bitmap.texture) c.bitmap.texture->dispose();
}

TEST_F(BitmapLoaderTest, AbortedTicketsCallNothing)
{
    // Abort of tickets that are not pending does nothing.
    BitmapLoader::abort(0xFFFFFFF0u);

    Outcome file, web, stalled;
    const auto tf = start(path("pic.png"), file);
    const auto tw = start(server.url("/pic.png"), web);
    const auto ts = start(server.url("/stall.png"), stalled);
    BitmapLoader::abort(tf);
    BitmapLoader::abort(tw);
    EXPECT_FALSE(BitmapLoader::isPending(tf));
    // Waits until the request has reached the server, so that the abort below hits a transfer
    // under way and not one still to be sent.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& r : server.requests()) {
            if (r.path == "/stall.png") return true;
        }
        return false;
    }));

    // The stalled transfer is cancelled: the server sees its connection go.
    const int closedBefore = server.connectionsClosed();
    BitmapLoader::abort(ts);
    EXPECT_TRUE(pumpUntil([&] { return server.connectionsClosed() > closedBefore; }));

    // Whatever was still on its way is dropped.
    Outcome marker;
    // A load started after the aborted ones. Waiting for it gives their results time to arrive if
    // they weren't dropped.
    start(path("pic.png"), marker);
    ASSERT_TRUE(pumpUntil([&] { return marker.total() > 0; }));
    pumpPending();
    // The counts can't be negative, so a sum of 0 means that none of the three called back.
    EXPECT_EQ(file.total() + web.total() + stalled.total(), 0);
    BitmapLoader::abort(tf); // aborting again: nothing
    if (marker.bitmap.texture) marker.bitmap.texture->dispose();
}

TEST_F(BitmapLoaderTest, AbortFromACallbackDropsAResultAlreadyOnItsWay)
{
    // However far the second load has got when the first one lands, aborting
    // it (or disposing everything) from the first one's callback silences it.
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "dispose" : "abort");
        Outcome second;
        BitmapLoader::Ticket secondTicket = 0;
        int firstDone = 0;
        // secondTicket is captured by reference and gets its value further down. That works
        // because no callback runs before load() has returned, so this one can't read the initial
        // 0.
        BitmapLoader::load(path("pic.png"), [&](const BitmapLoader::Bitmap& b) {
            ++firstDone;
            b.texture->dispose();
            if (all) {
                BitmapLoader::dispose();
            } else {
                BitmapLoader::abort(secondTicket);
            }
        });
        secondTicket = start(path("pic.png"), second);
        // Either load may land first, so waiting for the first alone could miss that the second
        // has already delivered.
        ASSERT_TRUE(pumpUntil([&] { return firstDone > 0 || second.total() > 0; }));
        // Such a round can't show the silencing. The first load must still end before the next
        // round, as its callback refers to locals of this loop body.
        if (second.total() > 0) {
            // The second landed first; that is allowed, completions are unordered.
            ASSERT_TRUE(pumpUntil([&] { return firstDone > 0; }));
            if (second.bitmap.texture) second.bitmap.texture->dispose();
            continue;
        }
        Outcome marker;
        start(path("pic.png"), marker);
        ASSERT_TRUE(pumpUntil([&] { return marker.total() > 0; }));
        pumpPending();
        EXPECT_EQ(second.total(), 0);
        if (marker.bitmap.texture) marker.bitmap.texture->dispose();
    }
}

TEST_F(BitmapLoaderTest, FailingCallbacksDoNotCallTheOtherOne)
{
    int errors = 0;
    // The callback throws after it was given a result. That is the receiver's failure and not the
    // load's, so onError must stay uncalled.
    BitmapLoader::load(path("pic.png"), [](const BitmapLoader::Bitmap& b) {
        b.texture->dispose();
        throw std::runtime_error("receiver failed");
    }, [&] { ++errors; });
    int thrownErrors = 0;
    BitmapLoader::load(path("none.png"), [](const BitmapLoader::Bitmap&) {}, [&] {
        ++thrownErrors;
        throw std::runtime_error("error handler failed");
    });
    // The first load leaves no count when it lands, so an empty pending list is the sign that both
    // have ended.
    ASSERT_TRUE(pumpUntil([&] { return thrownErrors > 0 && BitmapLoader::pendingCount() == 0; }));
    // An onError queued by mistake after the throw would arrive here and show in the counts.
    pumpPending();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(thrownErrors, 1);

    // Without onError a failure is just dropped.
    BitmapLoader::load(path("none.png"), [](const BitmapLoader::Bitmap&) { ADD_FAILURE(); });
    // No callback reports this ending, so the pending count is the only thing to wait for.
    ASSERT_TRUE(pumpUntil([&] { return BitmapLoader::pendingCount() == 0; }));
}
