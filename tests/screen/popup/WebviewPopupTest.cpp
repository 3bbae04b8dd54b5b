/*
 * Drives the web page popup against a local HTTP server and recorded web views. An address is
 * first probed over HTTP, and only when the probe succeeds is the page handed to the native view.
 * open() pushes a popup and runs frames until it has started, settled() pumps until the probe has
 * ended, and from there a test plays the native side by calling complete() or fail() on the
 * recorded view. Server and views are shared by the popups of one test, so lastWebView() has to be
 * read after the open() it belongs to.
 */
#include "screen/ShellFixture.h"

#include "platform/display/Renderer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Label.h"
#include "screen/popup/ConfirmationPopup.h"
#include "screen/popup/WebviewPopup.h"
#include "support/http/HttpServer.h"
#include "support/native/FakeNativeViews.h"

#include <gtest/gtest.h>


using namespace shelltest;
using screen::popup::WebviewPopup;
using testsupport::http::Faults;
using testsupport::http::HttpServer;
using testsupport::http::Reply;
using testsupport::native::FakeNativeViews;
using testsupport::native::RecordingWebView;

namespace {

class WebviewPopupTest : public ShellFixture {
protected:
    FakeNativeViews views;
    HttpServer server;
    std::unique_ptr<platform::net::HttpClient> client;

    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
        client = std::make_unique<platform::net::HttpClient>();
        // DebugBuildsAddTheUrl runs SetUp twice in one test. The server is still listening the
        // second time, and a port other than 0 keeps it from being started again.
        if (server.port() == 0) server.listen();
    }
    void TearDown() override
    {
        // The client is released only after the shell is down, so it exists during the whole
        // teardown of the shell.
        ShellFixture::TearDown();
        client.reset();
    }
    std::shared_ptr<WebviewPopup> open(const std::string& url, bool local = false)
    {
        auto popup = std::make_shared<WebviewPopup>(url, local);
        popup->title = "Seite";
        root().pushPopup(popup);
        frames(300);
        return popup;
    }
    static bool settled(const std::shared_ptr<WebviewPopup>& p)
    {
        // True only means that the probe has ended, whether well or badly; callers have to look at
        // the loads or the error label for the outcome.
        return testsupport::pumpUntil([&] { return !p->isProbing(); });
    }
};

} // namespace

TEST_F(WebviewPopupTest, AcceptedStatusesShowThePage)
{
    for (int status : {200, 202}) {
        SCOPED_TRACE(status);
        const std::string path = "/seite-" + std::to_string(status);
        server.route("GET", path, Reply::text("<html/>", "text/html", status));
        auto popup = open(server.url(path));
        auto view = views.lastWebView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->loads, std::vector<std::string>{"about:blank"}) << "made at initialisation";
        EXPECT_TRUE(popup->isProbing());
        ASSERT_TRUE(settled(popup));
        EXPECT_EQ(view->loads.back(), server.url(path));
        EXPECT_FALSE(view->isAttached()) << "not before the page has loaded";
        view->complete();
        EXPECT_TRUE(popup->loaded());
        EXPECT_TRUE(view->isAttached());
        // The page fills the stage below a strip of 60: 768 - 60 = 708.
        EXPECT_EQ(view->viewPort(), QRectF(0, 60, 1024, 708));
        root().popPopup(*popup);
        frames(300);
        EXPECT_TRUE(view->isDisposed());
    }
}

