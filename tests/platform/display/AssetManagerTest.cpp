/*
 * Runs the asset store on real image files that each test writes to its own temporary folder. A
 * test enqueues folders, starts the load and pumps the event loop until progress reaches 1; only
 * then does it look up textures by name. Progress must arrive through the event loop and not from
 * within loadQueue, which the load helper checks on each use. The last test covers the end of a
 * store's life: disposed during a load, and destroyed by its own progress callback.
 */
#include "platform/display/AssetManager.h"
#include "platform/core/WorkerPool.h"
#include "platform/display/Texture.h"
#include "support/EventLoop.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::display;

namespace {

class AssetManagerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Writes a real image file of a size and colour below the temporary folder.
    void image(const QString& relative, int w, int h, QColor color = Qt::red, const char* format = nullptr)
    {
        const QString path = dir.filePath(relative);
        // Neither QImage::save nor QFile::open creates missing folders, so the parents are made
        // first.
        QDir().mkpath(QFileInfo(path).path());
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(color);
        // With a null format Qt picks the writer by the file suffix. A failed ASSERT leaves this
        // helper only; the test itself runs on.
        ASSERT_TRUE(img.save(path, format));
    }
    // Writes raw bytes under any name, for files that are no image or only claim to be one.
    void file(const QString& relative, const QByteArray& bytes)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::string folder(const QString& relative) const { return dir.filePath(relative).toStdString(); }

    // Loads and waits for the ratio 1; answers every ratio reported.
    std::vector<double> load(AssetManager& assets)
    {
        std::vector<double> ratios;
        // True until loadQueue has returned, so a report made during the call is caught by the
        // callback.
        bool inCall = true;
        assets.loadQueue([&](double r) {
            EXPECT_FALSE(inCall) << "progress reported within loadQueue";
            ratios.push_back(r);
        });
        inCall = false;
        // Must hold even when there is nothing to load, as the end is reported later in that case
        // too.
        EXPECT_TRUE(assets.isLoading());
        // Compares exactly: a sum of rounded steps that stops just below 1 would time out here.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !ratios.empty() && ratios.back() == 1.0; }));
        return ratios;
    }
};

} // namespace

TEST_F(AssetManagerTest, NamesFromFileNamesRecursivelyAndPrefixesInCaseInsensitiveOrder)
{
    image("sd/loader_b.png", 4, 4);
    image("sd/anim/loader_A.png", 4, 4);
    image("sd/anim/deeper/loader_c.png", 4, 4);
    image("sd/icon-close.png", 24, 12);
    image("sd/photo.jpg", 8, 6, Qt::blue, "JPG");
    image("sd/two.dots.png", 2, 2);
    file("sd/readme.txt", "not an image");
    file("sd/broken.png", "not a PNG at all");
    image("fixed/Loader_x.png", 4, 4); // another case: not of the prefix "loader_"

    AssetManager assets;
    assets.enqueue(folder("sd"));
    assets.enqueue(folder("fixed"));
    // "readme.txt" is not counted as an image, while "broken.png" is, by its name.
    const auto ratios = load(assets);

    // Eight image files (the broken one counts as done); the ratio grows to exactly 1.
    ASSERT_EQ(ratios.size(), 8u);
    // The loop stops before the last ratio, the only one that may be 1.
    for (std::size_t i = 0; i + 1 < ratios.size(); ++i) {
        EXPECT_LT(ratios[i], 1.0);
        EXPECT_LT(ratios[i], ratios[i + 1]);
    }
    EXPECT_EQ(ratios.back(), 1.0);
    EXPECT_FALSE(assets.isLoading());
    EXPECT_TRUE(assets.queue().empty());

    EXPECT_EQ(assets.getTextureNames("loader_"), (std::vector<std::string>{"loader_A", "loader_b", "loader_c"}));
    // Ignoring case puts "Loader_x" after "loader_c"; by byte value the capital would come first.
    // "two.dots" shows that only the last suffix is cut off.
    EXPECT_EQ(assets.getTextureNames(),
              (std::vector<std::string>{"icon-close", "loader_A", "loader_b", "loader_c", "Loader_x", "photo", "two.dots"}));
    EXPECT_TRUE(assets.getTextureNames("none").empty());
    auto frames = assets.getTextures("loader_");
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], assets.getTexture("loader_A"));

    auto icon = assets.getTexture("icon-close");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelWidth(), 24);
    EXPECT_EQ(icon->pixelHeight(), 12);
    EXPECT_EQ(QColor(icon->image().pixel(3, 3)), QColor(Qt::red));
    ASSERT_TRUE(assets.getTexture("photo"));
    EXPECT_EQ(assets.getTexture("photo")->pixelWidth(), 8);
    EXPECT_FALSE(assets.getTexture("ICON-CLOSE")); // names are exact
    EXPECT_FALSE(assets.getTexture("broken"));
    EXPECT_FALSE(assets.getTexture("readme"));
    EXPECT_FALSE(assets.getTexture("icon-close.png"));

    // The store owns its textures.
    assets.dispose();
    // The handle taken earlier still exists, but dispose() has released the picture behind it.
    EXPECT_TRUE(icon->image().isNull());
    EXPECT_FALSE(assets.getTexture("icon-close"));
}

