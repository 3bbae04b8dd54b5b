/*
 * Downloads files from a local HTTP server into the PDF and video dialogs and checks views, stored
 * files and which files are handed to the system for opening. A dialog starts in the "loader" view
 * and moves to "error", or to "success" for one frame, after which it opens the file and closes.
 * Downloads run on the event pump while the success step needs a frame, so tests call settle()
 * first and frame() second. Replies with faults hold, slow down, shorten or stall the transfer. A
 * stored file younger than eight hours is used without a request.
 */
#include "screen/ShellFixture.h"

#include "platform/display/Renderer.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/popup/PdfOnlinePopup.h"
#include "screen/popup/VideoOnlinePopup.h"
#include "support/http/HttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

using namespace shelltest;
using screen::popup::OnlineFilePopup;
using screen::popup::PdfOnlinePopup;
using screen::popup::VideoOnlinePopup;
using testsupport::http::Faults;
using testsupport::http::HttpServer;
using testsupport::http::Reply;

namespace {

// A document body of n bytes: the PDF reader opens only what starts like one.
std::string bodyOf(std::size_t n)
{
    std::string s(n, 'x');
    // A repeating run from a to w, so the body is plain text of a known length.
    for (std::size_t i = 0; i < n; ++i) s[i] = char('a' + i % 23);
    // Overwrites the first five bytes instead of adding to them, so the length stays n. For n = 3
    // only "%PD" is written.
    return s.replace(0, std::min<std::size_t>(n, 5), std::string("%PDF-").substr(0, std::min<std::size_t>(n, 5)));
}

Reply pdf(const std::string& text)
{
    // Here the header is put in front, so the body is five bytes longer than the text.
    return Reply::text("%PDF-" + text, "application/pdf");
}

std::string readAll(const std::string& path)
{
    // A file that cannot be read gives the same empty string as an empty file.
    auto r = platform::file::readBytes(path);
    return r ? *r : std::string();
}

class OnlineFilePopupTest : public ShellFixture {
protected:
    HttpServer server;
    std::unique_ptr<platform::net::HttpClient> client;

    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
        // The downloads' creation times are real ones.
        clock.setWallClock(double(QDateTime::currentMSecsSinceEpoch()));
        // Created after the shell has started and given back in TearDown() after the shell is
        // gone.
        client = std::make_unique<platform::net::HttpClient>();
        server.listen();
    }
    void TearDown() override
    {
        // The shell goes first, so the client outlives the dialogs and their running downloads.
        ShellFixture::TearDown();
        client.reset();
    }

    template <class P = PdfOnlinePopup>
    std::shared_ptr<P> open(const std::string& url)
    {
        // The dialog is built from the address alone. Its type decides the texts and where the
        // file goes, with the PDF dialog as the default.
        auto popup = std::make_shared<P>(url);
        root().pushPopup(popup);
        return popup;
    }
    // Pumps the network until the dialog leaves its loading view.
    static bool settle(const std::shared_ptr<OnlineFilePopup>& p)
    {
        // An error ends the wait just as a success does, so callers still have to check the view.
        // No frame runs here, which leaves a successful dialog in its "success" view.
        return testsupport::pumpUntil([&] { return p->isDisposed() || p->visibleArea() != "loader"; });
    }
    std::vector<std::string> openedPdfs() const { return runtime.openedFiles(); }
};

} // namespace

