// The installed demo catalogue's navigation handed to the screen navigator:
// its entries with the demo's icons, headless, as a picture to look at.
#include "screen/navigator/NavigatorFixture.h"

#include "platform/display/Renderer.h"
#include "screen/component/navigation/NavigationEntryPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#ifdef KOL_DEMO_DIR
using namespace shelltest;

namespace {

class DemoNavigatorRenderTest : public NavigatorFixture {
protected:
    // The German catalogue of the market "de", revision 1, in its standard
    // variants, over the fixture's build folder.
    void installDemo()
    {
        const QString offer = QString(KOL_DEMO_DIR) + "/catalogue/revisions/1/de-deu/files/";
        const QString to = QString::fromStdString(kol->directoryBuild());
        for (const char* package : {"base-installation", "produktsuche", "faq"}) {
            const QString from = offer + package + "/standard";
            ASSERT_TRUE(QFileInfo(from).isDir()) << from.toStdString();
            QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QString target = to + file.mid(from.size());
                QDir().mkpath(QFileInfo(target).path());
                QFile::remove(target);
                ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
            }
        }
    }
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
