#pragma once

#include "platform/display/GestureManager.h"
#include "support/EventLoop.h"
#include "support/screen/ThemeFixture.h"

#include "ProductSearchFixture.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

namespace productsearchtest {

// The theme on a 1024 x 768 stage and the app object with the fixture
// product database in its build folder, for the product search's views.
class ProductViewFixture : public themetest::ThemeFixture {
protected:
    std::unique_ptr<TestApp> app;
    std::shared_ptr<app::KolApp> kol;
    std::string databaseFile;
    std::shared_ptr<platform::display::GestureManager> gestures;

    void SetUp() override
    {
        ThemeFixture::SetUp();
        loadTheme();
        gestures = std::make_shared<platform::display::GestureManager>();
        gestures->listenTo(*touches);
        app = std::make_unique<TestApp>(runtime);
        kol = app->kol;
        databaseFile = buildDatabase(platform::file::resolve(kol->directoryBuild(), "products.sqlite"));
    }

    void TearDown() override
    {
        root->removeChildren(0, -1, true);
        kol.reset();
        app.reset();
        gestures->dispose();
        ThemeFixture::TearDown();
    }

    // A picture in the build folder; answers its path relative to it.
    std::string picture(const std::string& relative, int width, int height, QRgb colour = 0xFF336699)
    {
        const std::string path = platform::file::resolve(kol->directoryBuild(), relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return relative;
    }
    std::string url(const std::string& relative) const
    {
        return platform::file::toUrl(platform::file::resolve(kol->directoryBuild(), relative));
    }
    void waitLoads()
    {
        EXPECT_TRUE(testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; }));
    }
};

} // namespace productsearchtest
