// The single-resource loader against the loopback server and real files.
#include "quenlo/QuenloTest.h"

#include "quenlo/errors/ErrorConstants.h"
#include "quenlo/events/EventConstants.h"
#include "quenlo/file/ContentType.h"
#include "quenlo/loader/ImageDecoder.h"
#include "quenlo/loader/LoadProgress.h"
#include "quenlo/loader/LoaderFile.h"
#include "quenlo/loader/LoaderURL.h"
#include "quenlo/loader/XLoader.h"

#include "platform/core/Value.h"
#include "platform/core/WorkerPool.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/file/FaultInjector.h"
#include "platform/xml/Xml.h"
#include "support/http/TestCertificates.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace quenlotest;
using platform::Event;
using platform::makeListener;
using platform::Value;
using platform::net::Request;
using platform::net::ResponseHead;
using quenlo::errors::ErrorConstants;
using quenlo::file::ContentType;
using quenlo::file::File;
using quenlo::loader::LoadProgress;
using quenlo::loader::XLoader;
using testsupport::pumpPending;
using testsupport::pumpUntil;
using testsupport::http::Faults;
using testsupport::http::Reply;

namespace {

// Fixture with one loader and one recorder. The recorder is not attached at first: a test calls
// record() or recordOutcome() at the moment that suits it, because the set of listeners present at
// load() is itself part of what is tested.
class XLoaderTest : public NetTest {
protected:
    std::shared_ptr<XLoader> loader = std::make_shared<XLoader>();
    Recorder rec;

    // Listeners for "progress", "loading" and "http-status" change what a
    // load does, so each test records what it is about.
    void record() { rec.attach(*loader, {"complete", "error", "progress", "loading"}); }
    // Leaves "progress" and "loading" without a listener, so a failed load is expected to record
    // exactly one entry, "error".
    void recordOutcome() { rec.attach(*loader, {"complete", "error"}); }
    // An outcome still in the recorder would end the wait at once, so rec.entries is cleared
    // before each further load in the same test.
    bool waitForOutcome() { return pumpUntil([&] { return rec.ended(); }); }

    // Another load on a loader of its own, to the end: whatever the event
    // loop held for the loader under test has been delivered by then.
    void barrier()
    {
        // This request is recorded by the server too: a test that counts requests after barrier()
        // has to include it.
        server.route("GET", "/barrier", Reply::text("ok"));
        auto other = std::make_shared<XLoader>();
        Recorder done(*other, {"complete", "error"});
        other->load(Request::get(server.url("/barrier")), ContentType::CTYPE_TEXT);
        // ASSERT_TRUE leaves only this helper; the calling test goes on after a failed barrier.
        ASSERT_TRUE(pumpUntil([&] { return done.ended(); }));
        pumpPending();
    }

    // Null when no "error" has been recorded.
    const std::string* errorCode() const { return rec.last<std::string>("error"); }
};

// One reply, the key it is loaded with and the check of the result. The checks use the pointer
// form of std::any_cast, which gives null for another type, so they fix the exact C++ type that
// each key delivers.
struct DecodeCase {
    const char* name;
    const char* key;
    Reply reply;
    // The Content-Type the request must carry ("" for none).
    const char* requestContentType;
    std::function<void(const std::any&)> check;
};

} // namespace