TEST_F(OnlineFilePopupTest, TheDialogsLayoutAndTexts)
{
    // The server keeps the reply back, so the dialog stays in its loading view with untouched
    // progress while the layout is checked.
    Faults held;
    held.held = true;
    server.route("GET", "/doc/blatt.pdf", Reply{200, {}, bodyOf(10), {}, held});
    auto popup = open(server.url("/doc/blatt.pdf"));
    const double s = popup->scale;
    EXPECT_EQ(popup->popupWidth, std::round(1024 * 0.37));
    EXPECT_EQ(popup->paddingLeft, std::round(20 * s));
    EXPECT_EQ(popup->paddingBottom, std::round(20 * s));
    EXPECT_EQ(popup->visibleArea(), "loader");
    EXPECT_EQ(popup->headline()->text(), "pdfloader-headline ");
    EXPECT_EQ(popup->loaderCopy()->text(), "pdfloader-copy ");
    EXPECT_EQ(popup->errorCopy()->text(), "pdfloader-error \ninternet-required ");
    EXPECT_EQ(popup->progressCopy()->text(), "0KB/0KB");
    EXPECT_EQ(popup->abortButton()->label(), " Abort ");
    // Rounded twice: at a scale of 1 the inner width is 379 - 40 = 339, and 339 * 0.75 = 254.25
    // gives 254.
    EXPECT_EQ(popup->abortButton()->width(), std::round(std::round(popup->popupWidth - 2 * std::round(20 * s)) * 0.75));
    frame();
    ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("online-dialog-loader.png")));
    // The request must have reached the server before the reply is released, or there would be
    // nothing to let go.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(settle(popup));

    auto video = open<VideoOnlinePopup>(server.url("/film/"));
    // The address ends in a slash and so names no file. The error view is there at once, without
    // any network traffic.
    EXPECT_EQ(video->visibleArea(), "error");
    EXPECT_EQ(video->headline()->text(), "videoloader-headline ");
    EXPECT_EQ(video->errorCopy()->text(), "videoloader-error \ninternet-required ");
    frame();
    ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("online-dialog-error.png")));
    video->abortButton()->trigger();
}

TEST_F(OnlineFilePopupTest, DownloadOutcomes)
{
    struct Case {
        const char* name;
        Reply reply;
        const char* path;
        const char* expectedArea; // after the network settles: "error", or "" when the dialog closed itself
        bool fileStays;
        const char* progressEnd; // what the progress text ends with, or ""
    };
    Faults cut;
    // Announces 30000 bytes for a body of 20000, so the connection ends before the promised length
    // is reached.
    cut.contentLength = 30000;
    cut.trickleChunk = 8000;
    Faults trickle;
    trickle.trickleChunk = 6000;
    Faults noLength;
    noLength.noLength = true;
    noLength.trickleChunk = 6000;
    // The progress text ends with the announced total: 20000 / 1024 = 19.53 KB. Without a length
    // the total stays at 0.00 B, but the download still counts as complete.
    const Case cases[] = {
        {"200 with a length", Reply{200, {}, bodyOf(20000), {}, trickle}, "/a/blatt.pdf", "", true, "/19.53 KB"},
        {"200 without a length",
         Reply{200, {}, bodyOf(20000), {}, noLength},
         "/b/blatt.pdf", "", true, "/0.00 B"},
        {"404", Reply{404, {}, "nicht da", {}, {}}, "/c/blatt.pdf", "error", false, ""},
        {"a body cut short", Reply{200, {}, bodyOf(20000), {}, cut}, "/d/blatt.pdf", "error", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", c.path, c.reply);
        const std::size_t openedBefore = runtime.openedFiles().size();
        auto popup = open(server.url(c.path));
        // Copied now, because the dialog is disposed by the time the path is needed.
        const std::string target = *popup->targetFile();
        ASSERT_TRUE(settle(popup));
        if (std::string(c.progressEnd).size()) {
            const std::string progress = popup->progressCopy()->text();
            EXPECT_TRUE(progress.ends_with(c.progressEnd)) << progress;
        }
        if (std::string(c.expectedArea).empty()) {
            EXPECT_EQ(popup->visibleArea(), "success");
            EXPECT_FALSE(popup->isDisposed());
            // The download is finished, but the file is opened in the next frame, so that the
            // success view is seen once.
            EXPECT_EQ(runtime.openedFiles().size(), openedBefore) << "not before the frame";
            frame();
            EXPECT_TRUE(popup->isDisposed());
            ASSERT_EQ(runtime.openedFiles().size(), openedBefore + 1);
            EXPECT_EQ(runtime.openedFiles().back(), target);
            EXPECT_TRUE(root().popups().empty());
        } else {
            EXPECT_EQ(popup->visibleArea(), c.expectedArea);
            EXPECT_EQ(runtime.openedFiles().size(), openedBefore);
            popup->abortButton()->trigger();
            EXPECT_TRUE(popup->isDisposed());
        }
        // A finished download stays under its final name for later reuse. After a failure neither
        // that file nor the partial ".download" file may remain.
        EXPECT_EQ(platform::file::exists(target), c.fileStays);
        EXPECT_FALSE(platform::file::exists(target + ".download"));
    }
}

TEST_F(OnlineFilePopupTest, AStallEndsInTheErrorViewAndRetryStartsAgain)
{
    Faults stall;
    // The server sends 100 bytes and then falls silent with the connection open, so only the
    // dialog's own time limit can end the wait.
    stall.stallAfter = 100;
    server.route("GET", "/s/blatt.pdf", Reply{200, {}, bodyOf(20000), {}, stall});
    auto popup = open(server.url("/s/blatt.pdf"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return server.requests().size() == 1; }));
    // Gives the first bytes time to arrive. The silence alone must not change the view yet.
    testsupport::pumpUntil([] { return false; }, 100);
    EXPECT_EQ(popup->visibleArea(), "loader");
    // Moves the test clock past the stall limit, so the test does not have to wait half a minute.
    clock.advance(31000);
    ASSERT_TRUE(settle(popup));
    EXPECT_EQ(popup->visibleArea(), "error");

    // The route is replaced before the retry, so the second attempt to the same address gets a
    // complete reply.
    server.route("GET", "/s/blatt.pdf", pdf(bodyOf(100)));
    popup->retryButton()->trigger();
    EXPECT_EQ(popup->visibleArea(), "loader");
    ASSERT_TRUE(settle(popup));
    // One request for each attempt: the stalled download was not repeated without the button.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(popup->visibleArea(), "success");
    frame();
    EXPECT_TRUE(popup->isDisposed());
}

