/*
 * Checks a manager that queues picture files under names, loads the queue as one batch and then
 * hands out textures and images by name. The fixture writes real files into a temporary directory
 * and counts the manager's "complete" events. Loads answer through the event loop, so after load()
 * a test has to pump the loop before it asks for textures. A test that must prove there was no
 * extra event pumps what is still pending and compares the count again.
 */
#include "util/TextureManager.h"

#include "application/utils/BitmapLoader.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "support/EventLoop.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using application::utils::BitmapLoader;
using platform::Event;
using util::TextureManager;

namespace {

class TextureManagerTest : public testing::Test {
protected:
    TextureManagerTest()
    {
        manager->addEventListener("complete", platform::makeListener([this](Event&) { ++completes; }));
    }
    ~TextureManagerTest() override
    {
        // Ends the manager's own loads before the shared loader is shut down. Some tests have
        // already disposed the manager, so dispose() has to bear a second call.
        manager->dispose();
        BitmapLoader::dispose();
    }

    std::string picture(const char* name, int w, int h, QColor color = Qt::red)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(color);
        const std::string path = dir.path().toStdString() + "/" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    std::string file(const char* name, const std::string& content)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        EXPECT_TRUE(platform::file::writeText(path, content).ok());
        return path;
    }

    // Pumps the event loop until at least n batches have completed since the fixture was built;
    // the count is never reset, so a second batch waits for 2. More than n also passes, so tests
    // compare completes exactly afterwards.
    bool waitForCompletes(int n)
    {
        return testsupport::pumpUntil([&] { return completes >= n; });
    }

    // Declared before manager and so destroyed after it: the files outlast the object that loads
    // them.
    QTemporaryDir dir;
    std::shared_ptr<TextureManager> manager = std::make_shared<TextureManager>();
    int completes = 0;
};

} // namespace

TEST_F(TextureManagerTest, LoadsABatchAndHandsTexturesOutByName)
{
    manager->addTexture("home-normal", picture("home.png", 40, 30));
    manager->addTexture("home-active", platform::file::toUrl(picture("home active.png", 20, 10, Qt::blue)));
    manager->addTexture("broken-normal", file("broken.png", "not a picture"));
    manager->addTexture("missing-normal", dir.path().toStdString() + "/missing.png");
    manager->addTexture("relative-normal", "home.png");
    // The three are home-normal, home-active and broken-normal. The broken file exists, so it is
    // queued and fails only when it is decoded. Paths and file URLs are both taken, here also with
    // a space in the name.
    EXPECT_EQ(manager->queued(), 3u); // the missing and the relative file are never queued

    EXPECT_TRUE(manager->load());
    EXPECT_EQ(completes, 0); // the loads answer later
    EXPECT_TRUE(manager->isLoading());
    EXPECT_EQ(manager->queued(), 0u);
    ASSERT_TRUE(waitForCompletes(1));
    testsupport::pumpPending();
    // One event stands for the whole batch, including the file that failed.
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(manager->isLoading());

    auto normal = manager->getTexture("home-normal");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->pixelWidth(), 40);
    EXPECT_EQ(normal->pixelHeight(), 30);
    EXPECT_EQ(QColor(normal->image().pixel(5, 5)), QColor(Qt::red));
    ASSERT_NE(manager->getTexture("home-active"), nullptr);
    EXPECT_EQ(manager->getTexture("home-active")->pixelWidth(), 20);

    auto a = manager->getImage("home-normal");
    auto b = manager->getImage("home-normal");
    ASSERT_NE(a, nullptr);
    // Each call makes a new image, but both share the one texture in the table.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->texture(), b->texture());
    EXPECT_DOUBLE_EQ(a->width(), 40);

    for (const char* none : {"broken-normal", "missing-normal", "relative-normal", "other"}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(manager->getTexture(none), nullptr);
        EXPECT_EQ(manager->getImage(none), nullptr);
    }

    // The manager's textures go with it, also under images still shown.
    manager->dispose();
    // The test's own shared_ptr keeps the texture object alive, but not its pixels: dispose()
    // releases those whoever still holds the texture.
    EXPECT_TRUE(normal->isDisposed());
    EXPECT_TRUE(a->texture()->image().isNull());
    EXPECT_EQ(manager->getTexture("home-normal"), nullptr);
}

TEST_F(TextureManagerTest, AnEmptyBatchCompletesInsideLoad)
{
    EXPECT_TRUE(manager->load());
    EXPECT_EQ(completes, 1);
    // A missing file is not queued, so this batch is as empty as the first and also completes
    // inside load().
    manager->addTexture("gone", dir.path().toStdString() + "/gone.png");
    EXPECT_TRUE(manager->load());
    EXPECT_EQ(completes, 2);
}

TEST_F(TextureManagerTest, ALaterQueueWaitsForTheNextBatch)
{
    manager->addTexture("first", picture("a.png", 8, 8));
    manager->addTexture("first", picture("b.png", 16, 16)); // replaces the queued file
    ASSERT_TRUE(manager->load());

    manager->addTexture("second", picture("c.png", 4, 4));
    EXPECT_FALSE(manager->load()); // running: refused, the queue waits
    EXPECT_EQ(manager->queued(), 1u);
    ASSERT_TRUE(waitForCompletes(1));
    ASSERT_NE(manager->getTexture("first"), nullptr);
    EXPECT_EQ(manager->getTexture("first")->pixelWidth(), 16);
    // The completed batch held only what was queued when load() was called; the refused load()
    // neither added "second" to it nor dropped it from the queue.
    EXPECT_EQ(manager->getTexture("second"), nullptr);

    // A second batch adds to the table; a name loaded again takes the new texture
    // while an image made from the old one keeps showing it.
    auto oldImage = manager->getImage("first");
    manager->addTexture("first", picture("d.png", 2, 2));
    ASSERT_TRUE(manager->load());
    ASSERT_TRUE(waitForCompletes(2));
    testsupport::pumpPending();
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(manager->getTexture("first")->pixelWidth(), 2);
    EXPECT_EQ(manager->getTexture("second")->pixelWidth(), 4);
    // Replacing a name must not dispose the old texture, or images already on show would lose
    // their picture.
    EXPECT_EQ(oldImage->texture()->pixelWidth(), 16);
    EXPECT_FALSE(oldImage->texture()->image().isNull());
}

TEST_F(TextureManagerTest, DisposeWhileLoadingAbortsOnlyItsOwnLoads)
{
    const std::string path = picture("big.png", 64, 64);
    int otherDone = 0;
    // A load by someone else, made directly on the shared loader and for the same file as "one".
    // It counts separately, hence 3 pending, and must still answer after the manager has aborted
    // its two. The callback receives the texture and disposes it itself.
    BitmapLoader::load(platform::file::toUrl(path), [&](const BitmapLoader::Bitmap& b) {
        ++otherDone;
        b.texture->dispose();
    });
    manager->addTexture("one", path);
    manager->addTexture("two", picture("small.png", 4, 4));
    ASSERT_TRUE(manager->load());
    EXPECT_EQ(BitmapLoader::pendingCount(), 3u);

    manager->dispose();
    EXPECT_EQ(BitmapLoader::pendingCount(), 1u);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return otherDone == 1; }));
    testsupport::pumpPending();
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(manager->getTexture("one"), nullptr);
    EXPECT_FALSE(manager->load());
}
