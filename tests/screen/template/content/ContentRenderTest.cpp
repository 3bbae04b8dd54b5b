// Headless pictures of content pages, written next to the test program (or
// into $KOL_TEST_PNG_DIR) to be looked at: the fixture catalogue's start
// page and its content page with a block of every kind, opened through the
// template factory and the navigator, at 1024 x 768 and 2048 x 1536.

#include "screen/navigator/NavigatorFixture.h"

#include "application/utils/BitmapLoader.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Renderer.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/template/content/TemplateBlockBase.h"
#include "screen/template/content/TemplateBlockContainer.h"
#include "screen/template/content/TemplateContent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

using namespace shelltest;
using screen::tmpl::TemplateFactory;
using screen::tmpl::content::TemplateContent;

namespace {

// An unset and an empty variable count the same, and both lead to the program's own folder.
QString out(const QString& name)
{
    const QByteArray dir = qgetenv("KOL_TEST_PNG_DIR");
    return QDir(dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir)).filePath(name);
}

// The suffix keeps the pictures of the two sizes from overwriting each other and also decides the
// name of the test instance.
struct Size {
    double width, height;
    const char* suffix;
};

class ContentRenderTest : public NavigatorFixture, public ::testing::WithParamInterface<Size> {
protected:
    // The size is set in the constructor because the test framework runs it before SetUp, where
    // the base fixture does its own setting up.
    ContentRenderTest()
    {
        stageWidth = GetParam().width;
        stageHeight = GetParam().height;
    }
    void SetUp() override
    {
        // The base goes first, since the row put back here is read from savedRows afterwards.
        NavigatorFixture::SetUp();
        // The page of the app itself in the content row, not the probe.
        TemplateFactory::setConstructor("ModelTemplateContent", savedRows.at(0));
    }
    // Lets the pictures answer and the fades run.
    void settle()
    {
        // Frames run in one round can start new picture loads, so waiting and running are
        // repeated. A failed wait leaves only this helper, and the calling test goes on.
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; }));
            frames(700);
        }
    }
    // Null stands for an empty stack as well as for a top page of another kind, so callers check
    // it before use.
    std::shared_ptr<TemplateContent> top() const
    {
        return nav->stack().empty() ? nullptr : std::dynamic_pointer_cast<TemplateContent>(nav->stack().back());
    }
    void shoot(const std::string& name)
    {
        const QString path = out(QString::fromStdString(name + GetParam().suffix + ".png"));
        ASSERT_TRUE(platform::display::writeStagePng(stage(), path));
        // Reading the file back checks that one stage unit became one pixel. An unreadable file
        // gives an empty image and fails here too.
        EXPECT_EQ(QImage(path).size(), QSize(int(GetParam().width), int(GetParam().height)));
    }
};

} // namespace

TEST_P(ContentRenderTest, TheStartPageAndTheContentPage)
{
    useNavigation();
    settle();
    auto home = top();
    ASSERT_NE(home, nullptr) << "the start entry's page is a content page";
    EXPECT_TRUE(home->isReady());
    EXPECT_DOUBLE_EQ(home->alpha(), 1);
    EXPECT_GT(home->contentHeight(), 0);
    shoot("content-home");

    ASSERT_TRUE(request("application/templates/content.xml", true)->dispatch());
    settle();
    auto page = top();
    ASSERT_NE(page, nullptr);
    // Had the request opened nothing, the start page would still be on top and the checks below
    // would look at the wrong page.
    ASSERT_NE(page, home);
    EXPECT_TRUE(page->isReady());
    // "above": the page starts under the bar and is shorter by it.
    ASSERT_EQ(page->contextMenuBehaviour, screen::navigator::ContextMenu::DISPLAY_ABOVE);
    const double bar = nav->contextMenu()->menuHeight();
    EXPECT_DOUBLE_EQ(page->y(), bar);
    EXPECT_DOUBLE_EQ(page->screenHeight(), nav->contentHeight() - bar);
    EXPECT_DOUBLE_EQ(page->scrollContainer()->explicitHeight(), nav->contentHeight() - bar);
    shoot("content-page");
    // Each step goes one screen height further down. The minimum stops it at the end of the
    // content, so on a short page the last pictures can show the same position.
    for (int n = 1; n <= 4; ++n) {
        page->scrollContainer()->setVerticalScrollPosition(
            std::min(page->scrollContainer()->maxVerticalScrollPosition(), n * page->screenHeight()));
        frames(100);
        shoot("content-page-" + std::to_string(n));
    }
}

// An empty suffix begins with the closing zero character and gives "Sd", while "-hd" gives "Hd".
// The sizes apply to the whole suite, so the test below runs with both as well.
INSTANTIATE_TEST_SUITE_P(BothSizes, ContentRenderTest, ::testing::Values(Size{1024, 768, ""}, Size{2048, 1536, "-hd"}),
                         [](const auto& info) { return std::string(info.param.suffix[0] ? "Hd" : "Sd"); });

TEST_P(ContentRenderTest, AHeadImageInAPageWithoutHeightTakesTheNavigatorsContentHeight)
{
    // The navigator has to be set up first, because the block takes its height from it while the
    // page itself has none.
    useNavigation();
    settle();
    auto block = std::make_shared<model::tmpl::content::block::ModelTemplateBlockHeadImage>();
    block->headline = "Titel";
    auto c = std::make_shared<model::tmpl::content::ModelTemplateContentBlockContainer>();
    c->type = "block-container";
    c->blocks = std::vector<std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockBase>>{block};
    auto m = std::make_shared<model::tmpl::content::ModelTemplateContent>();
    m->contents = std::vector{c};
    auto slideContent = std::make_shared<TemplateContent>(m, GetParam().width, TemplateContent::NONE);
    root().addChild(slideContent);
    // Both sizes are asserted before the lists are indexed below, so a missing container or block
    // ends the test instead of reading past the end.
    ASSERT_EQ(slideContent->contents().size(), 1u);
    ASSERT_EQ(slideContent->contents()[0]->blocks().size(), 1u);
    // Without this check, two heights of 0 would pass the comparison that follows.
    EXPECT_GT(nav->contentHeight(), 0);
    EXPECT_DOUBLE_EQ(slideContent->contents()[0]->blocks()[0]->blockHeight, nav->contentHeight());
    // The page was added to the root by hand and is not on the navigator's stack, so the test
    // removes it itself.
    slideContent->removeFromParent(true);
}
