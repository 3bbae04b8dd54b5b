#pragma once

#include "application/core/Boot.h"

#include <memory>
#include <string>

namespace app {
class KolApp;
}
namespace application::core {
class HeadlessNativeStage;
}
namespace platform {
class ManualClock;
}
namespace platform::display {
class Stage;
}
namespace screen {
class Dispatcher;
}

namespace benchharness {

// Runs the registered benchmarks under a Qt application (offscreen unless
// QT_QPA_PLATFORM says otherwise) on a manual clock, over a desktop runtime
// whose storage is a temporary folder, with the theme's fonts registered.
int runScreenBenchmarks(int argc, char** argv);

// The manual clock and the storage folder of that run.
platform::ManualClock& clock();
const std::string& storage();

// The screen root booted on a headless stage under the desktop tablet
// profile, over an app object (the start-up sequence's, or one of its own).
class HeadlessRoot {
public:
    struct Options {
        application::core::Boot::PictureFactory splash;
        // Without it the start-up sequence is an empty container: nothing
        // is fetched at boot.
        bool startupSequence = true;
    };

    ~HeadlessRoot();

    // False when the root does not come up (the theme's pictures missing).
    bool open(double width, double height, Options options);
    void close();

    screen::Dispatcher& root() const;
    platform::display::Stage& stage() const;

private:
    std::shared_ptr<application::core::HeadlessNativeStage> _native;
    std::unique_ptr<application::core::Boot> _boot;
    std::shared_ptr<app::KolApp> _kol;
};

} // namespace benchharness