TEST_F(WebviewPopupTest, FailuresShowTheErrorText)
{
    // A second server with a self-signed certificate. Its route exists, so the request can fail
    // only on trust and not on a missing page.
    HttpServer tls;
    tls.listenTls(testsupport::http::TestCertificateAuthority::selfSigned());
    tls.route("GET", "/s", Reply::text("x"));
    Faults stall;
    stall.held = true;
    server.route("GET", "/404", Reply::notFound());
    server.route("GET", "/500", Reply::text("kaputt", "text/plain", 500));
    server.route("GET", "/stall", Reply{200, {}, "x", {}, stall});
    struct Case {
        const char* name;
        std::string url;
        bool stalls;
    };
    const Case cases[] = {
        {"404", server.url("/404"), false},
        {"500", server.url("/500"), false},
        {"an untrusted certificate", tls.url("/s"), false},
        {"a stall", server.url("/stall"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = open(c.url);
        auto view = views.lastWebView();
        if (c.stalls) {
            // The request has to be held at the server before the clock moves. The jump of 31000
            // then ends the probe by its time limit, without a real wait and without a reply.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return server.heldCount() == 1; }));
            clock.advance(31000);
        }
        ASSERT_TRUE(settled(popup));
        // loaded() is true for the error state as well, so it cannot tell a shown page from a
        // failed one.
        EXPECT_TRUE(popup->loaded());
        EXPECT_TRUE(view->isDisposed()) << "the web view goes with the error";
        EXPECT_EQ(popup->webView(), nullptr);
        ASSERT_NE(popup->errorLabel(), nullptr);
        EXPECT_EQ(popup->errorLabel()->text(), " webview-error \ninternet-required");
        if (std::string(c.name) == "404") {
            // The label is centred in the 708 below the strip: a label 40 high would stand at (708
            // - 40) / 2 = 334.
            EXPECT_EQ(popup->errorLabel()->y(),
                      std::round((708 - popup->errorLabel()->height()) / 2));
            frame();
            ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("webview-popup-error.png")));
        }
        root().popPopup(*popup);
        frames(300);
        // Lets go of the stalled reply, so that the server holds nothing when the test ends.
        server.releaseHeld();
    }
}

TEST_F(WebviewPopupTest, AStopDuringTheProbeProbesAgainAtTheNextStart)
{
    Faults held;
    held.held = true;
    server.route("GET", "/p", Reply{200, {}, "x", {}, held});
    auto popup = open(server.url("/p"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.heldCount() == 1; }));
    auto above = std::make_shared<screen::popup::ConfirmationPopup>();
    root().pushPopup(above);
    // The popup pushed above stops the covered one, and its probe ends with it although the server
    // has not answered.
    EXPECT_FALSE(popup->isProbing());
    // The route is replaced while the first request is still held, so the repeated probe gets its
    // answer at once.
    server.route("GET", "/p", Reply::text("x"));
    above->close();
    EXPECT_EQ(popup->state(), "start");
    EXPECT_TRUE(popup->isProbing());
    ASSERT_TRUE(settled(popup));
    EXPECT_EQ(views.lastWebView()->loads.back(), server.url("/p"));
    server.releaseHeld();
    // The held request and the repeated one make two. A third would mean that the restart had
    // probed more than once.
    testsupport::pumpUntil([&] { return server.requests().size() == 2; });
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(WebviewPopupTest, ADialogOverAShownPageDetachesAndAttachesIt)
{
    server.route("GET", "/d", Reply::text("x"));
    auto popup = open(server.url("/d"));
    ASSERT_TRUE(settled(popup));
    auto view = views.lastWebView();
    view->complete();
    ASSERT_TRUE(view->isAttached());
    // Drops the calls made while opening, so that the list compared below holds only what the
    // dialog caused.
    view->calls.clear();
    auto dialog = std::make_shared<screen::popup::ConfirmationPopup>();
    root().pushPopup(dialog);
    EXPECT_FALSE(view->isAttached());
    dialog->close();
    EXPECT_TRUE(view->isAttached());
    EXPECT_EQ(view->calls, (std::vector<std::string>{"stop", "detach", "attach"}));
    // A failure of the view after the page showed: the error text in its place.
    view->fail();
    EXPECT_TRUE(view->isDisposed());
    ASSERT_NE(popup->errorLabel(), nullptr);
}

TEST_F(WebviewPopupTest, ALocalPageLoadsWithoutAProbe)
{
    const std::string page = buildPath("html/seite.html");
    writeText(page, "<html/>");
    auto popup = open(page, true);
    auto view = views.lastWebView();
    EXPECT_FALSE(popup->isProbing());
    EXPECT_EQ(view->loads.back(), page);
    view->fail();
    EXPECT_TRUE(server.requests().empty());
    ASSERT_NE(popup->errorLabel(), nullptr);
    // Without a probe the text has only its first line; the line about the internet belongs to
    // failed probes.
    EXPECT_EQ(popup->errorLabel()->text(), " webview-error ");
}

TEST_F(WebviewPopupTest, DebugBuildsAddTheUrl)
{
    // SetUp has already started the shell without the debug flag. It is taken down and set up
    // again so that start() runs with the flag set.
    TearDown();
    debugConfig = true;
    SetUp();
    auto popup = open(server.url("/fehlt"));
    ASSERT_TRUE(settled(popup));
    ASSERT_NE(popup->errorLabel(), nullptr);
    EXPECT_EQ(popup->errorLabel()->text(), " webview-error \ninternet-required\n" + server.url("/fehlt"));
}
