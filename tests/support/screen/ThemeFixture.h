#pragma once

#include "application/screen/Screen.h"
#include "model/base/ThemeScale.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Image.h"
#include "platform/display/SliceImage.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/Control.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/StyleProvider.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"
#include "support/EventLoop.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace themetest {

// The install directory the build drew the theme's pictures into.
inline std::string generatedInstallDirectory()
{
    return KOL_THEME_INSTALL_DIR;
}

// A runtime whose install directory holds the generated pictures, a stage
// of a chosen size with a root and touches, the manual clock, and the theme
// made on that stage. Styles, defaults and scale sources are reset around
// every test.
class ThemeFixture : public ::testing::Test {
protected:
    testsupport::FakeRuntime runtime;
    platform::ManualClock clock;
    std::shared_ptr<platform::display::Stage> stage;
    std::unique_ptr<platform::display::TouchProcessor> touches;
    std::shared_ptr<platform::display::Sprite> root = std::make_shared<platform::display::Sprite>();
    std::shared_ptr<screen::theme::VelmoTheme> theme;

    void SetUp() override
    {
        static const bool fonts = screen::theme::registerThemeFonts();
        ASSERT_TRUE(fonts);
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
        platform::ui::Defaults::setDpi(100);
        runtime.setInstallDirectory(generatedInstallDirectory());
        useStage(1024, 768);
    }

    void TearDown() override
    {
        if (auto living = screen::theme::VelmoTheme::current()) living->dispose();
        if (theme) theme->dispose();
        theme.reset();
        if (touches) touches->dispose();
        touches.reset();
        root->dispose();
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
        model::base::ThemeScale::setCurrent(nullptr);
        application::screen::Screen::setThemeScaleSource({});
    }

    void useStage(double width, double height)
    {
        if (touches) touches->dispose();
        stage = std::make_shared<platform::display::Stage>(width, height);
        stage->setRoot(root);
        touches = std::make_unique<platform::display::TouchProcessor>(*stage);
    }

    // Makes the theme on the stage and waits for its "complete".
    screen::theme::VelmoTheme& loadTheme(double width = 1024, double height = 768)
    {
        if (width != stage->stageWidth() || height != stage->stageHeight()) useStage(width, height);
        theme = screen::theme::VelmoTheme::create(*stage);
        EXPECT_TRUE(testsupport::pumpUntil([this] { return theme->isInitialized(); }));
        return *theme;
    }

    // Adds a control to the stage and lets a display frame validate it.
    template <class C>
    std::shared_ptr<C> show(std::shared_ptr<C> control)
    {
        root->addChild(control);
        frame();
        if (auto* c = dynamic_cast<platform::ui::Control*>(control.get())) c->validate();
        return control;
    }

    void frame() { clock.advance(platform::Scheduler::FRAME_MS); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) frame();
    }

    void tap(QPointF at, int id = 0)
    {
        touches->touchBegan(id, at);
        clock.advance(50);
        touches->touchEnded(id, at);
    }

    // The texture a skin or icon draws, whatever kind of image it is.
    static const platform::display::Texture* textureOf(const platform::display::DisplayObject* o)
    {
        if (auto* i = dynamic_cast<const platform::display::Image*>(o)) return i->texture().get();
        if (auto* s = dynamic_cast<const platform::display::SliceImage*>(o)) return s->texture().get();
        return nullptr;
    }
    // The texture the theme prepared under a name, or null.
    const platform::display::Texture* themeTexture(const std::string& name) const
    {
        const auto* t = theme->getTexture(name);
        return t ? t->texture.get() : nullptr;
    }
};

// A temporary install directory with theme folders of the test's own
// making: pictures of given sizes, broken files, empty folders.
class FixtureFolders {
public:
    FixtureFolders()
    {
        for (const char* f : {"sd", "hd", "scale", "fixed"}) QDir().mkpath(path(f));
    }
    std::string root() const { return _dir.path().toStdString(); }
    QString path(const QString& folder) const { return _dir.filePath("assets/theme/velmo/" + folder); }

    void picture(const QString& folder, const QString& name, int w, int h, QRgb colour = 0xFF336699) const
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(path(folder) + "/" + name + ".png"));
    }
    void bytes(const QString& folder, const QString& file, const QByteArray& content) const
    {
        QFile f(path(folder) + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private:
    QTemporaryDir _dir;
};

} // namespace themetest
