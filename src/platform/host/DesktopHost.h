#pragma once

#include "platform/host/LaunchOptions.h"
#include "platform/runtime/DesktopRuntime.h"
#include "platform/ui/Defaults.h"

#include <memory>
#include <string>

namespace platform {
class QtScheduler;
}
namespace platform::display {
class DisplayWindow;
}

namespace platform::host {

// The desktop process around a stage, for the app and the developer tools
// alike: from the launch options it makes the UI-thread scheduler
// (QtScheduler), the desktop runtime (resolution and density as launched)
// and the display window (stage size, view scale, engine), lets text inputs
// edit in native line edits over that window, and makes Back close the
// window. Its user builds on the window and says when it has started;
// with --screenshot the stage is then written to the file and the program
// ends.
//
// Needs a QApplication. Objects that use the scheduler, the runtime or the
// window must go before the host.
class DesktopHost {
public:
    struct Settings {
        // The runtime's facts; the resolution and the density are the
        // launch options'.
        DesktopRuntime::Options runtime;
        std::string windowTitle;
        bool stopRenderingOnDeactivate = true;
    };

    DesktopHost(const LaunchOptions& launch, const Settings& settings);
    // Gives the text inputs back the editor factory there was before.
    ~DesktopHost();

    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    const LaunchOptions& launch() const { return _launch; }
    QtScheduler& scheduler() const { return *_scheduler; }
    DesktopRuntime& runtime() const { return *_runtime; }
    display::DisplayWindow& window() const { return *_window; }

    // The program has started. With --screenshot: the stage goes to the file
    // at the window's view scale and the event loop ends (exit status 0 when
    // it was written, 1 when not), or exec() returns at once when it has not
    // run yet. Only the first call counts.
    void started();

    // Shows the window, lets the runtime follow its keys and focus, and runs
    // Qt's event loop until the window closes or the screenshot is written;
    // answers the exit status.
    int exec();

private:
    LaunchOptions _launch;
    std::unique_ptr<QtScheduler> _scheduler;
    std::shared_ptr<DesktopRuntime> _runtime;
    std::unique_ptr<display::DisplayWindow> _window;
    ui::Defaults::TextEditorFactory _previousEditors;
    bool _started = false;
    int _screenshotStatus = -1;
};

} // namespace platform::host
