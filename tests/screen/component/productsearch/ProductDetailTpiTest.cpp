/*
 * Runs the download of a product's technical document from the button in the detail view to the
 * opened file, over real HTTP against a server inside the test. A test registers its route first,
 * then triggers the download, which puts a popup on the screen root, and pumps events until that
 * popup leaves its "loader" area. A good reply ends with the popup disposed and one file handed to
 * the runtime. A failed one ends in the "error" area with no file opened.
 */
#include "screen/ShellFixture.h"

#include "kol/BuildSettings.h"
#include "platform/file/FileSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "screen/component/productsearch/ProductDetail.h"
#include "screen/popup/PdfOnlinePopup.h"
#include "support/http/HttpServer.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace shelltest;
using platform::Value;
using screen::component::productsearch::ProductDetail;
using screen::popup::PdfOnlinePopup;
using testsupport::http::Faults;
using testsupport::http::HttpServer;
using testsupport::http::Reply;

namespace {

// The detail view on the booted screen root, its technical documents from
// the loopback server at the address form "/lib/1/tpi/<id>.pdf".
class ProductDetailTpiTest : public ShellFixture {
protected:
    HttpServer server;
    std::unique_ptr<platform::net::HttpClient> client;
    std::shared_ptr<ProductDetail> detail;

    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
        clock.setWallClock(double(QDateTime::currentMSecsSinceEpoch()));
        client = std::make_unique<platform::net::HttpClient>();
        server.listen();
        const std::string any = server.url("/");
        ProductDetail::setTpiBaseUrl(any.substr(0, any.size() - 1));
    }
    void TearDown() override
    {
        if (detail) detail->dispose();
        detail.reset();
        // The base URL is static and outlives the test, so it must be put back or later tests
        // would still ask this server.
        ProductDetail::setTpiBaseUrl(kol::build::TPI_BASE_URL);
        ShellFixture::TearDown();
        client.reset();
    }

    // Returns the newest popup on the root, or null after recording a failure. The checks in here
    // do not end the calling test, so callers must assert the result before using it.
    std::shared_ptr<PdfOnlinePopup> openDocument(const std::string& id)
    {
        model::base::TextTable texts;
        texts.emplace();
        detail = std::make_shared<ProductDetail>(704, texts, Value{{"id", 1}, {"article", "10001"}},
                                                 std::vector<ProductDetail::TpiDocument>{{"Blatt", id + ".pdf"}});
        root().addChild(detail);
        EXPECT_EQ(detail->downloads().size(), 1u);
        if (detail->downloads().empty()) return nullptr;
        detail->downloads()[0].button->trigger();
        auto popup = root().popups().empty() ? nullptr : std::dynamic_pointer_cast<PdfOnlinePopup>(root().popups().back());
        EXPECT_TRUE(popup);
        return popup;
    }
    // Returns at once if the popup is not in its loader area. After a retry it therefore waits
    // only because the retry has already switched the area back.
    static bool settle(const std::shared_ptr<PdfOnlinePopup>& p)
    {
        return testsupport::pumpUntil([&] { return p->isDisposed() || p->visibleArea() != "loader"; });
    }
    // Serves the bytes of DOC-A.pdf whatever id the route names, so the tests differ only in path
    // and faults.
    static Reply document(Faults faults = {})
    {
        Reply reply = Reply::fromFile(std::string(KOL_TEST_DATA_DIR) + "/productsearch/tpi/DOC-A.pdf", "application/pdf");
        reply.faults = faults;
        return reply;
    }
};

} // namespace

TEST_F(ProductDetailTpiTest, ADocumentReachesThePdfViewer)
{
    Faults slow;
    slow.trickleChunk = 64;
    server.route("GET", "/lib/1/tpi/DOC-A.pdf", document(slow));
    auto popup = openDocument("DOC-A");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(settle(popup));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/lib/1/tpi/DOC-A.pdf");
    // Settling may end on a changed area before the popup is gone, so one more frame runs before
    // disposal is checked.
    frame();
    EXPECT_TRUE(popup->isDisposed());
    ASSERT_EQ(runtime.openedFiles().size(), 1u);
    const auto opened = platform::file::readBytes(runtime.openedFiles().back());
    ASSERT_TRUE(opened);
    // "%PDF-" is the standard start of a PDF, so this shows that the reply's body reached the
    // file.
    EXPECT_TRUE(opened->starts_with("%PDF-"));
}

TEST_F(ProductDetailTpiTest, A404ShowsTheErrorAndRetryFetchesAgain)
{
    server.route("GET", "/lib/1/tpi/DOC-B.pdf", Reply{404, {}, "nicht da", {}, {}});
    auto popup = openDocument("DOC-B");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(settle(popup));
    EXPECT_EQ(popup->visibleArea(), "error");
    EXPECT_TRUE(runtime.openedFiles().empty());
    // Registering the same path again replaces the 404, so the retry gets the document. The server
    // counts two requests in all: the failed one and the retry.
    server.route("GET", "/lib/1/tpi/DOC-B.pdf", document());
    popup->retryButton()->trigger();
    ASSERT_TRUE(settle(popup));
    frame();
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(runtime.openedFiles().size(), 1u);
}

TEST_F(ProductDetailTpiTest, AConnectionDroppedMidBodyIsAnError)
{
    Faults drop;
    // With pieces of 16, the limit of 40 falls inside the third piece, after 32 have gone out, so
    // the reply starts well and breaks off in its body.
    drop.dropAfter = 40;
    drop.trickleChunk = 16;
    server.route("GET", "/lib/1/tpi/DOC-C.pdf", document(drop));
    auto popup = openDocument("DOC-C");
    ASSERT_TRUE(popup);
    ASSERT_TRUE(settle(popup));
    EXPECT_EQ(popup->visibleArea(), "error");
    EXPECT_TRUE(runtime.openedFiles().empty());
    popup->abortButton()->trigger();
}