TEST_F(XLoaderTest, DeliversEveryContentTypeFromAUrl)
{
    // 307207 bytes; the extra 7 keep the length from being a multiple of a round chunk size, so a
    // lost last piece would show.
    const std::string binary = patterned(300 * 1024 + 7);
    // Width and height differ, so swapped dimensions would fail the texture and image checks.
    const QByteArray png = pngBytes(7, 5);
    // The text reply starts with the UTF-8 byte order mark EF BB BF, which the expected text
    // lacks: the loader has to strip it. Its literal is split before the "e" because that letter
    // is a hex digit and would otherwise be read as part of the \x9F escape. The "json null" case
    // shows that a null value is a result and not a failure.
    const std::vector<DecodeCase> cases = {
        {"binary", ContentType::CTYPE_BINARY, Reply::text(binary, "application/octet-stream"), "",
         [&](const std::any& a) {
             const auto* bytes = std::any_cast<QByteArray>(&a);
             ASSERT_TRUE(bytes);
             EXPECT_EQ(bytes->toStdString(), binary);
         }},
        {"text", ContentType::CTYPE_TEXT, Reply::text("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\n"), "",
         [](const std::any& a) { EXPECT_EQ(*std::any_cast<std::string>(&a), "Gr\xC3\xBC\xC3\x9F" "e\n"); }},
        {"json array", ContentType::CTYPE_JSON, Reply::json("[1,2]"), "application/json",
         [](const std::any& a) {
             const auto* v = std::any_cast<Value>(&a);
             ASSERT_TRUE(v && v->is_array());
             EXPECT_EQ(v->size(), 2u);
         }},
        {"json null", ContentType::CTYPE_JSON, Reply::json("null"), "application/json",
         [](const std::any& a) { EXPECT_TRUE(std::any_cast<Value>(&a)->is_null()); }},
        {"xml", ContentType::CTYPE_XML, Reply::text("<application file=\"resources\"><x/></application>", "text/xml"),
         "text/xml",
         [](const std::any& a) {
             const auto* doc = std::any_cast<std::shared_ptr<platform::xml::Document>>(&a);
             ASSERT_TRUE(doc && *doc && (*doc)->ok());
             EXPECT_EQ((*doc)->root().name(), "application");
             EXPECT_EQ((*doc)->root().attribute("file"), "resources");
         }},
        {"texture", ContentType::CTYPE_TEXTURE, Reply::text(png.toStdString(), "image/png"), "",
         [](const std::any& a) {
             const auto* t = std::any_cast<std::shared_ptr<platform::display::Texture>>(&a);
             ASSERT_TRUE(t && *t);
             EXPECT_EQ((*t)->pixelWidth(), 7);
             EXPECT_EQ((*t)->pixelHeight(), 5);
             EXPECT_EQ((*t)->scale(), 1.0);
         }},
        {"image", ContentType::CTYPE_IMAGE, Reply::text(png.toStdString(), "image/png"), "",
         [](const std::any& a) {
             const auto* i = std::any_cast<std::shared_ptr<platform::display::Image>>(&a);
             ASSERT_TRUE(i && *i && (*i)->texture());
             EXPECT_EQ((*i)->texture()->pixelWidth(), 7);
             EXPECT_EQ((*i)->texture()->pixelHeight(), 5);
         }},
    };
    record();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.entries.clear();
        // Without this the request count below would include the requests of earlier cases.
        server.clearRequests();
        server.route("GET", "/res", c.reply);
        // The pair market=de is handed over apart from the URL and must reach the server as a
        // query parameter, whatever the content type.
        loader->load(Request::get(server.url("/res"), {{"market", "de"}}), c.key, XLoader::TYPE_URL);
        ASSERT_TRUE(waitForOutcome());
        ASSERT_FALSE(rec.has("error")) << *errorCode();
        ASSERT_EQ(rec.count("complete"), 1);
        // The wait ended with the outcome and "error" is ruled out above, so the last entry is the
        // "complete" one with the decoded value.
        c.check(rec.entries.back().data);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].header("Content-Type"), c.requestContentType);
        EXPECT_EQ(server.requests()[0].queryValues("market"), std::vector<std::string>{"de"});
    }
}

