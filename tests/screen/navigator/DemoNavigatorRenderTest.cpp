// The installed demo catalogue's navigation handed to the screen navigator:
// its entries with the demo's icons, headless, as a picture to look at.
#include "screen/navigator/NavigatorFixture.h"
#include "screen/demo/DemoInstall.h"

#include "platform/display/Renderer.h"
#include "screen/component/navigation/NavigationEntryPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#ifdef KOL_DEMO_DIR
using namespace shelltest;

namespace {

class DemoNavigatorRenderTest : public NavigatorFixture {
protected:
    void installDemo() { demoscreen::installDemo(kol->directoryBuild()); }
};

} // namespace

TEST_F(DemoNavigatorRenderTest, TheDemoNavigationReachesTheNavigatorWithItsIcons)
{
    installDemo();
    useNavigation();
    auto first = lastMade();
    ASSERT_NE(first, nullptr);
    first->sendReady();
    frames(700);

    // Every entry of the demo's navigation, the picker with its children.
    std::vector<std::string> types;
    for (const auto& e : nav->entries()) types.push_back(e->model()->type.value_or(""));
    EXPECT_EQ(types, (std::vector<std::string>{"home", "range", "media", "inspiration", "search", "more", "loyalty",
                                               "notepad"}));
    auto* more = dynamic_cast<screen::component::navigation::NavigationEntryPicker*>(nav->entry("more").get());
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(more->model()->children);
    EXPECT_EQ(more->model()->children->size(), 2u);

    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("demo-navigator.png");
    ASSERT_TRUE(platform::display::writeStagePng(stage(), path));
    const QImage picture(path);
    ASSERT_EQ(picture.size(), QSize(1024, 768));
}
#endif