// Both folders hold a "button", and the one enqueued last supplies the texture. Its 20 pixels at
// scale 2 give a width of 10 units.
TEST_F(AssetManagerTest, TheLaterFolderWinsANameAndTexturesGetTheScale)
{
    image("hd/button.png", 10, 10, Qt::red);
    image("scale/button.png", 20, 20, Qt::green);
    AssetManager assets(2.0);
    assets.enqueue(folder("hd"));
    assets.enqueue(folder("scale"));
    load(assets);
    auto button = assets.getTexture("button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->pixelWidth(), 20);
    EXPECT_DOUBLE_EQ(button->width(), 10);
    EXPECT_EQ(assets.getTextureNames().size(), 1u);
}

// Code that waits for 1 would hang if an empty folder, a missing one or an empty queue gave no
// report.
TEST_F(AssetManagerTest, NothingToLoadStillEndsAtOne)
{
    QDir().mkpath(dir.filePath("empty"));
    AssetManager assets;
    assets.enqueue(folder("empty"));
    assets.enqueue(folder("missing"));
    EXPECT_EQ(load(assets), std::vector<double>{1.0});

    AssetManager none;
    EXPECT_EQ(load(none), std::vector<double>{1.0});
}

TEST_F(AssetManagerTest, OneLoadAtATimeAndDisposeAbandonsIt)
{
    for (int i = 0; i < 20; ++i) image(QString("many/img-%1.png").arg(i), 64, 64);
    int calls = 0;
    {
        AssetManager assets;
        assets.enqueue(folder("many"));
        assets.loadQueue([&](double) { ++calls; });
        // No events have been pumped since the first call, so that load is still open.
        EXPECT_THROW(assets.loadQueue([](double) {}), std::logic_error);
        assets.dispose();
        // Disposal does not free the store for another load.
        EXPECT_THROW(assets.loadQueue([](double) {}), std::logic_error);
    }
    // The order matters: the workers finish first, so that whatever they posted is already in the
    // event queue when it is pumped. The other way round, a late result could go unnoticed.
    platform::WorkerPool::waitForAll();
    testsupport::pumpPending();
    EXPECT_EQ(calls, 0);

    // The store may go from within its own progress report.
    auto assets = std::make_unique<AssetManager>();
    assets->enqueue(folder("many"));
    int reports = 0;
    // The callback destroys the store that is calling it. It touches only the test's own locals,
    // and the remaining files of the twenty must cause no second report.
    assets->loadQueue([&](double) {
        ++reports;
        assets.reset();
    });
    testsupport::pumpUntil([&] { return reports > 0; });
    platform::WorkerPool::waitForAll();
    testsupport::pumpPending();
    EXPECT_EQ(reports, 1);
}