TEST_F(XLoaderTest, FailuresCarryOneOfTheTwoCodes)
{
    // Cut in half further down, it still begins like a real PNG, unlike the plain words of the
    // case before it.
    QByteArray png = pngBytes(64, 64);
    // The connection ends after 5000 of 20000 bytes.
    Reply dropped = Reply::text(patterned(20000), "application/octet-stream");
    dropped.faults.dropAfter = 5000;
    // The seven bytes sent are valid JSON by themselves; only the announced length of 100 tells
    // that the body is incomplete.
    Reply shortBody = Reply::json("[1,2,3]");
    shortBody.faults.contentLength = 100;
    struct Case {
        const char* name;
        Reply reply;
        const char* key;
        const char* code;
    };
    // Transfers that break off and refused statuses give NET_COMMUNICATION; a body that arrived
    // whole but cannot be parsed gives NET_UNEXPECTED_DATA. The 404 carries valid JSON, so the
    // status alone must decide, and even 204 counts as a failure. The picture cut short is the
    // exception: its transfer is complete, yet it reports NET_COMMUNICATION. The NUL case passes
    // the length 9 (4 + 1 + 4), because a plain C string would stop at the NUL and leave the valid
    // document "<a/>".
    const std::vector<Case> cases = {
        {"status 404", Reply::json("[1]", 404), ContentType::CTYPE_JSON, ErrorConstants::NET_COMMUNICATION},
        {"status 500", Reply::text("oops", "text/plain", 500), ContentType::CTYPE_TEXT, ErrorConstants::NET_COMMUNICATION},
        {"status 204", Reply::text("", "text/plain", 204), ContentType::CTYPE_BINARY, ErrorConstants::NET_COMMUNICATION},
        {"connection dropped", dropped, ContentType::CTYPE_BINARY, ErrorConstants::NET_COMMUNICATION},
        {"short body", shortBody, ContentType::CTYPE_JSON, ErrorConstants::NET_COMMUNICATION},
        {"empty json", Reply::json(""), ContentType::CTYPE_JSON, ErrorConstants::NET_UNEXPECTED_DATA},
        {"broken json", Reply::json("{\"a\":"), ContentType::CTYPE_JSON, ErrorConstants::NET_UNEXPECTED_DATA},
        {"broken xml", Reply::text("<a><b></a>", "text/xml"), ContentType::CTYPE_XML, ErrorConstants::NET_UNEXPECTED_DATA},
        {"xml with a raw ampersand", Reply::text("<a>x & y</a>", "text/xml"), ContentType::CTYPE_XML,
         ErrorConstants::NET_UNEXPECTED_DATA},
        {"xml with a second root after a NUL", Reply::text(std::string("<a/>\0<b/>", 9), "text/xml"),
         ContentType::CTYPE_XML, ErrorConstants::NET_UNEXPECTED_DATA},
        {"not a picture", Reply::text("plain words, no picture", "image/png"), ContentType::CTYPE_TEXTURE,
         ErrorConstants::NET_UNEXPECTED_DATA},
        {"picture cut short", Reply::text(png.left(png.size() / 2).toStdString(), "image/png"),
         ContentType::CTYPE_IMAGE, ErrorConstants::NET_COMMUNICATION},
    };
    recordOutcome();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.entries.clear();
        server.route("GET", "/bad", c.reply);
        loader->load(server.url("/bad"), c.key);
        ASSERT_TRUE(waitForOutcome());
        // Compares the whole list, so a second "error" or a "complete" beside it fails as well.
        EXPECT_EQ(rec.types(), std::vector<std::string>{"error"});
        ASSERT_TRUE(errorCode());
        EXPECT_EQ(*errorCode(), c.code);
    }

    // Nobody listening on the port.
    testsupport::http::HttpServer gone;
    // Listening first yields a port that was free on this machine; the URL is read while the
    // server is open, and after close() it points to a port that refuses the connection.
    gone.listen();
    const std::string url = gone.url("/x");
    gone.close();
    rec.entries.clear();
    loader->load(url, ContentType::CTYPE_JSON);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(*errorCode(), ErrorConstants::NET_COMMUNICATION);
}