TEST_F(OnlineFilePopupTest, AbortWhileDownloadingLeavesNoFile)
{
    Faults stall;
    // 9000 of 20000 bytes arrive, enough to move the progress text, and then the transfer hangs.
    // The abort is thus sure to hit a running download.
    stall.stallAfter = 9000;
    server.route("GET", "/h/blatt.pdf", Reply{200, {}, bodyOf(20000), {}, stall});
    auto popup = open(server.url("/h/blatt.pdf"));
    const std::string target = *popup->targetFile();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return popup->progressCopy()->text() != "0KB/0KB"; }));
    EXPECT_TRUE(popup->isDownloading());
    popup->abortButton()->trigger();
    EXPECT_TRUE(popup->isDisposed());
    // The partial file may go a little after the dialog, so this waits for it. The expectations
    // below make the decision.
    testsupport::pumpUntil([&] { return !platform::file::exists(target + ".download"); });
    EXPECT_FALSE(platform::file::exists(target));
    EXPECT_FALSE(platform::file::exists(target + ".download"));
    EXPECT_TRUE(runtime.openedFiles().empty());
}

TEST_F(OnlineFilePopupTest, AStoredFileIsReusedForEightHours)
{
    server.route("GET", "/r/blatt.pdf", pdf("erste"));
    auto first = open(server.url("/r/blatt.pdf"));
    ASSERT_TRUE(settle(first));
    frame();
    ASSERT_EQ(server.requests().size(), 1u);

    // Within 8 hours: one frame of the success view, no request.
    clock.setWallClock(clock.wallClock() + OnlineFilePopup::FRESH_MS - 60000);
    // The clock now stands one minute short of the eight hours since the first download, so the
    // stored file is still fresh.
    auto second = open(server.url("/r/blatt.pdf"));
    // No network pump ran before this check: a fresh file leads straight to the success view.
    EXPECT_EQ(second->visibleArea(), "success");
    frame();
    EXPECT_TRUE(second->isDisposed());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(runtime.openedFiles().size(), 2u);

    // After them: fetched again.
    server.route("GET", "/r/blatt.pdf", pdf("zweite"));
    clock.setWallClock(clock.wallClock() + 120000);
    // Two minutes on top of one minute short puts the clock one minute past the limit, so the
    // stored file no longer counts.
    auto third = open(server.url("/r/blatt.pdf"));
    EXPECT_EQ(third->visibleArea(), "loader");
    ASSERT_TRUE(settle(third)) << server.requests().size() << " " << third->progressCopy()->text();
    frame();
    EXPECT_EQ(server.requests().size(), 2u);
    // The new content shows that the fetched file replaced the old one and that the stale one was
    // not opened.
    EXPECT_EQ(readAll(runtime.openedFiles().back()), "%PDF-zweite");
}

