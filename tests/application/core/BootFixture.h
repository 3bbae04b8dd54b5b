#pragma once

// A boot on the manual clock, the fake runtime and a headless native stage.

#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "application/screen/Dispatcher.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace boottest {

using application::core::Application;
using application::core::Boot;
using application::core::HeadlessNativeStage;
using application::screen::Dispatcher;
using platform::Value;

// Opens the protected parts of the entry object to the tests.
class TestBoot : public Boot {
public:
    using Boot::Boot;
    void setProfiles(std::map<std::string, Value> profiles) { _runConfigProfiles = std::move(profiles); }
    void setPicture(PictureFactory factory) { _BACKGROUND = std::move(factory); }
    const std::string& scaleMode() const { return _scaleMode; }
    bool stopOnDeactivate() const { return _stopOnDeactivate; }
};

// A picture of the given size whose texture the test can watch.
struct PictureSource {
    int width = 400;
    int height = 300;
    int made = 0;
    std::shared_ptr<platform::display::Texture> lastTexture;

    Boot::PictureFactory factory()
    {
        return [this] {
            ++made;
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::darkBlue);
            lastTexture = platform::display::Texture::fromImage(std::move(image));
            return std::make_shared<platform::display::Image>(lastTexture);
        };
    }
};

// A run configuration with a profile's usual blocks.
inline Value profile(const char* family, Value application = Value::object())
{
    return Value{{"application", std::move(application)},
                 {"configuration", {{"debug", false}, {"custom", Value::object()}}},
                 {"device", {{"family", family}, {"type", "tablet"}}}};
}

class BootFixture : public testing::Test {
protected:
    BootFixture()
    {
        runtime.setResolution(1024, 768);
        picture.width = 400;
        picture.height = 300;
    }
    ~BootFixture() override
    {
        if (boot) boot->dispose();
        boot.reset();
    }

    // Makes the entry object; `configure` fills it as a subclass would.
    TestBoot& makeBoot(const std::function<void(TestBoot&)>& configure = {})
    {
        boot = std::make_unique<TestBoot>(native);
        boot->ScreenDispatcher = [this] {
            ++rootsMade;
            return std::make_shared<Dispatcher>();
        };
        if (configure) configure(*boot);
        return *boot;
    }

    platform::display::Stage& stage() const { return *native->displayStage(); }
    Application* app() const { return Application::instance(); }

    platform::ManualClock clock;
    testsupport::FakeRuntime runtime;
    std::shared_ptr<HeadlessNativeStage> native = std::make_shared<HeadlessNativeStage>(1024, 768);
    PictureSource picture;
    std::unique_ptr<TestBoot> boot;
    int rootsMade = 0;
};

} // namespace boottest