TEST_F(XLoaderTest, TlsPeersAreVerified)
{
    // The two servers send the same reply and differ only in their certificate: one is issued by
    // this authority, whose PEM goes to the HttpClient, the other is self-signed. A different
    // outcome can therefore come only from the verification.
    testsupport::http::TestCertificateAuthority ca;
    platform::net::HttpClient trusting({{ca.certificatePem()}});
    testsupport::http::HttpServer tls;
    tls.listenTls(ca.issue());
    tls.route("GET", "/api", Reply::json(R"({"ok":true})"));
    testsupport::http::HttpServer selfSigned;
    selfSigned.listenTls(testsupport::http::TestCertificateAuthority::selfSigned());
    selfSigned.route("GET", "/api", Reply::json(R"({"ok":true})"));

    recordOutcome();
    loader->load(tls.url("/api"), ContentType::CTYPE_JSON);
    ASSERT_TRUE(waitForOutcome());
    ASSERT_TRUE(rec.last<Value>("complete"));
    EXPECT_EQ((*rec.last<Value>("complete"))["ok"], true);

    rec.entries.clear();
    loader->load(selfSigned.url("/api"), ContentType::CTYPE_JSON);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(rec.types(), std::vector<std::string>{"error"});
    // A refused certificate has no code of its own; it is reported like a failed connection.
    EXPECT_EQ(*errorCode(), ErrorConstants::NET_COMMUNICATION);
}

TEST_F(XLoaderTest, AnHttpStatusListenerTakesTheStatusOver)
{
    server.route("GET", "/missing", Reply::json(R"({"message":"not here"})", 404));
    int statuses = 0;
    int status = 0;
    // Counts its calls, so that the end of the test can tell a load that asked the listener from
    // one that did not.
    auto onStatus = makeListener([&](Event& e) {
        ++statuses;
        status = e.dataAs<ResponseHead>()->status;
    });
    recordOutcome();

    loader->addEventListener("http-status", onStatus);
    loader->load(server.url("/missing"), ContentType::CTYPE_JSON);
    ASSERT_TRUE(waitForOutcome());
    // Once for the whole load, and before the outcome.
    EXPECT_EQ(statuses, 1);
    EXPECT_EQ(status, 404);
    ASSERT_TRUE(rec.last<Value>("complete")) << "the body is decoded as for 200";
    EXPECT_EQ((*rec.last<Value>("complete"))["message"], "not here");

    // Removed after load(): the status was still taken over for that load.
    rec.entries.clear();
    // The listener from the first part is still attached here and goes only after load() has
    // returned. The reply is handled later, from the event loop, so this shows that the choice is
    // made inside load().
    loader->load(server.url("/missing"), ContentType::CTYPE_JSON);
    loader->removeEventListener("http-status", onStatus);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(rec.has("complete"));

    // None at load(): the status ends the load, even when one is added later.
    rec.entries.clear();
    loader->load(server.url("/missing"), ContentType::CTYPE_JSON);
    loader->addEventListener("http-status", onStatus);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(rec.types(), std::vector<std::string>{"error"});
    EXPECT_EQ(*errorCode(), ErrorConstants::NET_COMMUNICATION);
    // Still the one call of the first load: in the second the listener was gone when the status
    // came, and in the third it had not been there at load().
    EXPECT_EQ(statuses, 1);
}

TEST_F(XLoaderTest, ProgressAndLoadingReachOnlyListenersPresentAtLoad)
{
    const std::string body = patterned(200000);
    Reply trickled = Reply::text(body, "application/octet-stream");
    // 200000 bytes in pieces of 16384 make about 13 pieces, enough for several progress reports.
    trickled.faults.trickleChunk = 16384;
    server.route("GET", "/big", trickled);

    Recorder late;
    loader->load(server.url("/big"));
    // Attached after load() but before the event loop has run, so no part of the body can have
    // been reported yet; the listeners still get nothing for this load.
    late.attach(*loader, {"progress", "loading"});
    // Also after load(), which is why rec sees "complete" but neither "loading" nor "progress".
    record();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(late.entries.empty());
    EXPECT_EQ(rec.types(), std::vector<std::string>{"complete"});

    rec.entries.clear();
    // The listeners of the first round are still attached, so this load finds them present and
    // reports to them.
    loader->load(server.url("/big"));
    EXPECT_EQ(rec.types(), std::vector<std::string>{"loading"}) << "sent while load() runs";
    ASSERT_TRUE(waitForOutcome());
    // collapsed() joins neighbouring entries of one type, because the number of progress reports
    // depends on how the body arrives.
    EXPECT_EQ(rec.collapsed(), (std::vector<std::string>{"loading", "progress", "complete"}));
    const auto* lastProgress = rec.last<LoadProgress>("progress");
    ASSERT_TRUE(lastProgress);
    // Loaded and total agree at the end, so the last report stands for the whole body.
    EXPECT_EQ(*lastProgress, (LoadProgress{200000, 200000}));
    // No key was given to load(): the bytes arrive as a QByteArray, as with the binary type.
    EXPECT_EQ(std::any_cast<QByteArray>(rec.entries.back().data).size(), 200000);
}