TEST_F(OnlineFilePopupTest, TwoUrlsWithOneLastSegmentKeepTwoFiles)
{
    server.route("GET", "/eins/blatt.pdf", pdf("eins"));
    server.route("GET", "/zwei/blatt.pdf", pdf("zwei"));
    // Both addresses end in the same file name. Were the target made from that name alone, the
    // second dialog would find a fresh file and open the wrong document.
    for (const char* path : {"/eins/blatt.pdf", "/zwei/blatt.pdf"}) {
        auto popup = open(server.url(path));
        ASSERT_TRUE(settle(popup));
        frame();
    }
    ASSERT_EQ(runtime.openedFiles().size(), 2u);
    EXPECT_NE(runtime.openedFiles()[0], runtime.openedFiles()[1]);
    EXPECT_EQ(readAll(runtime.openedFiles()[0]), "%PDF-eins");
    EXPECT_EQ(readAll(runtime.openedFiles()[1]), "%PDF-zwei");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(OnlineFilePopupTest, TargetNames)
{
    const std::string temp = "/t";
    struct Case {
        const char* url;
        bool target;
        const char* ending;
    };
    // The query and the fragment are cut off before the last segment is taken, so the slash in
    // "x=a/b" does not count. The extension is put in lower case. There is no target when the last
    // segment is empty, is "." or "..", or contains a backslash.
    const Case cases[] = {
        {"https://x.test/lib/doc.pdf", true, ".pdf"},
        {"https://x.test/lib/doc.PDF?v=1#seite", true, ".pdf"},
        {"https://x.test/lib/film.mp4?x=a/b", true, ".mp4"},
        {"https://x.test/lib/noext", true, ""},
        {"https://x.test/lib/", false, ""},
        {"https://x.test", false, ""},
        {"https://x.test/lib/..", false, ""},
        {"https://x.test/lib/.", false, ""},
        {"https://x.test/lib/a\\b.pdf", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto t = OnlineFilePopup::targetFor(temp, "pdf", c.url);
        ASSERT_EQ(t.has_value(), c.target);
        if (!t) continue;
        EXPECT_TRUE(t->starts_with("/t/pdf/")) << *t;
        // Position 7 is just behind "/t/pdf/". No further slash means that the file lies directly
        // in that folder, whatever the address contained.
        EXPECT_EQ(t->find('/', 7), std::string::npos) << *t;
        // For the address without an extension the ending is empty, which every string satisfies,
        // so that case checks only the folder.
        EXPECT_TRUE(t->ends_with(c.ending)) << *t;
    }
    // Same host and same last segment. The rest of the path has to make the difference in the
    // stored name.
    EXPECT_NE(OnlineFilePopup::targetFor(temp, "pdf", "https://a.test/x/doc.pdf"),
              OnlineFilePopup::targetFor(temp, "pdf", "https://a.test/y/doc.pdf"));
}

TEST_F(OnlineFilePopupTest, AUrlEndingInASlashRequestsNothing)
{
    auto popup = open(server.url("/doc/"));
    EXPECT_EQ(popup->visibleArea(), "error");
    // A retry cannot help, as the address still names no file. The dialog goes back to the error
    // view within the same call.
    popup->retryButton()->trigger();
    EXPECT_EQ(popup->visibleArea(), "error");
    // Gives a request that was sent by mistake the time to show up at the server.
    testsupport::pumpUntil([] { return false; }, 50);
    EXPECT_TRUE(server.requests().empty());
    popup->abortButton()->trigger();
}

TEST_F(OnlineFilePopupTest, AbortDuringTheSuccessFrameStillOpensTheFile)
{
    server.route("GET", "/f/blatt.pdf", pdf("inhalt"));
    auto popup = open(server.url("/f/blatt.pdf"));
    // settle() stops before the frame that opens the file, and the abort has to fall into exactly
    // this gap.
    ASSERT_TRUE(settle(popup));
    ASSERT_EQ(popup->visibleArea(), "success");
    ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut("online-dialog-success.png")));
    const std::string target = *popup->targetFile();
    popup->abortButton()->trigger();
    EXPECT_TRUE(popup->isDisposed());
    // The download is already complete, so the abort brings the opening forward instead of
    // dropping it, and the file is kept.
    ASSERT_EQ(runtime.openedFiles().size(), 1u);
    EXPECT_TRUE(platform::file::exists(target));
    frame();
    // The frame that was due to open the file must find its work done, or the document would open
    // twice.
    EXPECT_EQ(runtime.openedFiles().size(), 1u);
}