TEST_F(XLoaderTest, ASecondLoadAbandonsTheFirst)
{
    // The first load gets part of its body and then nothing more.
    Reply slow = Reply::text(patterned(100000), "application/octet-stream");
    // 30000 of 100000 bytes arrive, so the first load can neither complete nor fail by itself
    // while the second runs.
    slow.faults.stallAfter = 30000;
    server.route("GET", "/slow", slow);
    server.route("GET", "/fast", Reply::text("fast"));
    record();

    loader->load(server.url("/slow"), ContentType::CTYPE_TEXT);
    // Makes sure that the first transfer is really under way when it is replaced, not merely
    // requested.
    ASSERT_TRUE(pumpUntil([&] { return rec.has("progress"); }));
    // Whatever the first load records from here on would stand among the entries of the second and
    // fail the checks below.
    rec.entries.clear();
    loader->load(server.url("/fast"), ContentType::CTYPE_TEXT);
    ASSERT_TRUE(waitForOutcome());
    // Gives late events of the abandoned load the time to arrive before the entries are judged.
    barrier();
    EXPECT_EQ(rec.types().front(), "loading");
    EXPECT_EQ(rec.types().back(), "complete");
    EXPECT_EQ(rec.count("complete"), 1);
    EXPECT_EQ(*rec.last<std::string>("complete"), "fast");
    for (const auto& e : rec.entries) {
        if (e.type == "progress") {
            // The body "fast" has 4 bytes; a report above that would belong to the first load,
            // which had received up to 30000.
            EXPECT_LE(std::any_cast<LoadProgress>(e.data).loaded, 4);
        }
    }
}

TEST_F(XLoaderTest, ACompleteHandlerMayLoadAgain)
{
    server.route("GET", "/one", Reply::json("1"));
    server.route("GET", "/two", Reply::json("2"));
    std::vector<int> got;
    // The handler calls load() on the same loader while that loader is still dispatching
    // "complete", so the finished load must already have let go of its state by then.
    loader->addEventListener("complete", makeListener([&](Event& e) {
        got.push_back(e.dataAs<Value>()->get<int>());
        // Only the first result starts another load; without the condition each "complete" would
        // request /two again without end.
        if (got.size() == 1) loader->load(server.url("/two"), ContentType::CTYPE_JSON);
    }));
    loader->load(server.url("/one"), ContentType::CTYPE_JSON);
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
}

TEST_F(XLoaderTest, StopAndDisposeSilenceTheRunningLoad)
{
    // Part of the body has arrived, the rest never comes.
    Reply held = Reply::text(patterned(50000), "application/octet-stream");
    // 20000 of 50000 bytes arrive, so the load is still running when it is silenced.
    held.faults.stallAfter = 20000;
    server.route("GET", "/body", held);
    recordOutcome();

    // dispose() comes second because the loader is not used again after it, while after stop() the
    // same loader has to load once more.
    for (bool viaDispose : {false, true}) {
        SCOPED_TRACE(viaDispose ? "dispose" : "stop");
        bool moving = false;
        // Only tells that bytes are arriving. It is kept out of rec, which must stay empty to the
        // end.
        auto onProgress = makeListener([&](Event&) { moving = true; });
        loader->addEventListener("progress", onProgress);
        loader->load(server.url("/body"));
        ASSERT_TRUE(pumpUntil([&] { return moving; }));
        if (viaDispose) {
            loader->dispose();
        } else {
            loader->stop();
            // The next round adds a listener of its own, so this one is taken off first.
            loader->removeEventListener("progress", onProgress);
        }
        // Not even the time-out of the abandoned transfer reports.
        clock.advance(60000);
        barrier();
    }
    EXPECT_TRUE(rec.entries.empty());
}

TEST_F(XLoaderTest, MisuseThrowsAndFetchesNothing)
{
    // The file exists, so the file cases fail because of the content type and not because of a
    // missing file.
    writeFile(path("a.json"), "[]");
    const Request request = Request::get(server.url("/any"));
    const File file(path("a.json"));
    struct Case {
        const char* name;
        std::function<void()> call;
        // Null where only the exception type is fixed and the wording is left open.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"request as file", [&] { loader->load(request, ContentType::CTYPE_JSON, XLoader::TYPE_FILE); }, nullptr},
        {"file as url", [&] { loader->load(file, ContentType::CTYPE_XML, XLoader::TYPE_URL); },
         "Source must be a string or File"},
        {"unknown source type", [&] { loader->load(server.url("/any"), ContentType::CTYPE_JSON, "t-ftp"); }, nullptr},
        {"atf from url", [&] { loader->load(request, ContentType::CTYPE_ATF); }, "ContentType ATF is not supported yet"},
        {"sound from url", [&] { loader->load(request, ContentType::CTYPE_SOUND); },
         "ContentType SOUND is not supported yet"},
        {"unknown from url", [&] { loader->load(request, "c-video"); }, "Given contentType is not supported!"},
        {"missing from url", [&] { loader->load(request, ""); }, "Parameter contentType cannot be null"},
        {"atf from file", [&] { loader->load(file, ContentType::CTYPE_ATF); }, "ContentType ATF is not supported yet"},
        {"sound from file", [&] { loader->load(file, ContentType::CTYPE_SOUND); },
         "ContentType SOUND is not supported yet"},
        {"unknown from file", [&] { loader->load(file, "c-video"); }, "Given contentType is not supported!"},
        {"missing from file", [&] { loader->load(file, ""); }, "Parameter contentType cannot be null"},
    };
    // Includes "loading" and "progress", so a load that had begun before the exception would leave
    // a trace.
    record();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached only when the call returns normally. An exception of another type is not
            // caught here and fails the test through googletest.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            if (c.message) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
    // A request sent in spite of the exception would have time to reach the server before the
    // count is taken.
    barrier();
    EXPECT_TRUE(rec.entries.empty());
    EXPECT_EQ(server.requests().size(), 1u) << "only the barrier's";
}

TEST_F(XLoaderTest, TheSchemeOfATextChoosesTheBackEnd)
{
    // Letter case does not matter, but the scheme has to match whole and with its colon: "file"
    // alone and "apps:/x" are not file URLs. Everything else, even an absolute path or an empty
    // text, goes to the URL back-end.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"app:/data/a.xml", "t-file"},        {"app-storage:/cache/b.json", "t-file"},
        {"file:///tmp/c.png", "t-file"},      {"FILE:///tmp/c.png", "t-file"},
        {"App-Storage:/b.json", "t-file"},    {"file", "t-url"},
        {"http://host/x.json", "t-url"},      {"https://host/x.json", "t-url"},
        {"data.json", "t-url"},               {"apps:/x", "t-url"},
        {"/tmp/native.json", "t-url"},        {"", "t-url"},
    };
    for (const auto& [text, type] : cases) EXPECT_EQ(loader->_detectUrlScheme(text), type) << text;

    // "data.json" goes to the HTTP client, which refuses it later; a file
    // load would have failed before load() returned.
    writeFile(path("data.json"), "[1]");
    recordOutcome();
    // Neither a source type nor a scheme is given, so the detection tested above makes the choice.
    loader->load("data.json", ContentType::CTYPE_JSON);
    EXPECT_TRUE(rec.entries.empty());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(*errorCode(), ErrorConstants::NET_COMMUNICATION);

    // An app-storage URL reads the file below the storage directory.
    writeFile(runtime.storageDirectory() + "/x.json", R"({"stored":[1,2]})");
    rec.entries.clear();
    loader->load("app-storage:/x.json", ContentType::CTYPE_JSON);
    ASSERT_TRUE(waitForOutcome());
    ASSERT_TRUE(rec.last<Value>("complete"));
    EXPECT_EQ((*rec.last<Value>("complete"))["stored"].size(), 2u);
}

TEST_F(XLoaderTest, ReadsLocalFilesByContentType)
{
    // 3 * 65536 + 17 = 196625 bytes. Read in pieces of 64 KiB that makes three full ones and a
    // rest of 17 bytes, hence the four progress reports expected at least.
    const std::string binary = patterned(3 * 64 * 1024 + 17, 3);
    writeFile(path("data.bin"), binary);
    // Starts with a UTF-8 byte order mark that has to be skipped before parsing.
    writeFile(path("data.json"), "\xEF\xBB\xBF{\"a\":[true]}");
    writeFile(path("data.txt"), "line one\nline two");
    writeFile(path("data.xml"), "<application file=\"template\"/>");
    writeFile(path("bad.json"), "{nope");
    writeFile(path("bad.xml"), "<a>");
    writeFile(path("pic.png"), pngBytes(9, 4).toStdString());
    writeFile(path("notpic.png"), "no picture here");
    record();

    struct Case {
        const char* file;
        const char* key;
        // Gets the whole recorder and not just the value, since some cases also look at the
        // progress reports or expect an "error".
        std::function<void(const Recorder&)> check;
    };
    const std::vector<Case> cases = {
        {"data.bin", ContentType::CTYPE_BINARY,
         [&](const Recorder& r) {
             ASSERT_TRUE(r.last<QByteArray>("complete"));
             EXPECT_EQ(r.last<QByteArray>("complete")->toStdString(), binary);
             // Read in several chunks, each reported.
             EXPECT_GE(r.count("progress"), 4);
             EXPECT_EQ(*r.last<LoadProgress>("progress"), (LoadProgress{(std::int64_t)binary.size(), (std::int64_t)binary.size()}));
         }},
        {"data.json", ContentType::CTYPE_JSON,
         [](const Recorder& r) {
             ASSERT_TRUE(r.last<Value>("complete"));
             EXPECT_EQ((*r.last<Value>("complete"))["a"][0], true);
             EXPECT_FALSE(r.has("progress")) << "text keys report no progress";
         }},
        {"data.txt", ContentType::CTYPE_TEXT,
         [](const Recorder& r) { EXPECT_EQ(*r.last<std::string>("complete"), "line one\nline two"); }},
        {"data.xml", ContentType::CTYPE_XML,
         [](const Recorder& r) {
             auto doc = *r.last<std::shared_ptr<platform::xml::Document>>("complete");
             EXPECT_EQ(doc->root().attribute("file"), "template");
         }},
        {"pic.png", ContentType::CTYPE_TEXTURE,
         [](const Recorder& r) {
             auto t = *r.last<std::shared_ptr<platform::display::Texture>>("complete");
             EXPECT_EQ(t->pixelWidth(), 9);
             EXPECT_EQ(t->pixelHeight(), 4);
         }},
        {"pic.png", ContentType::CTYPE_IMAGE,
         [](const Recorder& r) {
             auto i = *r.last<std::shared_ptr<platform::display::Image>>("complete");
             EXPECT_EQ(i->texture()->pixelWidth(), 9);
         }},
        {"bad.json", ContentType::CTYPE_JSON,
         [](const Recorder& r) { EXPECT_EQ(*r.last<std::string>("error"), ErrorConstants::NET_UNEXPECTED_DATA); }},
        {"bad.xml", ContentType::CTYPE_XML,
         [](const Recorder& r) { EXPECT_EQ(*r.last<std::string>("error"), ErrorConstants::NET_UNEXPECTED_DATA); }},
        {"notpic.png", ContentType::CTYPE_TEXTURE,
         [](const Recorder& r) { EXPECT_EQ(*r.last<std::string>("error"), ErrorConstants::NET_UNEXPECTED_DATA); }},
    };
    for (const auto& c : cases) {
        // Each case runs twice, once with a File and once with the text of its URL. The second way
        // passes through the scheme detection and must end with the same result.
        for (bool asUrl : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + " " + c.key + (asUrl ? " as URL" : " as file"));
            rec.entries.clear();
            if (asUrl) {
                loader->load(File(path(c.file)).url(), c.key);
            } else {
                loader->load(File(path(c.file)), c.key);
            }
            ASSERT_TRUE(waitForOutcome());
            // Also for the bad files: they exist and can be read, so the load begins and fails
            // only when the content is decoded.
            EXPECT_EQ(rec.count("loading"), 1);
            // One outcome in total, never both.
            EXPECT_EQ(rec.count("complete") + rec.count("error"), 1);
            c.check(rec);
        }
    }
}

TEST_F(XLoaderTest, FileFailures)
{
    recordOutcome();
    // Missing file or no valid path: the error comes before load() returns,
    // without "loading".
    loader->load(File(path("missing.json")), ContentType::CTYPE_JSON);
    // Checked without running the event loop, so an error sent later would fail here.
    EXPECT_EQ(rec.types(), std::vector<std::string>{"error"});
    rec.entries.clear();
    // The forced type skips the scheme detection, which would have sent this text to the URL
    // back-end.
    loader->load("relative/path.json", ContentType::CTYPE_JSON, XLoader::TYPE_FILE);
    EXPECT_EQ(rec.types(), std::vector<std::string>{"error"});
    EXPECT_EQ(*errorCode(), ErrorConstants::NET_COMMUNICATION);

    // A missing file named by a URL, a folder, and a read failure are found
    // by the stream.
    platform::file::ScopedFaults faults;
    writeFile(path("unreadable.bin"), patterned(1000));
    platform::file::FaultInjector::failOn(platform::file::FileOp::Read, EIO, "unreadable.bin");
    QDir().mkpath(QString::fromStdString(path("folder")));
    for (const std::string& target : {File(path("gone.bin")).url(), path("folder"), path("unreadable.bin")}) {
        SCOPED_TRACE(target);
        rec.entries.clear();
        loader->load(target);
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(rec.types().back(), "error");
        EXPECT_EQ(*errorCode(), ErrorConstants::NET_COMMUNICATION);
    }
}

namespace {

// A file back-end that stops itself right after it has handed the picture
// to the decoder, as an owner stopping it during the decode would.
class StopWhileDecoding : public quenlo::loader::LoaderFile {
public:
    // Set only when a decode was really running at the time of the stop. If that moment is never
    // met, the test fails in its wait and does not pass by accident.
    bool stoppedWhileDecoding = false;

protected:
    void _onFileStreamComplete() override
    {
        // The base class goes first because it hands the bytes to the decoder; before that there
        // is no decode to interrupt.
        quenlo::loader::LoaderFile::_onFileStreamComplete();
        if (_loader && _loader->isDecoding()) {
            stoppedWhileDecoding = true;
            stop();
        }
    }
};

} // namespace

TEST_F(XLoaderTest, StopDuringTheDecodeSendsNothing)
{
    writeFile(path("pic.png"), pngBytes(400, 300).toStdString());
    // The back-end is driven directly, without an XLoader around it, so the recorder sees exactly
    // what the back-end itself sends.
    auto backEnd = std::make_shared<StopWhileDecoding>();
    Recorder r(*backEnd, {"complete", "error"});
    backEnd->load(File(path("pic.png")), ContentType::CTYPE_TEXTURE);
    ASSERT_TRUE(pumpUntil([&] { return backEnd->stoppedWhileDecoding; }));
    // Lets the worker finish the picture first. The barrier then runs the event loop, so a result
    // posted by the worker would be delivered before the check; without both steps the test could
    // end too early to see it.
    platform::WorkerPool::waitForAll();
    barrier();
    EXPECT_TRUE(r.entries.empty());
}
